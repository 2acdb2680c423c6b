// Re-opening the two standard handles onto the redirection files, and removing the
// files again after a success. Every file is reached through a handle of the
// directory that holds it, opened once at the start and held to the end, so that
// renaming or swapping a parent directory cannot make the clean-up remove another
// directory's file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "launcher.h"

namespace errtrap {
namespace {

const char NULL_DEVICE[] = "/dev/null";

// The open(2) flags for a mode: a first letter "w" (create or empty), "a" (create if
// missing, every write at the end) or "r" (existing file, read only), then any of
// "+" (read and write), "t", "b", "c", "n" (accepted, no meaning here). -1 for any
// other mode, the empty one included. The mode is decided here rather than handed
// to fopen, whose own extra letters ("e", "x", ...) would change its meaning.
int open_flags(const char* mode) {
  int flags;
  switch (mode[0]) {
    case 'w':
      flags = O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_CREAT | O_APPEND;
      break;
    case 'r':
      flags = 0;
      break;
    default:
      return -1;
  }
  bool update = false;
  for (const char* p = mode + 1; *p != '\0'; p++) {
    switch (*p) {
      case '+':
        update = true;
        break;
      case 't':
      case 'b':
      case 'c':
      case 'n':
        break;
      default:
        return -1;
    }
  }
  if (update) return flags | O_RDWR;
  return flags | (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
}

// Puts the null device on handle. A standard handle left closed would be taken by
// the next file the command opens, and its output would land in that file.
// Should the null device itself fail, the handle stays as inherited: there is
// nothing better to offer and no one to tell.
void put_null_device(int handle) {
  int fd = open(NULL_DEVICE, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  dup2(fd, handle);
  close(fd);
}

// Opens the directory that holds name ("." for a name without "/", "/" for one
// directly under the root) as a path handle, which needs no read permission on
// the directory, and points *last at the name's last part. -1 when it cannot be
// opened. A name ending in "/" has an empty last part, which no open accepts.
int open_directory(const char* name, const char** last) {
  const char* slash = std::strrchr(name, '/');
  *last = slash == nullptr ? name : slash + 1;
  std::string dir = slash == nullptr ? "." : std::string(name, slash == name ? 1 : slash - name);
  return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Re-opens `handle` onto the file `name` with `mode` and returns the stream; a null
// stream when the mode is not one of ours or the file cannot be opened, the handle
// then being left on the null device. A directory is not a file to redirect to,
// even for reading. When `same` is open and `name` names its file, the handle gets
// that very open file, as 2>&1 would, so that the two outputs share one position
// instead of overwriting each other.
stream reopen(int handle, const char* name, const char* mode, const stream& same) {
  stream result;
  int flags = open_flags(mode);
  if (flags >= 0) result.dir = open_directory(name, &result.last);
  if (result.dir < 0) {
    put_null_device(handle);
    return result;
  }
  struct stat st;
  if (same.is_open() && fstatat(result.dir, result.last, &st, 0) == 0 && st.st_dev == same.dev &&
      st.st_ino == same.ino && dup2(same.handle, handle) == handle) {
    result.handle = handle;
    result.dev = same.dev;
    result.ino = same.ino;
    result.shared = true;
    return result;
  }
  // Opened beside the standard handles and moved there only once it is known to
  // be good, so that a failure never leaves the handle closed.
  int fd = openat(result.dir, result.last, flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) {
    if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && dup2(fd, handle) == handle) {
      result.handle = handle;
      result.dev = st.st_dev;
      result.ino = st.st_ino;
    }
    close(fd);
  }
  if (!result.is_open()) {
    close(result.dir);
    result.dir = -1;
    put_null_device(handle);
  }
  return result;
}

// True when st is the regular file that s opened.
bool is_opened_file(const struct stat& st, const stream& s) {
  return S_ISREG(st.st_mode) && st.st_dev == s.dev && st.st_ino == s.ino;
}

// Removes the name of s from its held directory if it still names the regular file
// that s opened, or is a symbolic link that still leads to it (the link goes, as
// the name would; the file it leads to stays). A file that the command renamed,
// replaced or deleted, a link it pointed elsewhere, and anything that is not a regular file
// (a device, a FIFO, a socket, a directory) stay. Between the check and the
// removal, whoever may write the held directory itself can still swap the entry:
// no call removes a name only if it names a given file.
void remove_if_same(const launcher& state, const stream& s) {
  struct stat st;
  if (fstatat(s.dir, s.last, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  bool same = is_opened_file(st, s) ||
              (S_ISLNK(st.st_mode) && fstatat(s.dir, s.last, &st, 0) == 0 && is_opened_file(st, s));
  if (!same) return;
  if (state.before_removal != nullptr) state.before_removal(state.removal_context);
  unlinkat(s.dir, s.last, 0);  // a file that cannot be removed stays; the run still succeeded
}

// Closes the file of s and, when status is 0 and remove is set, removes it.
void close_stream(launcher& state, stream& s, int status, bool remove) {
  close(s.handle);
  s.handle = -1;
  if (status == 0 && remove) remove_if_same(state, s);
}

}  // namespace

launcher redirect(char* const args[], int err_handle, int out_handle) {
  launcher state;
  if (args[1][0] != '-') state.err_stream = reopen(err_handle, args[0], args[1], stream{});
  if (args[3][0] != '-') state.out_stream = reopen(out_handle, args[2], args[3], state.err_stream);
  state.err_name = args[0];
  state.out_name = args[2];
  return state;
}

void clean_up(launcher& state, int status) {
  // Closing and removing are not checked: the launcher reports nothing, and the
  // status depends on the command alone.
  stream& err = state.err_stream;
  stream& out = state.out_stream;
  // A file shared with standard output is still held open there; it goes below.
  if (err.is_open()) close_stream(state, err, status, !out.shared);
  if (out.is_open()) {
    close_stream(state, out, status, true);
    if (status == 0 && out.shared) remove_if_same(state, err);
  }
  for (stream* s : {&err, &out}) {
    if (s->dir >= 0) close(s->dir);
    s->dir = -1;
  }
}

}  // namespace errtrap

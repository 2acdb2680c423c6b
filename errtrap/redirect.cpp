// Re-opening the two standard handles onto the redirection files, and removing the
// files again after a success. Every file is reached through a handle of the
// directory that holds it, opened once at the start and held to the end, so that
// renaming or swapping a parent directory cannot make the clean-up remove another
// directory's file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/standard_handles.h"
#include "launcher.h"

namespace errtrap {

namespace {

// What a mode asks of its file; valid is false for a mode that is not one of ours.
struct request {
  bool valid = false;
  bool create = false;    // made when missing ("w", "a")
  bool truncate = false;  // emptied ("w")
  bool append = false;    // every write at the end ("a")
  bool read = false;      // "r" or "+"
  bool write = false;     // "w", "a" or "+"
};

// The request of a mode: a first letter "w" (create or empty, for writing), "a"
// (create if missing, every write at the end) or "r" (existing file, read only),
// then any of "+" (read and write), "t", "b", "c", "n" (accepted, no meaning
// here). Any other mode, the empty one included, is not valid. The mode is decided
// here rather than handed to fopen, whose own extra letters ("e", "x", ...) would
// change its meaning.
request parse_mode(const char* mode) {
  request r;
  switch (mode[0]) {
    case 'w':
      r.create = r.truncate = r.write = true;
      break;
    case 'a':
      r.create = r.append = r.write = true;
      break;
    case 'r':
      r.read = true;
      break;
    default:
      return r;
  }
  for (const char* p = mode + 1; *p != '\0'; p++) {
    if (*p == '+') {
      r.read = r.write = true;
    } else if (std::strchr("tbcn", *p) == nullptr) {
      return r;
    }
  }
  r.valid = true;
  return r;
}

// What two modes of one file ask together: made if either makes it, emptied if
// either empties it, appending if either appends, readable and writable as either
// needs.
request combine(const request& a, const request& b) {
  request r;
  r.valid = a.valid && b.valid;
  r.create = a.create || b.create;
  r.truncate = a.truncate || b.truncate;
  r.append = a.append || b.append;
  r.read = a.read || b.read;
  r.write = a.write || b.write;
  return r;
}

// The open(2) flags for a valid request.
int open_flags(const request& r) {
  int flags = (r.create ? O_CREAT : 0) | (r.truncate ? O_TRUNC : 0) | (r.append ? O_APPEND : 0);
  if (r.read && r.write) return flags | O_RDWR;
  return flags | (r.write ? O_WRONLY : O_RDONLY);
}

// Why a redirection file was not opened when it is no error number: its mode is
// not one of ours, or the file that the other stream opened could be re-opened
// neither through /proc/self/fd (missing: ENOENT) nor through this name.
constexpr int INVALID_MODE = -1;
constexpr int NO_PROC_FD = -2;

// A redirection file before it is opened: its name and mode as given, its held
// directory and last name part, and what its mode asks. dir is -1 when the mode
// is not valid or the directory cannot be opened; error then says why.
struct target {
  const char* name = nullptr;
  const char* mode_text = nullptr;
  int dir = -1;
  const char* last = nullptr;
  request mode;
  int error = 0;  // INVALID_MODE, or the error number of the directory's open
};

// No directory: a mode that is not valid, or a directory that cannot be opened.
constexpr int NO_DIR = -1;

// Opens the directory that holds name ("/" for a name directly under the root) as
// a path handle, which needs no read permission on the directory, and points *last
// at the name's last part. A name without "/" is in the working directory, which
// the kernel holds for errtrap as it holds an open handle (renaming its parents
// does not move it): AT_FDCWD serves, and saves an open and a close. NO_DIR, with
// errno set, when the directory cannot be opened. A name ending in "/" has an empty last part,
// which no open accepts.
int open_directory(const char* name, const char** last) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) {
    *last = name;
    return AT_FDCWD;
  }
  *last = slash + 1;
  // A longer directory name is ENAMETOOLONG for open too.
  char dir[PATH_MAX];
  size_t length = slash == name ? 1 : slash - name;
  if (length >= sizeof dir) {
    errno = ENAMETOOLONG;
    return NO_DIR;
  }
  std::memcpy(dir, name, length);
  dir[length] = '\0';
  return open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Closes dir unless it is NO_DIR or the working directory, and sets it to NO_DIR.
void close_directory(int& dir) {
  if (dir >= 0) close(dir);
  dir = NO_DIR;
}

// The target of name with mode, its directory opened unless the mode is not valid.
target find_target(const char* name, const char* mode) {
  target result;
  result.name = name;
  result.mode_text = mode;
  result.mode = parse_mode(mode);
  if (!result.mode.valid) {
    result.error = INVALID_MODE;
  } else {
    result.dir = open_directory(name, &result.last);
    if (result.dir == NO_DIR) result.error = errno;
  }
  return result;
}

// Tells on handle, in one line, that the file of t could not be opened, and why
// (error: an error number or INVALID_MODE); nothing when error is 0.
void tell_open_failure(int handle, const target& t, int error) {
  if (error == 0) return;
  bool invalid = error == INVALID_MODE;
  bool no_proc = error == NO_PROC_FD;
  const char* parts[] = {"errtrap: cannot open \"",
                         t.name,
                         invalid ? "\": invalid mode \"" : "\": ",
                         no_proc ? "/proc/self/fd: " : "",
                         invalid ? t.mode_text : std::strerror(no_proc ? ENOENT : error),
                         invalid ? "\"\n" : "\n"};
  write_line(handle, parts, 6);
}

// True when the two targets are one name: the same last part in the same
// directory (by handle, so that "f" and "./f" are one file before it exists).
// Two names of one file, a link and the file it leads to say, are found once the
// first is open (leads_to).
bool same_name(const target& a, const target& b) {
  if (std::strcmp(a.last, b.last) != 0) return false;
  if (a.dir == b.dir) return true;
  struct stat sa;
  struct stat sb;
  return fstatat(a.dir, "", &sa, AT_EMPTY_PATH) == 0 &&
         fstatat(b.dir, "", &sb, AT_EMPTY_PATH) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// True when the name of t, following links, leads to the file that s opened: a
// hard link of it, or a link that was dangling until the open made the file.
bool leads_to(const target& t, const stream& s) {
  struct stat st;
  return fstatat(t.dir, t.last, &st, 0) == 0 && st.st_dev == s.dev && st.st_ino == s.ino;
}

// Re-opens `handle` onto the file of t as mode asks and returns the stream, which
// takes over t's directory handle; a null stream when the file cannot be opened,
// with error set to why, the handle then being left on the null device and the
// directory closed. A directory is not a file to redirect to, even for reading;
// a name ending in "/", whose directory opened, names one.
stream reopen(int handle, const target& t, const request& mode, int& error) {
  stream result;
  result.dir = t.dir;
  result.last = t.last;
  error = t.error;
  if (t.dir != NO_DIR) {
    // Closed first, so that the open takes the handle itself when the lower ones
    // are open, as they are when errtrap runs; moved there otherwise.
    close(handle);
    int fd = openat(t.dir, t.last, open_flags(mode) | O_NOCTTY, 0666);
    error = fd >= 0 ? 0 : t.last[0] == '\0' ? EISDIR : errno;
    if (fd >= 0 && fd != handle) {
      int moved = dup2(fd, handle);
      if (moved < 0) error = errno;
      close(fd);
      fd = moved;
    }
    struct stat st;
    if (error == 0) error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error == 0) {
      result.handle = handle;
      result.dev = st.st_dev;
      result.ino = st.st_ino;
      return result;
    }
    if (fd == handle) close(fd);
  }
  close_directory(result.dir);
  velt::put_null_device(handle);
  return result;
}

// Re-opens the open file of s as mode asks, without creating or emptying it, and
// puts the new open file on s's handle: through /proc/self/fd (the file itself,
// whatever its names are now), or, where there is no /proc, through the name of t,
// which led to that file a moment ago and must still lead to it (by device and
// inode). Returns 0, or the error number (NO_PROC_FD when the name leads to
// another file now); s is then as it was.
int widen_access(const stream& s, const target& t, const request& mode) {
  const int flags = (open_flags(mode) & ~(O_CREAT | O_TRUNC)) | O_NOCTTY | O_CLOEXEC;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", s.handle);
  int fd = open(path, flags);
  // The link of an open handle leads to its file even once the file has no name:
  // ENOENT means that /proc is not there.
  if (fd < 0 && errno == ENOENT) {
    fd = openat(t.dir, t.last, flags);
    if (fd < 0) return errno;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_dev != s.dev || st.st_ino != s.ino) {
      close(fd);
      return NO_PROC_FD;
    }
  }
  if (fd < 0) return errno;
  int error = dup2(fd, s.handle) == s.handle ? 0 : errno;
  close(fd);
  return error;
}

// Gives `handle` the open file of `first`, as 2>&1 would, so that the two outputs
// share one position instead of overwriting each other; the stream keeps t's own
// name for the clean-up. first was opened as first_mode asks; what t's mode asks
// besides is added to that open file, as one open with both modes would have made
// it: appending (for both streams, as the file has one open file), emptying, and
// an access that first's open file lacks, through a re-open of the file. A null
// stream, as reopen leaves it, when first is null (error then keeps why, as it
// came in) or that cannot be done (error is set to why).
stream share(int handle, const stream& first, const request& first_mode, const target& t,
             const request& mode, int& error) {
  stream result;
  request both = combine(first_mode, mode);
  if (first.is_open()) {
    error = 0;
    if ((both.read && !first_mode.read) || (both.write && !first_mode.write)) {
      error = widen_access(first, t, both);
    } else if (both.append && !first_mode.append) {
      int flags = fcntl(first.handle, F_GETFL);
      if (flags < 0 || fcntl(first.handle, F_SETFL, flags | O_APPEND) != 0) error = errno;
    }
    // EINVAL: a FIFO or a device, which O_TRUNC leaves as they are too.
    if (error == 0 && both.truncate && !first_mode.truncate && ftruncate(first.handle, 0) != 0 &&
        errno != EINVAL) {
      error = errno;
    }
    if (error == 0 && dup2(first.handle, handle) != handle) error = errno;
    if (error == 0) {
      result = first;
      result.handle = handle;
      result.dir = t.dir;
      result.last = t.last;
      result.shared = true;
      return result;
    }
  }
  int dir = t.dir;
  close_directory(dir);
  velt::put_null_device(handle);
  return result;
}

// True when st is the regular file that s opened.
bool is_opened_file(const struct stat& st, const stream& s) {
  return S_ISREG(st.st_mode) && st.st_dev == s.dev && st.st_ino == s.ino;
}

// True when the name of s, in its held directory, still names the regular file
// that s opened, or is a symbolic link that still leads to it; entry is then the
// status of the entry itself (the link's own, for a link). A file that the command
// renamed, replaced or deleted, a link it pointed elsewhere, and anything that is
// not a regular file (a device, a FIFO, a socket, a directory) are not it.
bool names_opened_file(const stream& s, struct stat& entry) {
  if (fstatat(s.dir, s.last, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (is_opened_file(entry, s)) return true;
  struct stat st;
  return S_ISLNK(entry.st_mode) && fstatat(s.dir, s.last, &st, 0) == 0 && is_opened_file(st, s);
}

// Runs the test's step, if any, between the check of a name and its removal.
void before_removal(const launcher& state) {
  if (state.before_removal != nullptr) state.before_removal(state.removal_context);
}

// Removes the name of s from its held directory if it still names the file that s
// opened (a link that leads to it goes, as the name would; the file it leads to
// stays). Between the check and the removal, whoever may write the held directory
// itself can still swap the entry: no call removes a name only if it names a
// given file.
void remove_if_same(const launcher& state, const stream& s) {
  struct stat entry;
  if (!names_opened_file(s, entry)) return;
  before_removal(state);
  unlinkat(s.dir, s.last, 0);  // a file that cannot be removed stays; the run still succeeded
}

// Removes both names of one file that the two streams shared. Both are checked
// before either goes: removing the file's own name first would leave a link to it
// dangling, no longer leading to the file. The output name goes only while it is
// still the entry that was checked, since "f" and "./f" are one entry, already
// gone with the error name.
void remove_shared(const launcher& state, const stream& err, const stream& out) {
  struct stat err_entry;
  struct stat out_entry;
  bool err_ours = names_opened_file(err, err_entry);
  bool out_ours = names_opened_file(out, out_entry);
  if (!err_ours && !out_ours) return;
  before_removal(state);
  if (err_ours) unlinkat(err.dir, err.last, 0);
  struct stat now;
  if (out_ours && fstatat(out.dir, out.last, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == out_entry.st_dev && now.st_ino == out_entry.st_ino) {
    unlinkat(out.dir, out.last, 0);
  }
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
  bool use_err = args[1][0] != '-';
  bool use_out = args[3][0] != '-';
  target err = use_err ? find_target(args[0], args[1]) : target{};
  target out = use_out ? find_target(args[2], args[3]) : target{};
  // A file that cannot be opened is told on errtrap's own standard error, which
  // err_handle stops being: a copy of it is kept meanwhile, close-on-exec and
  // closed again below, so that the command never gets it.
  int own_err = use_err ? fcntl(err_handle, F_DUPFD_CLOEXEC, 3) : err_handle;
  // One name for both streams is opened once, with what both modes ask together,
  // even before the file exists; two names of one file are found once the first
  // is open, and the second stream shares that open file as well.
  bool one_name = err.dir != NO_DIR && out.dir != NO_DIR && same_name(err, out);
  request err_mode = one_name ? combine(err.mode, out.mode) : err.mode;
  int error = 0;
  if (use_err) {
    state.err_stream = reopen(err_handle, err, err_mode, error);
    tell_open_failure(own_err, err, error);
  }
  if (use_out) {
    if (one_name ||
        (state.err_stream.is_open() && out.dir != NO_DIR && leads_to(out, state.err_stream))) {
      state.out_stream = share(out_handle, state.err_stream, err_mode, out, out.mode, error);
    } else {
      state.out_stream = reopen(out_handle, out, out.mode, error);
    }
    tell_open_failure(own_err, out, error);
  }
  if (use_err && own_err >= 0) close(own_err);
  return state;
}

void clean_up(launcher& state, int status) {
  // Closing and removing are not checked: the status depends on the command alone.
  stream& err = state.err_stream;
  stream& out = state.out_stream;
  // A file shared by the two streams goes only once both handles are closed.
  if (err.is_open()) close_stream(state, err, status, !out.shared);
  if (out.is_open()) close_stream(state, out, status, !out.shared);
  if (status == 0 && out.shared) remove_shared(state, err, out);
  close_directory(err.dir);
  close_directory(out.dir);
}

}  // namespace errtrap

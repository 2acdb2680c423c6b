#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

#include "target_path.h"
#include "temp_guard.h"

namespace veltc {

namespace {

// A fresh temporary name, ".veltc-" and six letters or digits.
std::string temp_name(unsigned attempt) {
  static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
                         static_cast<unsigned long long>(getpid()) << 20 ^ attempt * 40503u;
  std::string name = ".veltc-";
  for (int i = 0; i < 6; i++, v /= 62) name += LETTERS[v % 62];
  return name;
}

// Content, then permission bits; false on a failure of either.
bool fill(int fd, mode_t mode, const std::function<bool(int)>& write_content) {
  return write_content(fd) && fchmod(fd, mode) == 0;
}

bool ready(const replace_context& ctx) {
  if (ctx.seams.signal_before_commit) raise(ctx.seams.signal_before_commit);
  return !ctx.ready || ctx.ready();
}

// Links the complete unnamed file fd in under a temporary name, then renames
// that over the target. Returns false, with nothing left, when it cannot be
// linked; result says how it ended otherwise.
bool commit_unnamed(int fd, const target_path& t, replace_result& result) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  for (unsigned attempt = 0; attempt < 100; attempt++) {
    std::string temp = temp_name(attempt);
    hold_signals();
    // Without the capability for AT_EMPTY_PATH the link goes through /proc.
    bool linked = linkat(fd, "", t.dir_fd, temp.c_str(), AT_EMPTY_PATH) == 0 ||
                  (errno != EEXIST &&
                   linkat(AT_FDCWD, proc_path, t.dir_fd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0);
    if (!linked) {
      release_signals();
      if (errno == EEXIST) continue;
      return false;
    }
    watch_temp(t.dir_fd, temp.c_str());
    bool ok = renameat(t.dir_fd, temp.c_str(), t.dir_fd, t.name.c_str()) == 0;
    if (!ok) unlinkat(t.dir_fd, temp.c_str(), 0);
    forget_temp();
    release_signals();
    result = ok ? REPLACED : CANNOT_WRITE;
    return true;
  }
  return false;
}

// The replacement through an unnamed temporary file. Returns false, with
// nothing left, when none can be had or linked in.
bool replace_unnamed(const target_path& t, mode_t mode,
                     const std::function<bool(int)>& write_content, const replace_context& ctx,
                     replace_result& result) {
  int fd = openat(t.dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (!fill(fd, mode, write_content)) {
    close(fd);
    result = CANNOT_WRITE;
    return true;
  }
  if (!ready(ctx)) {
    close(fd);
    result = NOT_READY;
    return true;
  }
  bool linked = commit_unnamed(fd, t, result);
  // A failed close after the rename cannot undo it; it can only be reported.
  if (close(fd) != 0 && linked && result == REPLACED) result = CANNOT_WRITE;
  return linked;
}

replace_result replace_named(const target_path& t, mode_t mode,
                             const std::function<bool(int)>& write_content,
                             const replace_context& ctx) {
  // Caught from here on, not from the start of the run: the unnamed file
  // needs no handler (the signals are held from its link to its rename), and
  // a run that never makes a named file saves six system calls.
  install_temp_guard();
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
    temp = temp_name(attempt);
    hold_signals();
    fd = openat(t.dir_fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) watch_temp(t.dir_fd, temp.c_str());
    release_signals();
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return CANNOT_CREATE;
  replace_result result = REPLACED;
  bool ok = fill(fd, mode, write_content);
  ok = close(fd) == 0 && ok;
  if (!ok) result = CANNOT_WRITE;
  if (ok && !ready(ctx)) result = NOT_READY;
  hold_signals();
  if (result == REPLACED && renameat(t.dir_fd, temp.c_str(), t.dir_fd, t.name.c_str()) != 0)
    result = CANNOT_WRITE;
  if (result != REPLACED) unlinkat(t.dir_fd, temp.c_str(), 0);
  forget_temp();
  release_signals();
  return result;
}

}  // namespace

bool write_all(int fd, const void* data, size_t size) {
  iovec piece = {const_cast<void*>(data), size};
  return write_all(fd, &piece, 1);
}

bool write_all(int fd, iovec* pieces, int count) {
  while (count > 0 && pieces->iov_len == 0) pieces++, count--;
  while (count > 0) {
    ssize_t n = writev(fd, pieces, count < IOV_MAX ? count : IOV_MAX);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // Past the pieces written whole, into the one written in part.
    size_t done = static_cast<size_t>(n);
    for (; count > 0 && done >= pieces->iov_len; pieces++, count--) done -= pieces->iov_len;
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + done;
      pieces->iov_len -= done;
    }
  }
  return true;
}

mode_t default_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

replace_result replace_file(const std::string& path, mode_t new_mode,
                            const std::function<bool(int)>& write_content,
                            const replace_context& ctx) {
  target_path t;
  if (!resolve_target(path, t)) return CANNOT_CREATE;
  // An existing file must be one we may write: renaming over a read-only file
  // or a directory would bypass what its owner set.
  if (t.exists &&
      (!S_ISREG(t.st.st_mode) || faccessat(t.dir_fd, t.name.c_str(), W_OK, AT_EACCESS) != 0)) {
    close(t.dir_fd);
    return CANNOT_CREATE;
  }
  mode_t mode = t.exists ? t.st.st_mode & 07777 : new_mode;
  replace_result result = REPLACED;
  if (ctx.seams.named_temp_only || !replace_unnamed(t, mode, write_content, ctx, result))
    result = replace_named(t, mode, write_content, ctx);
  close(t.dir_fd);
  return result;
}

}  // namespace veltc

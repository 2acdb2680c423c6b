#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/retry.h"
#include "common/target_path.h"
#include "common/temp_guard.h"
#include "common/write_all.h"

namespace velt {

namespace {

// A fresh temporary name: the program's prefix and six letters or digits.
std::string temp_name(const replace_context& ctx, unsigned attempt) {
  static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
                         static_cast<unsigned long long>(getpid()) << 20 ^ attempt * 40503u;
  std::string name = ctx.temp_prefix;
  for (int i = 0; i < 6; i++, v /= 62) name += LETTERS[v % 62];
  return name;
}

// The steps whose order matters to a crash of the machine go through here,
// so that the test build can fail them or record their order.
void trace(const replace_context& ctx, const char* step) {
  if (ctx.seams.trace_fd < 0) return;
  std::string line = std::string(step) + "\n";
  write_all(ctx.seams.trace_fd, line.data(), line.size());
}

bool sync_file(int fd, const replace_context& ctx) {
  trace(ctx, "fdatasync");
  if (ctx.seams.fail_sync) {
    errno = EIO;
    return false;
  }
  return fdatasync(fd) == 0;
}

// A rename is a change of the directory, not of the file: it is on the disk
// only once the directory is flushed too. A file system that has no flush
// for a directory (EINVAL) has nothing more to give.
bool sync_dir(int dir_fd, const replace_context& ctx) {
  if (!ctx.sync) return true;
  trace(ctx, "fsync-dir");
  if (ctx.seams.fail_dir_sync) {
    errno = EIO;
    return false;
  }
  return fsync(dir_fd) == 0 || errno == EINVAL;
}

// A close can report a late write error (quotas, some file systems): it is
// checked before the file is put in place.
bool close_file(int fd, const replace_context& ctx) {
  trace(ctx, "close");
  bool ok = close(fd) == 0;
  if (ctx.seams.fail_close) {
    errno = EIO;
    return false;
  }
  return ok;
}

size_t total_size(const file_content& content) {
  size_t size = 0;
  for (int i = 0; i < content.count; i++) size += content.pieces[i].iov_len;
  return size;
}

bool same_file(const struct stat& a, const struct stat* b) {
  return b && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

// Content, permission bits, then the flush to the disk; false, with errno
// set, on a failure of any. The set-ID bits of a replaced file are kept only
// for a new file of the same owner and group: root replacing a user's
// set-user-ID file must not make it root's.
bool fill(int fd, const target_path& t, mode_t mode, const file_content& content,
          const replace_context& ctx) {
  std::vector<iovec> pieces(content.pieces, content.pieces + content.count);
  errno = EIO;  // a write that takes nothing sets none
  if (!write_all(fd, pieces.data(), content.count)) return false;
  trace(ctx, "write");
  if (t.exists && (mode & 06000)) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != t.st.st_uid || now.st_gid != t.st.st_gid) mode &= ~06000;
  }
  if (fchmod(fd, mode) != 0) return false;
  return !ctx.sync || sync_file(fd, ctx);
}

bool ready(const replace_context& ctx) {
  if (ctx.seams.signal_before_commit) raise(ctx.seams.signal_before_commit);
  return !ctx.ready || ctx.ready();
}

// Links the complete unnamed file fd in under a temporary name, closes it and
// renames the name over the target; fd is closed in every case. Returns
// false, with nothing left, when it cannot be linked; out says how it ended
// otherwise.
bool commit_unnamed(int fd, const target_path& t, const replace_context& ctx,
                    replace_outcome& out) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  for (unsigned attempt = 0; attempt < 100; attempt++) {
    std::string temp = temp_name(ctx, attempt);
    const sigset_t held = hold_signals();
    // Without the capability for AT_EMPTY_PATH the link goes through /proc.
    bool linked = linkat(fd, "", t.dir_fd, temp.c_str(), AT_EMPTY_PATH) == 0 ||
                  (errno != EEXIST &&
                   linkat(AT_FDCWD, proc_path, t.dir_fd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0);
    if (!linked) {
      const int error = errno;
      release_signals(held);
      if (error == EEXIST) continue;
      break;
    }
    watch_temp(t.dir_fd, temp.c_str());
    trace(ctx, "link");
    bool ok = close_file(fd, ctx);
    if (ok) ok = renameat(t.dir_fd, temp.c_str(), t.dir_fd, t.name.c_str()) == 0;
    int error = ok ? 0 : errno;
    if (ok) trace(ctx, "rename");
    if (!ok) unlinkat(t.dir_fd, temp.c_str(), 0);
    forget_temp();
    release_signals(held);
    out = {ok ? REPLACED : CANNOT_WRITE, error};
    return true;
  }
  close(fd);
  return false;
}

// The replacement through an unnamed temporary file. Returns false, with
// nothing left, when none can be had or linked in.
bool replace_unnamed(const target_path& t, mode_t mode, const file_content& content,
                     const replace_context& ctx, replace_outcome& out) {
  int fd = openat(t.dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (!fill(fd, t, mode, content, ctx)) {
    out = {CANNOT_WRITE, errno};
    close(fd);
    return true;
  }
  if (!ready(ctx)) {
    close(fd);
    out = {NOT_READY, 0};
    return true;
  }
  return commit_unnamed(fd, t, ctx, out);
}

replace_outcome replace_named(const target_path& t, mode_t mode, const file_content& content,
                              const replace_context& ctx) {
  // Caught from here on, not from the start of the run: the unnamed file
  // needs no handler (the signals are held from its link to its rename), and
  // a run that never makes a named file saves the system calls.
  install_temp_guard();
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
    temp = temp_name(ctx, attempt);
    const sigset_t held = hold_signals();
    fd = openat(t.dir_fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = errno;
    if (fd >= 0) watch_temp(t.dir_fd, temp.c_str());
    release_signals(held);
    errno = error;
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {CANNOT_CREATE, errno};
  replace_outcome out = {REPLACED, 0};
  if (!fill(fd, t, mode, content, ctx)) out = {CANNOT_WRITE, errno};
  if (!close_file(fd, ctx) && out.result == REPLACED) out = {CANNOT_WRITE, errno};
  if (out.result == REPLACED && !ready(ctx)) out = {NOT_READY, 0};
  const sigset_t held = hold_signals();
  if (out.result == REPLACED) {
    if (renameat(t.dir_fd, temp.c_str(), t.dir_fd, t.name.c_str()) != 0)
      out = {CANNOT_WRITE, errno};
    else
      trace(ctx, "rename");
  }
  if (out.result != REPLACED) unlinkat(t.dir_fd, temp.c_str(), 0);
  forget_temp();
  release_signals(held);
  return out;
}

// A character device or a FIFO takes the bytes as a stream: opened as it is,
// never created or truncated (as a compiler writes to /dev/null).
replace_outcome write_stream(const target_path& t, const file_content& content,
                             const replace_context& ctx) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (t.through_link ? 0 : O_NOFOLLOW);
  int fd = retry_on_eintr([&] { return openat(t.dir_fd, t.name.c_str(), flags); });
  if (fd < 0) return {CANNOT_CREATE, errno};
  replace_outcome out = write_whole(fd, content, ctx);
  if (close(fd) != 0 && out.result == REPLACED) out = {CANNOT_WRITE, errno};
  return out;
}

// Why a file that is not a regular one is not written: no system call
// failed, so the reason is the one a call would give.
int not_writable_reason(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISSOCK(mode)) return ENXIO;
  return ENOTSUP;
}

}  // namespace

replace_outcome write_whole(int fd, const file_content& content, const replace_context& ctx,
                            const struct stat* keep) {
  if (keep) {
    struct stat st;
    if (fstat(fd, &st) == 0 && same_file(st, keep)) return {SAME_AS_SOURCE, 0};
  }
  if (!ready(ctx)) return {NOT_READY, 0};
  ssize_t n = retry_on_eintr([&] { return writev(fd, content.pieces, content.count); });
  if (n < 0) return {CANNOT_WRITE, errno};
  // A reader sees a short write as a torn file: it is a failure, not retried.
  if (static_cast<size_t>(n) != total_size(content)) return {CANNOT_WRITE, 0};
  trace(ctx, "write");
  return {REPLACED, 0};
}

replace_outcome replace_file(const std::string& path, mode_t new_mode, const file_content& content,
                             const replace_context& ctx, const struct stat* keep) {
  target_path t;
  if (!resolve_target(path, t)) return {CANNOT_CREATE, errno};
  replace_outcome out;
  if (t.exists && same_file(t.st, keep)) {
    out = {SAME_AS_SOURCE, 0};
  } else if (t.exists && (S_ISCHR(t.st.st_mode) || S_ISFIFO(t.st.st_mode))) {
    out = write_stream(t, content, ctx);
  } else if (t.exists && !S_ISREG(t.st.st_mode)) {
    out = {CANNOT_CREATE, not_writable_reason(t.st.st_mode)};
  } else if (t.through_link) {
    // An open file without a name (removed since): there is nothing to replace.
    out = {CANNOT_CREATE, ENOENT};
  } else if (t.exists && faccessat(t.dir_fd, t.name.c_str(), W_OK, AT_EACCESS) != 0) {
    // Renaming over a read-only file would bypass what its owner set.
    out = {CANNOT_CREATE, errno};
  } else {
    mode_t mode = new_mode;
    if (t.exists) {
      mode = t.st.st_mode & 07777;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode &= ~mask;
    }
    if (ctx.seams.named_temp_only || !replace_unnamed(t, mode, content, ctx, out))
      out = replace_named(t, mode, content, ctx);
    if (out.result == REPLACED && !sync_dir(t.dir_fd, ctx)) out = {CANNOT_WRITE, errno};
  }
  close(t.dir_fd);
  return out;
}

}  // namespace velt

#include "common/target_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace velt {

namespace {

constexpr int MAX_HOPS = 40;  // as the kernel allows

// Splits path into its directory part ("." when it has none) and last part.
void split(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The kernel's protected-links rule for a link with status link in the
// directory dir_fd.
bool may_follow(int dir_fd, const struct stat& link) {
  struct stat dir;
  if (fstat(dir_fd, &dir) != 0) return false;
  bool sticky_world_writable = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return !sticky_world_writable || link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

bool read_link(int dir_fd, const std::string& name, std::string& text) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlinkat(dir_fd, name.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buf.size()) {
      text.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    if (buf.size() >= (1u << 16)) {
      errno = ENAMETOOLONG;
      return false;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

bool resolve_target(const std::string& path, target_path& t) {
  std::string dir, name;
  split(path, dir, name);
  if (name.empty()) {
    errno = EISDIR;
    return false;
  }
  const int first_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (first_fd < 0) return false;
  const std::string first_name = name;

  // Every directory opened on the way; all but the one kept are closed.
  std::vector<int> opened{first_fd};
  auto done = [&](int keep_fd, const std::string& keep_name, bool exists, bool through_link,
                  const struct stat* st) {
    for (int o : opened)
      if (o != keep_fd) close(o);
    t.dir_fd = keep_fd;
    t.name = keep_name;
    t.exists = exists;
    t.through_link = through_link;
    if (st) t.st = *st;
    return true;
  };
  auto refuse = [&](int error) {
    for (int o : opened) close(o);
    errno = error;
    return false;
  };

  int fd = first_fd;
  int link_fd = -1;  // the directory of the link that led to name, if one did
  std::string link_name;
  // Nothing where the last link points: a dangling link, which the new file
  // replaces, unless the system follows it to a file that its text does not
  // name (a pipe, a socket, an unnamed inode behind /proc/self/fd).
  auto nothing_there = [&] {
    struct stat st;
    if (link_fd >= 0 && fstatat(link_fd, link_name.c_str(), &st, 0) == 0)
      return done(link_fd, link_name, true, true, &st);
    return done(first_fd, first_name, false, false, nullptr);
  };

  for (int hops = 0; hops <= MAX_HOPS; hops++) {
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (hops == 0 && errno != ENOENT) return refuse(errno);
      return nothing_there();
    }
    if (!S_ISLNK(st.st_mode)) return done(fd, name, true, false, &st);
    if (!may_follow(fd, st)) return refuse(EACCES);
    std::string text, next_dir, next_name;
    if (!read_link(fd, name, text)) return refuse(errno);
    split(text, next_dir, next_name);
    if (next_name.empty()) return refuse(EISDIR);
    link_fd = fd;
    link_name = name;
    int next_fd = openat(fd, next_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next_fd < 0) return nothing_there();
    opened.push_back(next_fd);
    fd = next_fd;
    name = next_name;
  }
  return refuse(ELOOP);
}

bool is_standard_output(const std::string& path) {
  struct stat target, out;
  return stat(path.c_str(), &target) == 0 && fstat(1, &out) == 0 && target.st_dev == out.st_dev &&
         target.st_ino == out.st_ino;
}

}  // namespace velt

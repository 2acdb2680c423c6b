#include "lsp/workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/read_file.h"

namespace lsp {

const velt::read_options WORKSPACE_READ = [] {
  velt::read_options bounded;
  bounded.follow_link = false;
  bounded.nonblocking = true;
  bounded.regular_only = true;
  bounded.limit = MAX_WORKSPACE_FILE;
  return bounded;
}();

namespace {

// The directories of a walk that are open: each with its path and depth
// under its root. All are closed when the walk ends, also by an exception.
struct open_directories {
  struct entry {
    DIR* dir;
    std::string path;
    int depth;
  };
  std::vector<entry> stack;
  open_directories() = default;
  open_directories(const open_directories&) = delete;
  open_directories& operator=(const open_directories&) = delete;
  ~open_directories() {
    for (entry& e : stack) closedir(e.dir);
  }
};

// A descriptor closed when it goes, also when the walk throws (bad_alloc).
struct descriptor {
  int fd;
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd >= 0) close(fd);
  }
};

bool ends_with(const char* name, const char* tail) {
  size_t n = std::strlen(name), t = std::strlen(tail);
  return n >= t && std::strcmp(name + n - t, tail) == 0;
}

// Opens the directory name in dir (dir AT_FDCWD and name absolute for a
// root, whose own link the client chose) unless it was walked already.
DIR* open_directory(int dir, const char* name, bool follow, std::set<file_id>& walked) {
  int fd = openat(dir, name,
                  O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !walked.insert({st.st_dev, st.st_ino}).second) {
    close(fd);
    return nullptr;
  }
  DIR* d = fdopendir(fd);
  if (!d) close(fd);
  return d;
}

}  // namespace

bool identify(const std::string& path, file_id& id) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

void walk_workspace(const std::vector<std::string>& roots, std::set<file_id>& seen,
                    const workspace_visit& visit) {
  std::set<file_id> walked;  // the directories entered
  int files = 0;
  std::string text;
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    // The paths of its files without a doubled "/" from a root that ends in one.
    std::string base = root;
    while (!base.empty() && base.back() == '/') base.pop_back();
    open_directories open;
    if (DIR* d = open_directory(AT_FDCWD, root.c_str(), true, walked))
      open.stack.push_back({d, base, 0});
    while (!open.stack.empty()) {
      if (files >= MAX_WORKSPACE_FILES) return;
      dirent* e = readdir(open.stack.back().dir);
      if (!e) {
        closedir(open.stack.back().dir);
        open.stack.pop_back();
        continue;
      }
      const char* name = e->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      const int dir = dirfd(open.stack.back().dir);
      const std::string path = open.stack.back().path + "/" + name;
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) {
        const int depth = open.stack.back().depth + 1;
        if (name[0] == '.' || depth > MAX_WORKSPACE_DEPTH) continue;
        if (DIR* sub = open_directory(dir, name, false, walked))
          open.stack.push_back({sub, path, depth});
        continue;
      }
      if (type == DT_LNK || !ends_with(name, ".rcl")) continue;
      struct stat st;
      {
        const descriptor file{velt::open_file(dir, name, WORKSPACE_READ, st)};
        if (file.fd < 0 || seen.count({st.st_dev, st.st_ino}) ||
            velt::read_all(file.fd, text, WORKSPACE_READ).status != velt::READ_WHOLE)
          continue;
      }
      seen.insert({st.st_dev, st.st_ino});
      files++;
      if (!visit(path, text)) return;
    }
  }
}

std::string path_of(const std::string& uri) {
  // "file:" in any case, then "//" and an empty host or localhost (in any
  // case), or the path alone ("file:/a", as some clients write it).
  if (strncasecmp(uri.c_str(), "file:", 5) != 0) return "";
  size_t from = 5;
  if (uri.compare(from, 2, "//") == 0) {
    from += 2;
    if (strncasecmp(uri.c_str() + from, "localhost/", 10) == 0) from += 9;
  }
  if (from >= uri.size() || uri[from] != '/') return "";  // another host's file
  auto hex_value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string path;
  const size_t end = std::min(uri.find_first_of("?#", from), uri.size());
  for (size_t i = from; i < end; i++) {
    int high = i + 2 < end && uri[i] == '%' ? hex_value(uri[i + 1]) : -1;
    int low = high >= 0 ? hex_value(uri[i + 2]) : -1;
    if (low >= 0) {
      if (high == 0 && low == 0) return "";  // no path holds a NUL
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string uri_of(const std::string& path) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += HEX[c >> 4];
      uri += HEX[c & 15];
    }
  }
  return uri;
}

}  // namespace lsp

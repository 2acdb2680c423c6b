#include "rclfmt/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rclfmt {

namespace {

std::string failure(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

bool write_all(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string replace_whole(const std::string& given, const std::string& content) {
  // Through a symbolic link the file it names is replaced, and the link stays.
  char* resolved = realpath(given.c_str(), nullptr);
  if (!resolved) return failure("cannot resolve its path", errno);
  const std::string path = resolved;
  std::free(resolved);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return failure("cannot read its status", errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // mkstemp picks a name nobody else holds, in the file's own directory so
  // that the rename stays on one file system.
  std::string temp = path + ".rclfmt-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return failure("cannot create a file beside it", errno);
  std::string error;
  if (fchmod(fd, st.st_mode & 07777) != 0)
    error = failure("cannot set its permissions", errno);
  else if (!write_all(fd, content))
    error = failure("cannot write", errno);
  else if (fsync(fd) != 0)
    error = failure("cannot sync", errno);
  if (close(fd) != 0 && error.empty()) error = failure("cannot write", errno);
  if (error.empty() && rename(temp.c_str(), path.c_str()) != 0)
    error = failure("cannot replace it", errno);
  if (!error.empty()) unlink(temp.c_str());
  return error;
}

}  // namespace rclfmt

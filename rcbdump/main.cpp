// rcbdump FILE: prints the RCB file FILE as RCL text that veltc compiles back
// into the same bytes. Errors go to standard error with status 255, and then
// nothing is printed on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "rcb_reader.h"
#include "rcl_writer.h"

namespace {

constexpr int FAILURE = 255;

// Reads all of path into bytes; on failure returns false with errno set and
// what naming the step that failed.
bool read_whole_file(const char* path, std::vector<uint8_t>& bytes, const char*& what) {
  what = "cannot open the file";
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  what = "cannot read the file";
  size_t used = 0;
  ssize_t n;
  do {
    if (used == bytes.size()) bytes.resize(bytes.empty() ? 65536 : 2 * bytes.size());
    n = read(fd, bytes.data() + used, bytes.size() - used);
    if (n > 0) used += static_cast<size_t>(n);
  } while (n > 0 || (n < 0 && errno == EINTR));
  int saved = errno;
  close(fd);  // read-only: nothing to lose when close fails
  errno = saved;
  bytes.resize(used);
  return n == 0;
}

// Prints the RCL text for the RCB file at path; returns the exit status.
int dump(const char* path) {
  std::vector<uint8_t> bytes;
  const char* what = nullptr;
  if (!read_whole_file(path, bytes, what)) {
    std::fprintf(stderr, "rcbdump: %s: %s: %s\n", path, what, std::strerror(errno));
    return FAILURE;
  }
  veltc::settings s;
  std::string why;
  if (!rcbdump::read_rcb(bytes.data(), bytes.size(), s, why)) {
    std::fprintf(stderr, "rcbdump: %s: %s\n", path, why.c_str());
    return FAILURE;
  }
  std::string text = rcbdump::rcl_text(s);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "rcbdump: cannot write standard output: %s\n", std::strerror(errno));
    return FAILURE;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: rcbdump FILE\n", stderr);
    return FAILURE;
  }
  try {
    return dump(argv[1]);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "rcbdump: %s: out of memory\n", argv[1]);
    return FAILURE;
  }
}

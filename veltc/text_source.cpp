#include "text_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltc {

void open_source(text_source& src, int fd, size_t piece) {
  src.fd = fd;
  src.piece = piece ? piece : 1;
  src.window.assign(src.piece + LOOKAHEAD + 1, '\0');
  src.at_end = false;
  src.failed = false;
}

void refill(text_source& src, const char*& inpptr, const char*& limit) {
  char* start = src.window.data();
  size_t used = inpptr && limit ? static_cast<size_t>(limit - inpptr) : 0;
  if (used) std::memmove(start, inpptr, used);
  size_t capacity = src.window.size() - 1;
  while (!src.at_end && used < LOOKAHEAD) {
    size_t want = capacity - used < src.piece ? capacity - used : src.piece;
    ssize_t n = read(src.fd, start + used, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      src.at_end = true;
      src.failed = n < 0;
      break;
    }
    used += static_cast<size_t>(n);
  }
  start[used] = '\0';
  inpptr = start;
  limit = start + used;
}

}  // namespace veltc

#include "rcl/text_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/retry.h"

namespace rcl {

namespace {

// One read of at most want bytes into to, of the input from position at on.
ssize_t read_piece(const text_source& src, unsigned char* to, size_t want, int64_t at) {
  if (src.fail_at >= 0) {
    if (at >= src.fail_at) {
      errno = EIO;
      return -1;
    }
    if (static_cast<uint64_t>(src.fail_at - at) < want)
      want = static_cast<size_t>(src.fail_at - at);
  }
  return velt::retry_on_eintr([&] { return read(src.fd, to, want); });
}

}  // namespace

const unsigned char* open_text(text_source& src, const char* text, const char* spare_nul) {
  src.fd = -1;
  src.window = raw_array<unsigned char>();
  src.start = reinterpret_cast<const unsigned char*>(text);
  src.limit = reinterpret_cast<const unsigned char*>(spare_nul);
  src.offset = 0;
  src.at_end = true;
  src.failed = false;
  src.fail_at = -1;
  return src.start;
}

const unsigned char* open_file(text_source& src, int fd, size_t piece, int64_t fail_at) {
  src.fd = fd;
  src.fail_at = fail_at;
  src.piece = piece ? piece : 1;
  src.window = raw_array<unsigned char>();
  if (!src.window.reserve(src.piece + LOOKAHEAD + 1 + OVERREAD)) return nullptr;
  src.window.set_size(src.piece + LOOKAHEAD + 1 + OVERREAD);
  src.start = src.limit = src.window.data();
  src.offset = 0;
  src.at_end = false;
  src.failed = false;
  const unsigned char* p = src.start;
  refill(src, p);
  return p;
}

void refill(text_source& src, const unsigned char*& p) {
  unsigned char* start = src.window.data();
  size_t used = static_cast<size_t>(src.limit - p);
  src.offset += p - src.start;
  if (used) std::memmove(start, p, used);
  size_t capacity = src.window.size() - 1 - OVERREAD;
  // The input ends only where a read brings nothing: neither a short read
  // nor the size a file had when it was opened promises the end (a file may
  // grow while it is read). That last read is one system call in every run.
  while (!src.at_end && used < static_cast<size_t>(LOOKAHEAD)) {
    size_t want = capacity - used < src.piece ? capacity - used : src.piece;
    ssize_t n = read_piece(src, start + used, want, src.offset + static_cast<int64_t>(used));
    if (n <= 0) {
      src.at_end = true;
      src.failed = n < 0;
      src.error = n < 0 ? errno : 0;
      break;
    }
    used += static_cast<size_t>(n);
  }
  // The NUL, and zeros behind it for the scanner's wide reads.
  std::memset(start + used, 0, 1 + OVERREAD);
  src.start = p = start;
  src.limit = start + used;
}

}  // namespace rcl

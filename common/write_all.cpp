#include "common/write_all.h"

#include <sys/uio.h>

#include <climits>

#include "common/retry.h"

namespace velt {

bool write_all(int fd, const void* data, size_t size) {
  iovec piece = {const_cast<void*>(data), size};
  return write_all(fd, &piece, 1);
}

bool write_all(int fd, iovec* pieces, int count) {
  while (count > 0 && pieces->iov_len == 0) pieces++, count--;
  while (count > 0) {
    ssize_t n =
        retry_on_eintr([&] { return writev(fd, pieces, count < IOV_MAX ? count : IOV_MAX); });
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

}  // namespace velt

#include "common/standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "common/retry.h"

namespace velt {

bool put_null_device(int handle) {
  int fd = retry_on_eintr([] { return open("/dev/null", O_RDWR); });
  if (fd < 0) return false;
  if (fd == handle) return true;  // on a closed handle, the open took it
  bool moved = dup2(fd, handle) == handle;
  close(fd);
  return moved;
}

standard_handles fill_standard_handles() {
  standard_handles h;
  // One poll tells which of the three are closed (POLLNVAL).
  pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (retry_on_eintr([&handles] { return poll(handles, 3, 0); }) < 0) {
    h.filled = false;
    return h;
  }
  // Filled in order, the lower ones are open by now, so the open of the
  // null device takes the closed handle itself.
  for (int fd = 0; fd <= 2; fd++) {
    h.closed[fd] = (handles[fd].revents & POLLNVAL) != 0;
    if (h.closed[fd] && !put_null_device(fd)) h.filled = false;
  }
  return h;
}

}  // namespace velt

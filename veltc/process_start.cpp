#include "process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace veltc {

process_start start_process() {
  process_start start;
  // One poll tells which of the three handles are closed (POLLNVAL).
  pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  while (poll(handles, 3, 0) < 0 && errno == EINTR) {
  }
  // The lowest free handle is the one that is closed, as 0 to 2 are filled in order.
  for (int fd = 0; fd <= 2; fd++) {
    if (!(handles[fd].revents & POLLNVAL)) continue;
    if (fd == 1) start.stdout_closed = true;
    int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) close(null_fd);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return start;
}

}  // namespace veltc

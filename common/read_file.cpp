/*
 * Opens a file relative to a directory descriptor and reads it into a string by growing the string
 * one piece at a time until a read returns nothing. The size from fstat is not used to plan the
 * reads, so a file that grows or reports no size is still read to its end.
 */
#include "common/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "common/retry.h"

namespace velt {

int open_file(int dir, const char* name, const read_options& options, struct stat& st) {
  const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (options.follow_link ? 0 : O_NOFOLLOW) |
                    (options.nonblocking ? O_NONBLOCK : 0);
  const int fd = retry_on_eintr([&] { return openat(dir, name, flags); });
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || (options.regular_only && !S_ISREG(st.st_mode))) {
    // The close may overwrite errno, so the value is kept across it.
    const int error = errno;
    close(fd);
    errno = options.regular_only && !S_ISREG(st.st_mode) ? EINVAL : error;
    return -1;
  }
  return fd;
}

read_outcome read_all(int fd, std::string& text, const read_options& options) {
  text.clear();
  try {
    while (text.size() <= options.limit) {
      const size_t at = text.size();
      const size_t room = options.limit - at;  // one more byte tells a file too large
      // With limit 10 and piece 4, full reads ask for 4, 4 and 3 bytes; size 11 then ends the
      // loop. Near SIZE_MAX the piece is chosen, so room + 1 cannot wrap.
      const size_t want = room < options.piece ? room + 1 : options.piece;
      text.resize(at + want);
      const ssize_t got = retry_on_eintr([&] { return read(fd, &text[at], want); });
      // Cuts off the bytes a short or failed read left unfilled, so the next read continues right
      // behind the data.
      text.resize(at + static_cast<size_t>(std::max<ssize_t>(got, 0)));
      if (got < 0) return {READ_FAILED, errno};
      if (got == 0) return {READ_WHOLE, 0};
    }
  } catch (const std::bad_alloc&) {
    text.clear();
    text.shrink_to_fit();
    return {READ_NO_MEMORY, 0};
  }
  return {READ_TOO_LARGE, 0};
}

read_outcome read_file(int dir, const char* name, std::string& text, const read_options& options,
                       struct stat* st) {
  struct stat own;
  const int fd = open_file(dir, name, options, st ? *st : own);
  if (fd < 0) return {READ_FAILED, errno};
  const read_outcome out = read_all(fd, text, options);
  close(fd);
  return out;
}

}  // namespace velt

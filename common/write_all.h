// Writing every byte to a descriptor, whatever a write takes at a time.
#pragma once

#include <sys/uio.h>

#include <cstddef>

namespace velt {

/// Writes size bytes to fd, retrying short writes and writes a signal broke;
/// false (errno set) on a failure.
bool write_all(int fd, const void* data, size_t size);

/// Writes the count pieces to fd in order, with as few writes as it can
/// (one, unless a write comes back short); false on a failure. The pieces
/// are used up: their bases and lengths change.
bool write_all(int fd, iovec* pieces, int count);

}  // namespace velt

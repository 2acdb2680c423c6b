// Reading a file whole into memory, within bounds a caller may set.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace velt {

/// How a file is opened and how much of it is read. The defaults read any
/// file the system opens, whole; the language server's workspace walk sets
/// every bound.
struct read_options {
  bool follow_link = true;    // false: a symbolic link as the last component is refused
  bool nonblocking = false;   // open without waiting on a FIFO or a device
  bool regular_only = false;  // refuse anything but a regular file (EINVAL)
  size_t limit = SIZE_MAX;    // a file of more bytes is TOO_LARGE (at most limit + 1 are read)
  size_t piece = 64u << 10;   // bytes asked of each read
};

enum read_status {
  READ_WHOLE,      // text holds the file
  READ_FAILED,     // the open, its status or a read failed: error says why
  READ_TOO_LARGE,  // more than limit bytes
  READ_NO_MEMORY,  // the text does not fit in memory
};

struct read_outcome {
  read_status status;
  int error;  // with READ_FAILED, the errno of the call that failed
};

/// Opens name in directory dir (a descriptor, or AT_FDCWD) for reading as
/// options say, and gives its status in st; with regular_only, a file that
/// is not regular is closed again and refused (EINVAL). Returns the
/// descriptor, or -1 with errno set.
int open_file(int dir, const char* name, const read_options& options, struct stat& st);

/// Reads fd to its end into text (replaced), piece by piece, retrying a read
/// that a signal broke; at most options.limit + 1 bytes. Running out of
/// memory is a result, not an exception.
read_outcome read_all(int fd, std::string& text, const read_options& options = {});

/// open_file, then read_all, then the close. st, when given, gets the
/// file's status.
read_outcome read_file(int dir, const char* name, std::string& text,
                       const read_options& options = {}, struct stat* st = nullptr);

}  // namespace velt

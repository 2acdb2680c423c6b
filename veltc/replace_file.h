// Putting a file in place whole or not at all: written to a temporary file
// beside it, which then replaces it in one step.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <functional>
#include <string>

namespace veltc {

/// Ways for tests to reach what a run cannot show by itself.
struct replace_seams {
  bool named_temp_only = false;  // never use an unnamed temporary file
  int signal_before_commit = 0;  // raise it once the content is written, if not 0
};

/// What each replacement of a run shares.
struct replace_context {
  /// Called once the content is complete, just before the file is put in
  /// place; false abandons the replacement. Empty: always ready.
  std::function<bool()> ready;
  replace_seams seams;
};

enum replace_result {
  REPLACED,       // the file is in place
  CANNOT_CREATE,  // the target or a temporary file beside it cannot be created
  CANNOT_WRITE,   // writing, closing or renaming the temporary file failed
  NOT_READY,      // ctx.ready refused
};

/// Writes the file that path names (see resolve_target: a symbolic link is
/// followed only where the system would follow it) so that it is whole or not
/// there. write_content writes the content to the handle it is given and
/// returns false on a failure; it may be called a second time, on a fresh
/// file. An existing file keeps its permission bits and must be a regular file
/// this user may write; a new one gets new_mode. Where the system offers an
/// unnamed temporary file it is used and linked in only when complete, else
/// (or when that fails) a named one, removed again by a termination signal.
/// On any failure the target is as it was and no temporary file is left.
replace_result replace_file(const std::string& path, mode_t new_mode,
                            const std::function<bool(int fd)>& write_content,
                            const replace_context& ctx);

/// Writes size bytes to fd, retrying short writes; false on a failure.
bool write_all(int fd, const void* data, size_t size);

/// Writes the count pieces to fd in order, with as few writes as it can
/// (one, unless a write comes back short); false on a failure. The pieces
/// are used up: their bases and lengths change.
bool write_all(int fd, iovec* pieces, int count);

/// The permission bits a file created with mode 0666 gets under the umask.
mode_t default_file_mode();

}  // namespace veltc

// Putting a file in place whole or not at all: written to a temporary file
// beside it, flushed to the disk, which then replaces it in one step.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <functional>
#include <string>

namespace velt {

/// Ways for tests to reach what a run cannot show by itself.
struct replace_seams {
  bool named_temp_only = false;  // never use an unnamed temporary file
  int signal_before_commit = 0;  // raise it once the content is written, if not 0
  bool fail_sync = false;        // the flush to the disk fails (EIO)
  bool fail_close = false;       // the close of the new file fails (EIO), after closing it
  bool fail_dir_sync = false;    // the flush of the directory after the rename fails (EIO)
  int trace_fd = -1;  // if not -1: one line per step of a replacement, "write", "fdatasync",
                      // "link", "close", "rename" or "fsync-dir", as it is taken
};

/// What each replacement of a run shares.
struct replace_context {
  /// Called once the content is complete, just before the file is put in
  /// place; false abandons the replacement. Empty: always ready.
  std::function<bool()> ready;
  replace_seams seams;
  /// Flush the new file to the disk before it replaces the old one, so that a
  /// crash of the machine leaves the old file or the new one, never an empty
  /// or torn one; and flush the directory after the rename, so that once the
  /// replacement is reported done a crash leaves the new one.
  bool sync = true;
  /// The start of a named temporary file's name (".veltc-", ".rclfmt-"):
  /// what a user finds beside the file tells whose it was. At most 56 bytes.
  const char* temp_prefix = ".velt-";
};

enum replace_result {
  REPLACED,        // the file is in place
  CANNOT_CREATE,   // the target or a temporary file beside it cannot be created
  CANNOT_WRITE,    // writing, flushing, closing or renaming the new file failed, or
                   // flushing the directory after the rename (the new file is then
                   // in place, but a crash of the machine may undo the rename)
  NOT_READY,       // ctx.ready refused
  SAME_AS_SOURCE,  // the target is the file that must be kept (see replace_file)
};

/// How a replacement ended: its result and, for a failure, the errno of the
/// call that failed (0 when no call did, say for a short write).
struct replace_outcome {
  replace_result result;
  int error;
};

/// The bytes of a file: count pieces, written in order.
struct file_content {
  const iovec* pieces;
  int count;
};

/// Writes the file that path names (see resolve_target: a symbolic link is
/// followed only where the system would follow it) so that it is whole or not
/// there. An existing regular file must be one this user may write; it keeps
/// its permission bits, less the set-user-ID and set-group-ID bits when the
/// new file's owner or group differs from its own; a new one gets new_mode
/// less the umask. The new file is written, flushed (unless ctx.sync is
/// false), linked in under a temporary name where an unnamed temporary file
/// can be had, closed, and only then renamed over the target, whose directory
/// is then flushed (unless ctx.sync is false); a named
/// temporary file, used where no unnamed one can be had, is removed again by
/// a termination signal. A character device or a FIFO (also one that a
/// link such as /proc/self/fd/1 leads to) is not replaced: it is opened and
/// gets the whole content in one write. A directory, a socket or a block
/// device is never written. When keep is given and the target is that file,
/// nothing is written (SAME_AS_SOURCE). On any failure before the rename the
/// target is as it was; no temporary file is left in any case.
replace_outcome replace_file(const std::string& path, mode_t new_mode, const file_content& content,
                             const replace_context& ctx, const struct stat* keep = nullptr);

/// Writes the whole content to the open handle fd (standard output, say) in
/// one write, once ctx.ready agrees: a short write is CANNOT_WRITE. When keep
/// is given and fd is that file, nothing is written (SAME_AS_SOURCE).
replace_outcome write_whole(int fd, const file_content& content, const replace_context& ctx,
                            const struct stat* keep = nullptr);

}  // namespace velt

// Which directory entry the writes to a path go to.
#pragma once

#include <sys/stat.h>

#include <string>

namespace velt {

/// Where a file is to be put: an entry of an open directory.
struct target_path {
  int dir_fd = -1;      // the directory, open; the caller closes it
  std::string name;     // the entry's name in it
  bool exists = false;  // the entry exists (and is no symbolic link, unless through_link)
  // The entry is a link whose text names no file (as /proc/self/fd/1 ->
  // "pipe:[N]") but which leads to an open one: st is that file's status. It
  // may be opened through the link, never replaced.
  bool through_link = false;
  struct stat st {};  // its status, when it exists
};

/// Finds the entry that path names for writing. A symbolic link as its last
/// component is followed, hop by hop, only where the system's protected-links
/// rule lets this user follow it, whatever the machine's own setting of that
/// rule: in a sticky, world-writable directory only a link owned by the
/// effective user or by the directory's owner. A link that leads nowhere is
/// itself the entry (the new file replaces it), as is a missing last
/// component; a link whose text names nothing but which the system follows
/// to a file is the entry through_link. Returns false, with nothing open and
/// errno set, when path's directory cannot be opened, path ends in "/", or a
/// link may not be followed or loops.
bool resolve_target(const std::string& path, target_path& t);

/// True when path, followed as the system follows it, is the open file of
/// standard output (the same device and inode).
bool is_standard_output(const std::string& path);

}  // namespace velt

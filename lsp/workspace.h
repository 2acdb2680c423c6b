// The workspace's RCL files as the server reads them: for completion, for
// references and for rename. A file is known by its device and inode, never
// by the spelling of its name or URI: two links to one file, two spellings
// of one URI and two nested workspace folders give one file, read once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/read_file.h"

namespace lsp {

/// The workspace's RCL files read at most.
constexpr int MAX_WORKSPACE_FILES = 500;
/// A larger file is left out.
constexpr size_t MAX_WORKSPACE_FILE = 1u << 20;
/// Directories deeper than this under a root are not entered (each level
/// holds a directory descriptor while its subdirectories are walked).
constexpr int MAX_WORKSPACE_DEPTH = 64;

/// How the walk opens and reads a workspace file: no link followed, without
/// waiting on a FIFO or a device, a regular file only, at most
/// MAX_WORKSPACE_FILE bytes (and one more to tell a larger file).
extern const velt::read_options WORKSPACE_READ;

/// A file as the system knows it.
struct file_id {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator<(const file_id& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

/// The identity of the file at path, links followed (the file an editor
/// opened under that name); false when there is none.
bool identify(const std::string& path, file_id& id);

/// Called with the path and text of each workspace file; returns false to
/// end the walk.
using workspace_visit = std::function<bool(const std::string& path, std::string& text)>;

/// Calls visit for the *.rcl regular files under roots, in the order of the
/// walk, each file once: one whose identity is in seen is skipped unread,
/// and each file read is added to seen. Every directory is walked once,
/// however many roots reach it (nested folders are merged). Links are not
/// followed, to files or to directories; a name is opened without
/// following a link and without waiting (a FIFO or a device is refused by
/// the descriptor's type, never read). At most MAX_WORKSPACE_FILES files,
/// none larger than MAX_WORKSPACE_FILE, none under a directory whose name
/// begins with a dot. An unreadable directory or file is skipped.
void walk_workspace(const std::vector<std::string>& roots, std::set<file_id>& seen,
                    const workspace_visit& visit);

/// A file URI's path ("file:///a%20b" -> "/a b", hex digits in either
/// case; "+" is itself; "file://localhost/a" and "file:/a" -> "/a", the
/// scheme and host in any case; a query or fragment left out); empty for
/// another scheme, another host or a %00.
std::string path_of(const std::string& uri);

/// The file URI of an absolute path, its bytes other than letters, digits,
/// "/-._~" written as %XX.
std::string uri_of(const std::string& path);

}  // namespace lsp

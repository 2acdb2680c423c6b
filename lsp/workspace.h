// The workspace's RCL files as the server reads them: for completion, for
// references and for rename.
#pragma once

#include <string>
#include <vector>

namespace lsp {

/// The workspace's RCL files read at most.
constexpr int MAX_WORKSPACE_FILES = 500;
/// A larger file is left out.
constexpr unsigned long MAX_WORKSPACE_FILE = 1ul << 20;

/// The paths of the *.rcl regular files under roots, in the order of the
/// walk: at most MAX_WORKSPACE_FILES, none larger than MAX_WORKSPACE_FILE,
/// none under a directory whose name begins with a dot. An unreadable
/// directory is skipped.
std::vector<std::string> workspace_files(const std::vector<std::string>& roots);

/// The bytes of the file at path; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string& text);

/// A file URI's path ("file:///a%20b" -> "/a b"); empty for another scheme.
std::string path_of(const std::string& uri);

/// The file URI of an absolute path, its bytes other than letters, digits,
/// "/-._~" written as %XX.
std::string uri_of(const std::string& path);

}  // namespace lsp

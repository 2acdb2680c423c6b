// Replacing a file whole or not at all.
#pragma once

#include <string>

namespace rclfmt {

/// Replaces the file at path with content: writes a new file beside it (in
/// the same directory, with the old file's permission bits), syncs it and
/// renames it over path, so that a failure leaves the old file as it was.
/// A symbolic link is followed: the file it names is replaced.
/// Returns an empty string, or what failed ("cannot create a file beside
/// it: REASON").
std::string replace_whole(const std::string& path, const std::string& content);

}  // namespace rclfmt

/*
 * Finds RCL files under the workspace's directories, loads a file's bytes, and converts between
 * file URIs and paths. Paths from workspace_files can go to read_whole_file for their text and to
 * uri_of for their URIs, while path_of undoes the %XX escapes. The functions share no state.
 */
#include "workspace.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lsp {

std::vector<std::string> workspace_files(const std::vector<std::string>& roots) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const std::string& root : roots) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    // The cap counts the paths of all roots together, so an early root can use it up.
    for (; !ec && it != fs::recursive_directory_iterator() &&
           paths.size() < static_cast<size_t>(MAX_WORKSPACE_FILES);
         it.increment(ec)) {
      const fs::path& p = it->path();
      // A root itself is not tested, so one named ".work" is still walked.
      if (p.filename().string().rfind('.', 0) == 0 && it->is_directory(ec)) {
        it.disable_recursion_pending();
        continue;
      }
      // When file_size fails it returns the largest uintmax_t, so such a file is left out too.
      if (p.extension() != ".rcl" || !it->is_regular_file(ec) ||
          it->file_size(ec) > MAX_WORKSPACE_FILE)
        continue;
      paths.push_back(p.string());
    }
  }
  return paths;
}

bool read_whole_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return !in.bad();
}

std::string path_of(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string path;
  for (size_t i = scheme.size(); i < uri.size(); i++) {
    const std::string hex = "0123456789abcdefABCDEF";
    // An escape that is cut short or has a non-hex digit stays as written, so stoi gets two hex
    // digits and cannot throw.
    if (uri[i] == '%' && i + 2 < uri.size() && hex.find(uri[i + 1]) != std::string::npos &&
        hex.find(uri[i + 2]) != std::string::npos) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string uri_of(const std::string& path) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += HEX[c >> 4];
      uri += HEX[c & 15];
    }
  }
  return uri;
}

}  // namespace lsp

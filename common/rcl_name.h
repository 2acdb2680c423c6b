// A name typed on a command line, turned into the name an RCL list holds, so
// that veltc and rcbdump answer for the same name.
#pragma once

#include <string>
#include <string_view>

namespace velt {

/// The name that RCL text holds for arg: a literal string (arg begins and
/// ends with a double quote) is the bytes between its quotes, its case kept;
/// anything else is an identifier, A to Z folded to lower case.
inline std::string rcl_name_of(std::string_view arg) {
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
    return std::string(arg.substr(1, arg.size() - 2));
  std::string name;
  for (char c : arg) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}

}  // namespace velt

// rcbdump --explain: whether each list of an RCB file enables one name.
#pragma once

#include <string>
#include <string_view>

#include "rcb.h"

namespace rcbdump {

/// Nine lines, one per list in header order: "LIST: on: all", "LIST: on: in
/// the list" or "LIST: not on", for arg as a command line gives a name (an
/// identifier, folded to lower case, or a literal string in its quotes).
std::string explanation(const rcb_file* file, std::string_view arg);

}  // namespace rcbdump

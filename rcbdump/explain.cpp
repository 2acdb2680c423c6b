/*
 * Builds one line of text for each list of an RCB file, telling whether it covers a name.
 */
#include "rcbdump/explain.h"

#include "common/rcl_name.h"

namespace rcbdump {

std::string explanation(const rcb_file* file, std::string_view arg) {
  const std::string name = velt::rcl_name_of(arg);
  std::string text;
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    const rcb_list list = static_cast<rcb_list>(i);
    text += rcb_list_keyword(list);
    // Asked first: a list on for all names needs no lookup.
    if (rcb_all(file, list))
      text += ": on: all\n";
    else if (rcb_enabled(file, list, name.data(), name.size()))
      text += ": on: in the list\n";
    else
      text += ": not on\n";
  }
  return text;
}

}  // namespace rcbdump

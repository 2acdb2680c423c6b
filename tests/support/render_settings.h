// Renders settings as one line of text, so that a test compares them at a glance.
#pragma once

#include <string>

#include "rcb_format.h"
#include "rcl/settings.h"

namespace testsupport {

/// "precondition=all debug=[a,b] threshold=5 ..." naming only what differs from the
/// starting values of a run (flag 0 and no names; -1, -1, -1, collect 1, sysval 0).
inline std::string render_settings(const rcl::settings& s) {
  std::string text;
  auto item = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    const rcl::name_list& list = s.lists[i];
    if (list.all) item(std::string(RCB_LIST_KEYWORDS[i]) + "=all" + (list.count ? "+names!" : ""));
    if (list.count) {
      std::string names;
      bool first = true;
      for (std::string_view name : rcl::names_of(list)) {
        names += (first ? "" : ",") + std::string(name);
        first = false;
      }
      if (rcl::names_of(list).size() != static_cast<size_t>(list.count)) names += "(count!)";
      item(std::string(RCB_LIST_KEYWORDS[i]) + "=[" + names + "]");
    }
  }
  if (s.threshold != -1) item("threshold=" + std::to_string(s.threshold));
  if (s.handles != -1) item("handles=" + std::to_string(s.handles));
  if (s.cache != -1) item("cache=" + std::to_string(s.cache));
  if (s.collect != 1) item("collect=" + std::to_string(s.collect));
  if (s.sysval != 0) item("sysval=" + std::to_string(s.sysval));
  return text;
}

}  // namespace testsupport

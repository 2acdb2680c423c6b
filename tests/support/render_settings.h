// Renders settings as one line of text, so that a test compares them at a glance.
#pragma once

#include <string>

#include "settings.h"

namespace testsupport {

/// "pre=all db=[a,b] threshold=5 ..." naming only what differs from the
/// starting values of a run (flag 0 and no names; -1, -1, -1, collect 1, sysval 0).
inline std::string render_settings(const veltc::settings& s) {
  // ORDER: rcb::rcb_list
  static const char* const stems[] = {"pre", "post", "inv",   "linv", "lvar",
                                      "db",  "chk",  "trace", "key"};
  std::string text;
  auto item = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  for (int i = 0; i < rcb::RCB_LIST_COUNT; i++) {
    const veltc::name_list& list = s.lists[i];
    if (list.all) item(std::string(stems[i]) + "=all" + (list.count ? "+names!" : ""));
    if (list.count) {
      std::string names;
      bool first = true;
      for (std::string_view name : veltc::names_of(list)) {
        names += (first ? "" : ",") + std::string(name);
        first = false;
      }
      if (veltc::names_of(list).size() != static_cast<size_t>(list.count)) names += "(count!)";
      item(std::string(stems[i]) + "=[" + names + "]");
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

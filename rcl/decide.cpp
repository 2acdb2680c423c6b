#include "rcl/decide.h"

#include <string_view>

namespace rcl {

void watch_set(name_watch& w, int list, int64_t line, int64_t column, const char* keyword,
               const char* value) {
  w.lists[list] = decision{false, false, line, column, keyword, value};
  w.all[list] = value[0] == 'a';
  w.given[list] = false;
}

void watch_given(name_watch& w, int list, int64_t line, int64_t column, const char* keyword,
                 const std::string& written) {
  // The first statement to give it since the list was set decided: a later
  // copy adds nothing, and an "all" list stands for it already.
  if (w.all[list] || w.given[list]) return;
  w.lists[list] = decision{false, false, line, column, keyword, written};
  w.given[list] = true;
}

compile_result decide_name(const std::string& text, const std::string& name, settings& s,
                           decision (&out)[RCB_LIST_COUNT], diagnostic_sink& sink,
                           error_mode mode) {
  name_watch w;
  w.name = name;
  compile_result result = compile_text(text, s, sink, mode, &w);
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    decision& d = w.lists[list];
    const name_list& compiled = s.lists[list];
    d.by_all = compiled.all != 0;
    d.enabled = d.by_all;
    for (std::string_view n : names_of(compiled))
      if (n == name) d.enabled = true;
    out[list] = d;
  }
  return result;
}

}  // namespace rcl

// Which statement decided whether a list enables a name, asked of one
// compilation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rcb_format.h"
#include "rcl/compile.h"
#include "rcl/diagnostic.h"
#include "rcl/settings.h"
#include "rcl/statement_listener.h"

namespace rcl {

/// The statement that decided whether one list enables a name.
struct decision {
  bool enabled = false;  // the compiled settings enable the name in the list
  bool by_all = false;   // because the list is all
  // The deciding statement's keyword: its line, from 1, every line feed
  // counted, as an editor shows it, and its byte in that line; line 0: no
  // statement set the list or gave it the name.
  int64_t line = 0;
  int64_t column = 0;
  const char* keyword = "";  // that statement's keyword (a static text)
  // What in it decided: "all", "none", the name as the list took it (a
  // literal string in its quotes), or "" for a list statement without a value.
  std::string value;
};

/// Compiles text into s as compile does and gives, for each list in
/// header order, whether the settings enable name (as a list holds it) and
/// the statement that decided it: the latest "all", "none" or value-less
/// statement of the list (a postcondition "all" also sets the precondition
/// list), unless a later statement gave the name first since then (a
/// postcondition statement gives its names to the precondition list too).
compile_result decide_name(const std::string& text, const std::string& name, settings& s,
                           decision (&out)[RCB_LIST_COUNT], diagnostic_sink& sink,
                           error_mode mode = STOP_AT_FIRST_ERROR);

}  // namespace rcl

namespace rcl {

/// What one compilation decided for every name at once, kept in a size
/// bounded by its statements: for each list, the statement that set it
/// last and, unless that made it all, the statements that gave it names
/// since then, each with the bytes its names span. A name's first statement
/// since the set decided it. Offsets are into the text.
struct kept_list {
  size_t set_at = SIZE_MAX;  // the last setting statement's keyword; SIZE_MAX: none
  const char* set_by = "";   // its keyword (a static text)
  bool all = false;          // the list is all since then
  struct giver {
    size_t at;            // its keyword
    size_t first;         // its first name
    size_t end;           // the byte behind its last
    const char* keyword;  // a static text
  };
  std::vector<giver> givers;  // in the order of the text
};

struct kept_decisions {
  kept_list lists[RCB_LIST_COUNT];  // ORDER: rcb_list
};

/// Hears a compilation as a statement_listener and keeps its decisions;
/// it needs each statement's names as a whole only.
class decision_keeper : public statement_listener {
 public:
  decision_keeper() { hears_names = false; }
  kept_decisions kept;

  void statement_begins(const token_place&) override {}
  void name_given(int, std::string_view, bool, const token_place&, const token_place&) override {}
  void list_set(int list, int32_t value, const token_place& keyword, const token_place&) override;
  void names_entered(int list, const token_place& keyword, const names_seen& names) override;

 private:
  void set(int list, size_t at, const char* keyword, bool all);
};

/// The decision for a name that a kept compilation made, in the form
/// decide_name gives (line 0; the deciding keyword's offset in keyword_at,
/// SIZE_MAX for none). at are the first bytes of the name's tokens in the
/// text, in order.
void decide_kept(const kept_decisions& k, const std::vector<size_t>& at,
                 decision (&out)[RCB_LIST_COUNT], size_t (&keyword_at)[RCB_LIST_COUNT]);

}  // namespace rcl

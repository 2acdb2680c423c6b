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
/// bounded by its text: for each list, the statement that set it last and,
/// unless that made it all, where each name it was given since then stands
/// (a name's first place since then decided it). Offsets are into the text.
struct kept_list {
  size_t set_at = SIZE_MAX;     // the last setting statement's keyword; SIZE_MAX: none
  const char* set_by = "";      // its keyword (a static text)
  bool all = false;             // the list is all since then
  std::vector<uint32_t> names;  // each name's first byte, in the order given
  // Where the statements that gave them begin: the names from first on
  // (to the next giver's first) came from the statement whose keyword is at.
  struct giver {
    size_t first;
    size_t at;
    const char* keyword;
  };
  std::vector<giver> givers;
};

struct kept_decisions {
  bool usable = false;              // the text's offsets fit the kept form, and it was heard whole
  kept_list lists[RCB_LIST_COUNT];  // ORDER: rcb_list
};

/// Hears a compilation as a statement_listener and keeps its decisions.
class decision_keeper : public statement_listener {
 public:
  explicit decision_keeper(size_t text_size) { kept.usable = text_size <= UINT32_MAX; }
  kept_decisions kept;

  void statement_begins(const token_place&) override {}
  void names_entered(int, const token_place&, const names_seen&) override {}
  void list_set(int list, int32_t value, const token_place& keyword, const token_place&) override;
  void name_given(int list, std::string_view name, bool quoted, const token_place& keyword,
                  const token_place& name_at) override;

 private:
  void set(int list, size_t at, const char* keyword, bool all);
  void given(int list, size_t at, const char* keyword, size_t name_at);
};

/// The decision for the name at which a kept compilation made, in the
/// form decide_name gives (line 0; the deciding keyword's offset in
/// keyword_at, SIZE_MAX for none). same_name(offset) says whether the name
/// given at that byte is the one asked about.
template <class same_name>
void decide_kept(const kept_decisions& k, same_name same, decision (&out)[RCB_LIST_COUNT],
                 size_t (&keyword_at)[RCB_LIST_COUNT]) {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    const kept_list& l = k.lists[list];
    decision d;
    keyword_at[list] = l.set_at;
    d.keyword = l.set_by;
    d.by_all = d.enabled = l.all;
    if (!l.all) {
      size_t g = 0;
      for (size_t i = 0; i < l.names.size(); i++) {
        if (!same(l.names[i])) continue;
        while (g + 1 < l.givers.size() && l.givers[g + 1].first <= i) g++;
        d.enabled = true;
        keyword_at[list] = l.givers[g].at;
        d.keyword = l.givers[g].keyword;
        break;
      }
    }
    out[list] = d;
  }
}

}  // namespace rcl

#include "rcl/decide.h"

#include <algorithm>
#include <string_view>

#include "rcl/statement_listener.h"

namespace rcl {

namespace {

// What the parser tells of the statements that set a list or give it one
// name, kept as the statement that decided the name for each list.
class name_watch : public statement_listener {
 public:
  explicit name_watch(const std::string& name) : name_(name) {}

  decision lists[RCB_LIST_COUNT];  // ORDER: rcb_list

  void statement_begins(const token_place&) override {}
  void names_entered(int, const token_place&, const names_seen&) override {}

  void list_set(int list, int32_t value, const token_place& keyword, const token_place&) override {
    const char* text = value == TOK_ALL ? "all" : value == TOK_NONE ? "none" : "";
    const statement_at at{keyword.line, keyword.column, LISTS[list].keyword};
    set(list, at, text);
    const int also = also_taking(list);
    if (also >= 0 && value == TOK_ALL) set(also, at, text);
  }

  void name_given(int list, std::string_view name, bool quoted, const token_place& keyword,
                  const token_place&) override {
    if (name != name_) return;
    const std::string written = quoted ? "\"" + name_ + "\"" : name_;
    const statement_at at{keyword.line, keyword.column, LISTS[list].keyword};
    given(list, at, written);
    const int also = also_taking(list);
    if (also >= 0) given(also, at, written);
  }

 private:
  // Where the statement's keyword stands, and which it is.
  struct statement_at {
    int64_t line;
    int64_t column;
    const char* keyword;
  };

  void set(int list, const statement_at& at, const char* value) {
    lists[list] = decision{false, false, at.line, at.column, at.keyword, value};
    all_[list] = value[0] == 'a';
    given_[list] = false;
  }

  // The first statement to give it since the list was set decided: a later
  // copy adds nothing, and an "all" list stands for it already.
  void given(int list, const statement_at& at, const std::string& written) {
    if (all_[list] || given_[list]) return;
    lists[list] = decision{false, false, at.line, at.column, at.keyword, written};
    given_[list] = true;
  }

  const std::string& name_;          // as a list holds it
  bool all_[RCB_LIST_COUNT] = {};    // the list is all since it was last set
  bool given_[RCB_LIST_COUNT] = {};  // the name is in the list since it was last set
};

}  // namespace

void decision_keeper::list_set(int list, int32_t value, const token_place& keyword,
                               const token_place&) {
  const bool all = value == TOK_ALL;
  set(list, keyword.start, LISTS[list].keyword, all);
  const int also = also_taking(list);
  if (also >= 0 && all) set(also, keyword.start, LISTS[list].keyword, all);
}

// An "all" list stands for every name: what it is given adds nothing.
void decision_keeper::names_entered(int list, const token_place& keyword, const names_seen& names) {
  if (names.given == 0) return;
  const kept_list::giver g{keyword.start, names.first.start, names.end, LISTS[list].keyword};
  if (!kept.lists[list].all) kept.lists[list].givers.push_back(g);
  const int also = also_taking(list);
  if (also >= 0 && !kept.lists[also].all) kept.lists[also].givers.push_back(g);
}

void decision_keeper::set(int list, size_t at, const char* keyword, bool all) {
  kept_list& l = kept.lists[list];
  l.set_at = at;
  l.set_by = keyword;
  l.all = all;
  l.givers.clear();
}

void decide_kept(const kept_decisions& k, const std::vector<size_t>& at,
                 decision (&out)[RCB_LIST_COUNT], size_t (&keyword_at)[RCB_LIST_COUNT]) {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    const kept_list& l = k.lists[list];
    decision d;
    keyword_at[list] = l.set_at;
    d.keyword = l.set_by;
    d.by_all = d.enabled = l.all;
    if (!l.all && !at.empty())
      for (const kept_list::giver& g : l.givers) {
        auto it = std::lower_bound(at.begin(), at.end(), g.first);
        if (it == at.end() || *it >= g.end) continue;
        d.enabled = true;
        keyword_at[list] = g.at;
        d.keyword = g.keyword;
        break;
      }
    out[list] = d;
  }
}

compile_result decide_name(const std::string& text, const std::string& name, settings& s,
                           decision (&out)[RCB_LIST_COUNT], diagnostic_sink& sink,
                           error_mode mode) {
  name_watch w(name);
  compile_options options;
  options.mode = mode;
  options.listener = &w;
  compile_result result = compile(text_input(text), s, sink, options);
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

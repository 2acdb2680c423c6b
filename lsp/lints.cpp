#include "lsp/lints.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "rcl/settings.h"
#include "rcl/tokens.h"

namespace lsp {

void lint_engine::list_set(int list, int32_t value, const rcl::token_place& keyword,
                           const rcl::token_place& value_at) {
  if (keyword.start >= error_at_) return;
  int64_t line = value_at.line;
  // A statement without a value after an error in it: the text as written
  // may have one behind the error ("debug $ none", "debug: $ a"), and the
  // lints read the text as written.
  if (value == rcl::TOK_END && error_at_ != SIZE_MAX) {
    rcl::token_walk w = places_.statement_at(keyword.start, keyword.line);
    if (!w.statements.empty()) {
      const rcl::statement& st = w.statements[0];
      if (st.value_first < st.value_end) {
        const rcl::token& v = w.tokens[st.value_first];
        // Names behind the error: none of them is before it, and the list
        // is not set.
        if (v.tok == rcl::TOK_NAME) return;
        if (v.tok == rcl::TOK_ALL || v.tok == rcl::TOK_NONE) {
          value = v.tok;
          line = v.line;
        }
      }
    }
  }
  if (value != rcl::TOK_ALL && value != rcl::TOK_NONE) {
    set_again(list, rcl::TOK_END, line);
    return;
  }
  const bool all = value == rcl::TOK_ALL;
  set_again(list, value, line);
  lists_[list].all = all;
  const int also = rcl::also_taking(list);
  if (also >= 0 && all) {
    set_again(also, value, line);
    lists_[also].all = true;
  }
}

void lint_engine::names_entered(int list, const rcl::token_place& keyword,
                                const rcl::names_seen& names) {
  list_state& state = lists_[list];
  if (keyword.start >= error_at_ || state.all) return;
  state.with_names.push_back(names_place{names.first.start, names.end, names.first.line});
  if (names.new_names != names.given) state.repeats = true;
}

// The list is set again: its names so far are checked and forgotten; with
// value "all" or "none", every statement that gave them is told they are
// thrown away.
void lint_engine::set_again(int list, int32_t value, int64_t line) {
  list_state& state = lists_[list];
  if (state.repeats) report_repeats(list);
  if (value == rcl::TOK_ALL || value == rcl::TOK_NONE) {
    const std::string message = std::string("These names are thrown away by \"") +
                                (value == rcl::TOK_ALL ? "all" : "none") + "\" in line " +
                                std::to_string(line) + ".";
    for (const names_place& p : state.with_names)
      lints_.push_back(warning("discarded-names", message, p.start, p.end));
  }
  state = list_state{};
}

// The names the list's own statements gave twice since it was last set,
// each after its first. Only a list that held a name it was given gets
// here: its statements' names are cut again from the text.
void lint_engine::report_repeats(int list) {
  const std::string& text = places_.text();
  std::unordered_map<std::string, int64_t> first_line;
  for (const names_place& p : lists_[list].with_names) {
    // The bytes from the first name to the last hold names and blanks only.
    const rcl::token_walk w = rcl::walk_tokens(text.substr(p.start, p.end - p.start));
    for (const rcl::token& t : w.tokens) {
      if (t.tok != rcl::TOK_NAME) continue;
      const int64_t line = p.line + t.line - 1;
      auto [at, first] = first_line.emplace(t.text, line);
      if (first) continue;
      lints_.push_back(warning("duplicate-name",
                               "\"" + t.text + "\" is given to the " + rcl::LISTS[list].keyword +
                                   " list already, in line " + std::to_string(at->second) + ".",
                               p.start + t.start, p.start + t.end));
    }
  }
}

std::vector<finding> lint_engine::finish() {
  for (int list = 0; list < RCB_LIST_COUNT; list++) set_again(list, rcl::TOK_END, 0);
  return std::move(lints_);
}

}  // namespace lsp

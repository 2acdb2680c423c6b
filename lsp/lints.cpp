#include "lsp/lints.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "rcl/settings.h"
#include "rcl/tokens.h"

namespace lsp {

void lint_engine::statement_begins(const rcl::token_place& at) {
  if (error_at_ != SIZE_MAX && at.start > error_at_) start_afresh();
  statement_ = at.start;
}

// Behind a statement with an error: the repeats so far are told, and every
// list is taken as not known.
void lint_engine::start_afresh() {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    if (!waits_ && !lists_[list].with_names.empty()) {
      waits_ = true;
      wait_ = lints_wait(error_at_, error_end_);
    }
    if (lists_[list].repeats) report_repeats(list);
    begin_list(list);
  }
  error_at_ = SIZE_MAX;
}

// The list holds nothing since here. The compiler's may hold names still,
// behind an error, or stand for all.
void lint_engine::begin_list(int list) {
  lists_[list] = list_state{};
  lists_[list].counts_hold = !compiled_[list].names && !compiled_[list].all;
}

void lint_engine::list_set(int list, int32_t value, const rcl::token_place& keyword,
                           const rcl::token_place& value_at) {
  // The compiler sets its list as told, whatever the lints make of it.
  const int taking = rcl::also_taking(list);
  compiled_[list] = compiled_list{false, value == rcl::TOK_ALL};
  if (taking >= 0 && value == rcl::TOK_ALL) compiled_[taking] = compiled_list{false, true};
  if (keyword.start >= error_at_) return;
  int64_t line = value_at.line;
  size_t at = value_at.start;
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
          at = v.start;
        }
      }
    }
  }
  if (value != rcl::TOK_ALL && value != rcl::TOK_NONE) {
    set_again(list, rcl::TOK_END, line, at);
    return;
  }
  const bool all = value == rcl::TOK_ALL;
  set_again(list, value, line, at);
  lists_[list].all = all;
  const int also = rcl::also_taking(list);
  if (also >= 0 && all) {
    set_again(also, value, line, at);
    lists_[also].all = true;
  }
}

void lint_engine::names_entered(int list, const rcl::token_place& keyword,
                                const rcl::names_seen& names) {
  if (names.new_names > 0) compiled_[list].names = true;
  const int also = rcl::also_taking(list);
  if (also >= 0 && names.given > 0 && !compiled_[also].all) {
    // In the compiler's list beside its own statements' names: a name of
    // its own statements may be no lint and yet not new to it.
    compiled_[also].names = true;
    lists_[also].counts_hold = false;
  }
  list_state& state = lists_[list];
  if (keyword.start >= error_at_ || state.all) return;
  state.with_names.push_back(names_place{names.first.start, names.end, names.first.line, statement_,
                                         names.given, names.new_names});
  if (names.new_names != names.given) state.repeats = true;
}

// The list is set again: its names so far are checked and forgotten; with
// value "all" or "none", every statement that gave them is told they are
// thrown away.
void lint_engine::set_again(int list, int32_t value, int64_t line, size_t at) {
  list_state& state = lists_[list];
  if (state.repeats) report_repeats(list);
  if (value == rcl::TOK_ALL || value == rcl::TOK_NONE) {
    const std::string message = std::string("These names are thrown away by \"") +
                                (value == rcl::TOK_ALL ? "all" : "none") + "\" in line " +
                                std::to_string(line) + ".";
    for (const names_place& p : state.with_names)
      if (keep(p.start, p.end)) {
        lints_.push_back(warning("discarded-names", message, p.start, p.end));
        lints_.back().list = list;
        lints_.back().made_at = statement_;
        lints_.back().quoted_at = at;
      }
  }
  begin_list(list);
}

// Once no more lints are made and the first left out is placed, a list's
// repeats from its statements past those walked (which found found) are
// only counted: where the compiler's counts hold, without a walk. A change
// of 1 MB whose names repeat half the time takes 0.57 of the time (4.3 ms
// against 7.7); bench/FIGURES.md#repeats-counted-past-the-bound.
bool lint_engine::counted_at_once(const list_state& state, size_t found) {
  if (!state.counts_hold || lints_.size() < most_ || left_out_ == 0) return false;
  size_t repeated = 0;
  for (const names_place& p : state.with_names)
    repeated += static_cast<size_t>(p.given - p.new_names);
  left_out_ += repeated - found;
  return true;
}

// The names the list's own statements gave twice since it was last set,
// each after its first. Only a list that held a name it was given gets
// here: its statements' names are cut again from the text.
void lint_engine::report_repeats(int list) {
  const std::string& text = places_.text();
  const list_state& state = lists_[list];
  if (counted_at_once(state, 0)) return;
  const std::vector<names_place>& with_names = state.with_names;
  // Each name's first line, in a table of open addressing: a name's text
  // stays in its statement's walk, kept until the end.
  struct seen_name {
    size_t hash = 0;
    const std::string* text = nullptr;  // none: a free slot
    int64_t line = 0;
    size_t at = 0;
  };
  size_t names = 0;
  for (const names_place& p : with_names) names += static_cast<size_t>(p.given);
  size_t slots = 16;
  while (slots < 2 * names) slots *= 2;
  std::vector<seen_name> seen(slots);
  std::vector<rcl::token_walk> walks;
  walks.reserve(with_names.size());
  const std::hash<std::string_view> hash_of;
  size_t found = 0;  // the repeats so far
  for (const names_place& p : with_names) {
    if (counted_at_once(state, found)) return;
    // From the first name, its names and the blanks between them.
    const rcl::token_walk& w = walks.emplace_back(rcl::walk_tokens(text, p.start, p.given));
    size_t count = w.tokens.size();  // the names, without the end's token
    while (count > 0 && w.tokens[count - 1].tok != rcl::TOK_NAME) count--;
    for (size_t i = 0; i < count; i++) {
      const rcl::token& t = w.tokens[i];
      if (t.tok != rcl::TOK_NAME) continue;
      const size_t hash = hash_of(t.text);
      size_t at = hash & (slots - 1);
      while (seen[at].text && (seen[at].hash != hash || *seen[at].text != t.text))
        at = (at + 1) & (slots - 1);
      if (!seen[at].text) {
        seen[at] = seen_name{hash, &t.text, p.line + t.line - 1, t.start};
        continue;
      }
      found++;
      if (!keep(t.start, t.end)) continue;
      finding f = warning("duplicate-name",
                          "\"" + t.text + "\" is given to the " + rcl::LISTS[list].keyword +
                              " list already, in line " + std::to_string(seen[at].line) + ".",
                          t.start, t.end);
      f.list = list;
      f.made_at = statement_;
      f.quoted_at = seen[at].at;
      // The name after it, also one the list did not take behind an error.
      size_t after = 0;
      if (i + 1 < count) {
        after = w.tokens[i + 1].start;
      } else {
        const rcl::token_walk next = rcl::walk_first(text, p.end);
        if (!next.tokens.empty() && next.tokens[0].tok == rcl::TOK_NAME)
          after = next.tokens[0].start;
      }
      add_removal(f, p.keyword, i, after ? i + 2 : i + 1, i > 0 ? w.tokens[i - 1].end : 0, after);
      lints_.push_back(std::move(f));
    }
  }
}

// Whether the lint at [start, end) is made: past the most asked for, it
// is only counted.
bool lint_engine::keep(size_t start, size_t end) {
  if (lints_.size() < most_) return true;
  if (left_out_++ == 0) {
    first_left_out_start_ = start;
    first_left_out_end_ = end;
  }
  return false;
}

void move_quoted_line(finding& f, int64_t lines) {
  // Both lints' messages end in "in line N.".
  const size_t number = f.message.rfind("in line ") + 8;
  const int64_t line = std::stoll(f.message.substr(number));
  f.message.replace(number, std::string::npos, std::to_string(line + lines) + ".");
}

finding lints_wait(size_t start, size_t end) {
  finding f;
  f.level = LEVEL_INFORMATION;
  f.code = "lints-wait";
  f.message =
      "Some lints wait for a fix: no duplicate-name or discarded-names warning looks across a "
      "statement with an error.";
  f.start = start;
  f.end = end;
  return f;
}

void add_removal(finding& f, size_t keyword, size_t index, size_t count, size_t before_end,
                 size_t after_start) {
  f.has_fix = true;
  f.fix_title = "Remove the repeated name";
  f.fix_text = "";
  if (index > 0) {
    f.fix_start = before_end;
    f.fix_end = f.end;
  } else if (count > 1) {
    f.fix_start = f.start;
    f.fix_end = after_start;
  } else {
    f.fix_start = keyword;
    f.fix_end = f.end;
  }
  f.offer_start = f.start;
  f.offer_end = f.end;
}

std::vector<finding> lint_engine::finish() {
  // The lints made from here on are made at the end.
  statement_ = SIZE_MAX;
  if (error_at_ != SIZE_MAX) start_afresh();
  for (int list = 0; list < RCB_LIST_COUNT; list++) set_again(list, rcl::TOK_END, 0, 0);
  if (waits_) lints_.push_back(std::move(wait_));
  return std::move(lints_);
}

}  // namespace lsp

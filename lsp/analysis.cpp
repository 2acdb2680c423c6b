#include "lsp/analysis.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "lsp/lints.h"
#include "rcl/compile.h"
#include "rcl/diagnostic.h"
#include "rcl/settings.h"

namespace lsp {

namespace {

// Keeps each statement's start, line, list and value as the compile reads it.
class statement_keeper : public rcl::statement_listener {
 public:
  statement_keeper() { hears_names = false; }
  std::vector<kept_statement> kept;

  void statement_begins(const rcl::token_place& at) override {
    kept.push_back(kept_statement{static_cast<uint32_t>(at.start), UINT32_MAX,
                                  static_cast<uint32_t>(at.line), -1});
  }
  void list_set(int list, int32_t value, const rcl::token_place&,
                const rcl::token_place& value_at) override {
    kept.back().list = static_cast<int8_t>(list);
    kept.back().effect = value == rcl::TOK_ALL ? MAKES_ALL : EMPTIES;
    if (value != rcl::TOK_END) kept.back().value = static_cast<uint32_t>(value_at.start);
  }
  void name_given(int, std::string_view, bool, const rcl::token_place&,
                  const rcl::token_place&) override {}
  void names_entered(int list, const rcl::token_place&, const rcl::names_seen& names) override {
    kept.back().list = static_cast<int8_t>(list);
    kept.back().value = static_cast<uint32_t>(names.first.start);
  }
};

// Hears one compile: each record placed as a finding; the statements go to
// the lint engine.
class compile_watch : public rcl::diagnostic_sink {
  token_places places_;  // before lints, which reads it

 public:
  compile_watch(const std::string& text, size_t end) : places_(text, end), lints(places_) {
    details = true;
  }

  std::vector<finding> findings;    // the diagnostics, in the order of the text
  std::vector<size_t> reported_in;  // for each, the statement being read (in statements.kept)
  size_t error_at = SIZE_MAX;       // the first error's token
  lint_engine lints;
  statement_keeper statements;

  void report(const rcl::diagnostic& d) override {
    finding f = finding_of(d, lints.statement(), places_);
    f.made_at = lints.statement();
    if (f.level == LEVEL_ERROR) {
      if (error_at == SIZE_MAX) {
        error_at = f.start;
      }
      lints.error(f.start, f.end);
    }
    findings.push_back(std::move(f));
    reported_in.push_back(statements.kept.empty() ? SIZE_MAX : statements.kept.size() - 1);
  }

  // Once the compile has ended: each diagnostic is of its statement's list,
  // which was known only once its value was read.
  void name_lists() {
    for (size_t i = 0; i < findings.size(); i++)
      if (reported_in[i] != SIZE_MAX) findings[i].list = statements.kept[reported_in[i]].list;
  }
};

// Tells each of several listeners of one compile what it reads.
class every_listener : public rcl::statement_listener {
  rcl::statement_listener* each_[3];
  size_t count_ = 0;

 public:
  every_listener(std::initializer_list<rcl::statement_listener*> each) {
    hears_names = false;
    for (rcl::statement_listener* l : each) {
      each_[count_++] = l;
      hears_names = hears_names || l->hears_names;
    }
  }
  void statement_begins(const rcl::token_place& at) override {
    for (size_t i = 0; i < count_; i++) each_[i]->statement_begins(at);
  }
  void list_set(int list, int32_t value, const rcl::token_place& keyword,
                const rcl::token_place& value_at) override {
    for (size_t i = 0; i < count_; i++) each_[i]->list_set(list, value, keyword, value_at);
  }
  void name_given(int list, std::string_view name, bool quoted, const rcl::token_place& keyword,
                  const rcl::token_place& name_at) override {
    for (size_t i = 0; i < count_; i++)
      if (each_[i]->hears_names) each_[i]->name_given(list, name, quoted, keyword, name_at);
  }
  void names_entered(int list, const rcl::token_place& keyword,
                     const rcl::names_seen& names) override {
    for (size_t i = 0; i < count_; i++) each_[i]->names_entered(list, keyword, names);
  }
};

// The lists whose state one fold of statements makes: a list alone, or the
// precondition list with the postcondition list, which gives it its names.
int group_of(int list) {
  const int also = rcl::also_taking(list);
  return also >= 0 ? also : list;
}

int group_of(const finding& f) { return f.list < 0 ? -1 : group_of(f.list); }

// Whether st leaves every list of group as at the text's start, so that
// what its statements did before it no longer counts: a statement of the
// one list that empties it or makes it all, or a postcondition "all",
// which makes the precondition list all too.
bool restarts(const kept_statement& st, int group) {
  if (st.list < 0 || group_of(st.list) != group || st.effect == GIVES_NAMES) return false;
  // A list that another gives its names to is set with it by that one's
  // "all" alone.
  for (int other = 0; other < RCB_LIST_COUNT; other++)
    if (other != group && rcl::also_taking(other) == group)
      return st.list == other && st.effect == MAKES_ALL;
  return true;
}

// The diagnostics in the order of the text.
bool diagnostic_before(const finding& x, const finding& y) { return x.start < y.start; }

// The lints in the order the engine makes them: at a statement, those of
// its lists; at the end, those of each list in turn.
bool lint_before(const finding& x, const finding& y) {
  if (x.made_at != y.made_at) return x.made_at < y.made_at;
  return x.made_at == SIZE_MAX && x.list < y.list;
}

// The findings of a and b, each in the order before says, in that order.
std::vector<finding> merged(std::vector<finding> a, std::vector<finding> b,
                            bool (*before)(const finding&, const finding&)) {
  std::vector<finding> both;
  both.reserve(a.size() + b.size());
  std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
             std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()),
             std::back_inserter(both), before);
  return both;
}

}  // namespace

analysis analyze(const std::string& text, size_t most_lints) {
  analysis a;
  a.text_end = std::min(text.find('\0'), text.size());
  compile_watch watch(text, a.text_end);
  watch.lints.make_at_most(most_lints);
  {
    // Only whether the statements compile is kept: the settings and their
    // lists' indexes go here.
    rcl::settings s;
    rcl::decision_keeper keeper;
    // An open document keeps the room behind its text (keep_spare): the
    // scan takes 16 bytes at a time. Another text with that capacity has
    // those bytes too; what they hold changes no token.
    every_listener every{&watch.lints, &keeper, &watch.statements};
    a.compiled = rcl::compile(rcl::text_input(text, true), s, watch,
                              {rcl::REPORT_EVERY_ERROR, &every}) == rcl::COMPILED;
    a.decisions = std::move(keeper.kept);
  }
  watch.name_lists();
  a.findings = std::move(watch.findings);
  a.compiler_findings = a.findings.size();
  for (finding& f : watch.lints.finish()) a.findings.push_back(std::move(f));
  a.error_at = watch.error_at;
  a.lints_left_out = watch.lints.left_out();
  a.first_left_out_start = watch.lints.first_left_out_start();
  a.first_left_out_end = watch.lints.first_left_out_end();
  a.statements = std::move(watch.statements.kept);
  return a;
}

text_edit edit_of(const std::string& text, size_t start, size_t end, size_t inserted) {
  const auto first = text.begin() + static_cast<ptrdiff_t>(start);
  const auto last = text.begin() + static_cast<ptrdiff_t>(end);
  return text_edit{start, end - start, inserted, std::count(first, last, '\n'),
                   std::find(first, last, '\0') != last};
}

bool analyze_edit(analysis& a, const std::string& text, const text_edit& edit, size_t most_lints) {
  if (!a.compiled || a.error_at != SIZE_MAX || a.lints_left_out > 0 || edit.removed_nul)
    return false;
  const size_t start = edit.start, old_end = edit.start + edit.removed;
  const auto typed = text.begin() + static_cast<ptrdiff_t>(start);
  const auto typed_end = typed + static_cast<ptrdiff_t>(edit.inserted);
  if (std::find(typed, typed_end, '\0') != typed_end) return false;
  // The lines behind the edit move by the line feeds it adds.
  const int64_t lines = std::count(typed, typed_end, '\n') - edit.removed_line_feeds;
  // The statement the edit is in: inside its value, behind its keyword and
  // colon, and before the next statement.
  std::vector<kept_statement>& statements = a.statements;
  auto in =
      std::upper_bound(statements.begin(), statements.end(), start,
                       [](size_t offset, const kept_statement& st) { return offset < st.start; });
  if (in == statements.begin()) return false;
  --in;
  const size_t next = in + 1 != statements.end() ? in[1].start : a.text_end;
  if (in->list < 0 || in->value == UINT32_MAX || start < in->value || old_end > next) return false;
  const int group = group_of(in->list);

  // What stands behind the edit moves with it; what stands at its start
  // or before it stays.
  auto moved = [&](size_t offset) {
    return offset <= start ? offset : offset + edit.inserted - edit.removed;
  };
  auto moved_line = [&](size_t offset, int64_t line) {
    return offset <= start ? line : line + lines;
  };
  // The edit ends at the text's end at the latest: that moves with it.
  const size_t text_end = a.text_end + edit.inserted - edit.removed;

  // The group's statements from the last before the edit that restarts
  // its lists (else the first) to the first behind it that does (else the
  // last): what comes before the window and behind it stays.
  const size_t at = static_cast<size_t>(in - statements.begin());
  size_t first = 0, last = statements.size() - 1;
  bool from_start = true, to_end = true;
  for (size_t i = at; i-- > 0;)
    if (restarts(statements[i], group)) {
      first = i;
      from_start = false;
      break;
    }
  for (size_t i = at + 1; i < statements.size(); i++)
    if (restarts(statements[i], group)) {
      last = i;
      to_end = false;
      break;
    }
  const size_t window_start = statements[first].start;
  const size_t window_end = to_end ? SIZE_MAX : statements[last].start;
  // Whether the window's compile makes f again: a diagnostic of a statement
  // in it; a lint made at one behind its first (what its first makes is of
  // the statements before it) or, to the end, at the end.
  auto made_again = [&](const finding& f, bool diagnostic) {
    if (group_of(f) != group || f.made_at > window_end) return false;
    if (diagnostic) return f.made_at >= window_start;
    return from_start || f.made_at > window_start;
  };

  // The window's statements of the group where they stand now, in runs of
  // neighbours.
  std::vector<rcl::statement_run> runs;
  std::vector<kept_statement> expected;
  auto in_window = [&](size_t i) {
    return i >= first && i <= last && statements[i].list >= 0 &&
           group_of(statements[i].list) == group;
  };
  for (size_t i = first; i <= last; i++) {
    if (!in_window(i)) continue;
    const size_t run_start = moved(statements[i].start);
    const int64_t line = moved_line(statements[i].start, statements[i].line);
    while (i + 1 <= last && in_window(i + 1)) expected.push_back(statements[i++]);
    expected.push_back(statements[i]);
    const size_t end = i + 1 < statements.size() ? moved(statements[i + 1].start) : text_end;
    runs.push_back(rcl::statement_run{run_start, end, line});
  }
  compile_watch watch(text, text_end);
  watch.lints.make_at_most(most_lints);
  rcl::decision_keeper keeper;
  bool held = false;
  {
    rcl::settings s;
    every_listener every{&watch.lints, &keeper, &watch.statements};
    if (rcl::compile_runs(rcl::text_input(text, true), runs, s, watch,
                          {rcl::STOP_AT_FIRST_ERROR, &every}, held) != rcl::COMPILED)
      return false;
  }
  if (!held || watch.error_at != SIZE_MAX) return false;
  // The same statements, of the same lists, where they stand now.
  const std::vector<kept_statement>& now = watch.statements.kept;
  if (now.size() != expected.size()) return false;
  for (size_t i = 0; i < now.size(); i++)
    if (now[i].start != moved(expected[i].start) || now[i].list != expected[i].list ||
        now[i].line != moved_line(expected[i].start, expected[i].line))
      return false;
  watch.name_lists();
  // Most are made as the lists are set again, the rest at the end.
  std::vector<finding> lints = watch.lints.finish();
  if (watch.lints.left_out() > 0) return false;

  // The other findings stay, moved.
  std::vector<finding> kept_diagnostics, kept_lints;
  for (size_t i = 0; i < a.findings.size(); i++) {
    finding& f = a.findings[i];
    if (made_again(f, i < a.compiler_findings)) continue;
    for (size_t* offset :
         {&f.start, &f.end, &f.fix_start, &f.fix_end, &f.offer_start, &f.offer_end})
      *offset = moved(*offset);
    if (f.made_at != SIZE_MAX) f.made_at = moved(f.made_at);
    if (f.quoted_at != SIZE_MAX) {
      if (f.quoted_at > start && lines != 0) move_quoted_line(f, lines);
      f.quoted_at = moved(f.quoted_at);
    }
    (i < a.compiler_findings ? kept_diagnostics : kept_lints).push_back(std::move(f));
  }
  if (kept_lints.size() + lints.size() > most_lints) return false;
  a.findings = merged(std::move(kept_diagnostics), std::move(watch.findings), diagnostic_before);
  a.compiler_findings = a.findings.size();
  for (finding& f : merged(std::move(kept_lints), std::move(lints), lint_before))
    a.findings.push_back(std::move(f));

  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    rcl::kept_list& kept = a.decisions.lists[list];
    // What decides comes from the window, unless the lists are set again
    // behind it.
    if (group_of(list) == group && to_end) {
      kept = std::move(keeper.kept.lists[list]);
      continue;
    }
    if (kept.set_at != SIZE_MAX) kept.set_at = moved(kept.set_at);
    for (rcl::kept_list::giver& g : kept.givers) {
      g.at = moved(g.at);
      g.first = moved(g.first);
      g.end = moved(g.end);
    }
  }
  for (size_t i = 0, j = 0; i < statements.size(); i++) {
    kept_statement& st = statements[i];
    if (in_window(i)) {
      st = now[j++];
      continue;
    }
    st.line = static_cast<uint32_t>(moved_line(st.start, st.line));
    st.start = static_cast<uint32_t>(moved(st.start));
    if (st.value != UINT32_MAX) st.value = static_cast<uint32_t>(moved(st.value));
  }
  a.text_end = text_end;
  a.walk = rcl::token_walk{};
  a.has_walk = false;
  return true;
}

void ensure_walk(analysis& a, const std::string& text) {
  if (a.has_walk) return;
  a.walk = rcl::walk_tokens(text);
  a.has_walk = true;
}

}  // namespace lsp

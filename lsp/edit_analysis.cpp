// The analysis of an edit: only the statements of the edited statement's
// list compiled again, from the last statement before the edit that
// restarts that list to the first behind it that does; the rest of what is
// kept moved by the edit.
#include <algorithm>
#include <utility>

#include "lsp/analysis.h"
#include "lsp/compile_watch.h"
#include "lsp/lints.h"
#include "rcl/compile.h"
#include "rcl/settings.h"

namespace lsp {

namespace {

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

// Where what stands behind an edit goes: its bytes and lines move by what
// the edit added; what stands at its start or before it stays.
struct edit_moves {
  size_t start = 0;
  size_t added = 0;
  size_t taken = 0;
  int64_t lines = 0;  // the line feeds added, less those taken

  size_t offset(size_t at) const { return at <= start ? at : at + added - taken; }
  int64_t line(size_t at, int64_t line) const { return at <= start ? line : line + lines; }
};

// A kept finding of a list the edit leaves alone, moved.
void move(finding& f, const edit_moves& m) {
  for (size_t* at : {&f.start, &f.end, &f.fix_start, &f.fix_end, &f.offer_start, &f.offer_end})
    *at = m.offset(*at);
  if (f.made_at != SIZE_MAX) f.made_at = m.offset(f.made_at);
  if (f.quoted_at == SIZE_MAX) return;
  if (f.quoted_at > m.start && m.lines != 0) move_quoted_line(f, m.lines);
  f.quoted_at = m.offset(f.quoted_at);
}

// A kept list's decisions, moved.
void move(rcl::kept_list& kept, const edit_moves& m) {
  if (kept.set_at != SIZE_MAX) kept.set_at = m.offset(kept.set_at);
  for (rcl::kept_list::giver& g : kept.givers) {
    g.at = m.offset(g.at);
    g.first = m.offset(g.first);
    g.end = m.offset(g.end);
  }
}

// The statements of the edited list's group that are compiled again: from
// the last before the edit that restarts its lists (else the first) to the
// first behind it that does (else the last). Offsets are the old text's.
struct edit_window {
  int group = -1;
  size_t first = 0;  // statement indexes, both in the window
  size_t last = 0;
  bool from_start = true;
  bool to_end = true;
  size_t start = 0;       // where the first stands
  size_t end = SIZE_MAX;  // where the last stands; SIZE_MAX: to the end

  // Whether the window's compile reads statements[i].
  bool reads(const std::vector<kept_statement>& statements, size_t i) const {
    return i >= first && i <= last && statements[i].list >= 0 &&
           group_of(statements[i].list) == group;
  }

  // Whether the window's compile makes f again: a diagnostic of a statement
  // in it; a lint made at one behind its first (what its first makes is of
  // the statements before it) or, to the end, at the end.
  bool makes_again(const finding& f, bool diagnostic) const {
    if (group_of(f) != group || f.made_at > end) return false;
    if (diagnostic) return f.made_at >= start;
    return from_start || f.made_at > start;
  }
};

// The window of the group around statements[at].
edit_window window_around(const std::vector<kept_statement>& statements, size_t at, int group) {
  edit_window w;
  w.group = group;
  w.last = statements.size() - 1;
  for (size_t i = at; i-- > 0;)
    if (restarts(statements[i], group)) {
      w.first = i;
      w.from_start = false;
      break;
    }
  for (size_t i = at + 1; i < statements.size(); i++)
    if (restarts(statements[i], group)) {
      w.last = i;
      w.to_end = false;
      break;
    }
  w.start = statements[w.first].start;
  if (!w.to_end) w.end = statements[w.last].start;
  return w;
}

// The window's statements where they stand after the edit, in runs of
// neighbours; each statement read goes to read, as it was.
std::vector<rcl::statement_run> runs_of(const std::vector<kept_statement>& statements,
                                        const edit_window& w, const edit_moves& m, size_t text_end,
                                        std::vector<kept_statement>& read) {
  std::vector<rcl::statement_run> runs;
  for (size_t i = w.first; i <= w.last; i++) {
    if (!w.reads(statements, i)) continue;
    const size_t start = m.offset(statements[i].start);
    const int64_t line = m.line(statements[i].start, statements[i].line);
    while (i + 1 <= w.last && w.reads(statements, i + 1)) read.push_back(statements[i++]);
    read.push_back(statements[i]);
    const size_t end = i + 1 < statements.size() ? m.offset(statements[i + 1].start) : text_end;
    runs.push_back(rcl::statement_run{start, end, line});
  }
  return runs;
}

}  // namespace

text_edit edit_of(const std::string& text, size_t start, size_t end, size_t inserted) {
  const auto first = text.begin() + static_cast<ptrdiff_t>(start);
  const auto last = text.begin() + static_cast<ptrdiff_t>(end);
  return text_edit{start, end - start, inserted, std::count(first, last, '\n'),
                   std::find(first, last, '\0') != last};
}

bool analyze_edit(analysis& a, const std::string& text, const text_edit& edit, size_t most_lints) {
  if (!a.compiled || a.error_at != SIZE_MAX || a.lints_left_out > 0 || edit.removed_nul)
    return false;
  const auto typed = text.begin() + static_cast<ptrdiff_t>(edit.start);
  const auto typed_end = typed + static_cast<ptrdiff_t>(edit.inserted);
  if (std::find(typed, typed_end, '\0') != typed_end) return false;
  const edit_moves m{edit.start, edit.inserted, edit.removed,
                     std::count(typed, typed_end, '\n') - edit.removed_line_feeds};
  // The statement the edit is in: inside its value, behind its keyword and
  // colon, and before the next statement.
  std::vector<kept_statement>& statements = a.statements;
  auto in =
      std::upper_bound(statements.begin(), statements.end(), edit.start,
                       [](size_t offset, const kept_statement& st) { return offset < st.start; });
  if (in == statements.begin()) return false;
  --in;
  const size_t next = in + 1 != statements.end() ? in[1].start : a.text_end;
  if (in->list < 0 || in->value == UINT32_MAX || edit.start < in->value ||
      edit.start + edit.removed > next)
    return false;
  const edit_window w =
      window_around(statements, static_cast<size_t>(in - statements.begin()), group_of(in->list));
  // The edit ends at the text's end at the latest: that moves with it.
  const size_t text_end = a.text_end + edit.inserted - edit.removed;

  std::vector<kept_statement> read;
  const std::vector<rcl::statement_run> runs = runs_of(statements, w, m, text_end, read);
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
  if (now.size() != read.size()) return false;
  for (size_t i = 0; i < now.size(); i++)
    if (now[i].start != m.offset(read[i].start) || now[i].list != read[i].list ||
        now[i].line != m.line(read[i].start, read[i].line))
      return false;
  watch.name_lists();
  // Most are made as the lists are set again, the rest at the end.
  std::vector<finding> lints = watch.lints.finish();
  if (watch.lints.left_out() > 0) return false;

  // The findings the window does not make again stay, moved.
  std::vector<finding> kept_diagnostics, kept_lints;
  for (size_t i = 0; i < a.findings.size(); i++) {
    finding& f = a.findings[i];
    const bool diagnostic = i < a.compiler_findings;
    if (w.makes_again(f, diagnostic)) continue;
    move(f, m);
    (diagnostic ? kept_diagnostics : kept_lints).push_back(std::move(f));
  }
  if (kept_lints.size() + lints.size() > most_lints) return false;
  a.findings = merged(std::move(kept_diagnostics), std::move(watch.findings), diagnostic_before);
  a.compiler_findings = a.findings.size();
  for (finding& f : merged(std::move(kept_lints), std::move(lints), lint_before))
    a.findings.push_back(std::move(f));
  // What decides comes from the window, unless the lists are set again
  // behind it.
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    if (group_of(list) == w.group && w.to_end)
      a.decisions.lists[list] = std::move(keeper.kept.lists[list]);
    else
      move(a.decisions.lists[list], m);
  }
  for (size_t i = 0, j = 0; i < statements.size(); i++) {
    kept_statement& st = statements[i];
    if (w.reads(statements, i)) {
      st = now[j++];
      continue;
    }
    st.line = static_cast<uint32_t>(m.line(st.start, st.line));
    st.start = static_cast<uint32_t>(m.offset(st.start));
    if (st.value != UINT32_MAX) st.value = static_cast<uint32_t>(m.offset(st.value));
  }
  a.text_end = text_end;
  a.walk = rcl::token_walk{};
  a.has_walk = false;
  return true;
}

}  // namespace lsp

// The findings of a text found on its token walk: every diagnostic placed
// by the line and column of its record among all the tokens, and the lints
// from the walk's statements. This is how the server found them before its
// lint engine heard the compile, and it stays the reference the engine is
// compared against.
#include "walk_lints.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "lsp/lints.h"
#include "rcl/compile.h"
#include "rcl/diagnostic.h"
#include "rcl/settings.h"
#include "rcl/tokens.h"

namespace lsp_test {

using lsp::analysis;
using lsp::finding;
using lsp::LEVEL_ERROR;
using lsp::LEVEL_WARNING;

namespace {

// Keeps every record of a compilation, with the details a quick fix needs.
class collecting_sink : public rcl::diagnostic_sink {
 public:
  collecting_sink() { details = true; }
  std::vector<rcl::diagnostic> records;
  void report(const rcl::diagnostic& d) override { records.push_back(d); }
};

// The bytes of the token veltc names by line and column: a token, a token
// the scanner refused, or the end of the text.
void place(const rcl::token_walk& walk, int64_t line, int64_t column, size_t& start, size_t& end) {
  // Both are in the order of the text, which is the order of (line, column).
  auto before = [](const auto& x, std::pair<int64_t, int64_t> at) {
    return std::make_pair(x.line, x.column) < at;
  };
  const std::pair<int64_t, int64_t> at{line, column};
  auto t = std::lower_bound(walk.tokens.begin(), walk.tokens.end(), at, before);
  if (t != walk.tokens.end() && t->line == line && t->column == column) {
    start = t->start;
    end = t->end;
    return;
  }
  auto e = std::lower_bound(walk.lexical_errors.begin(), walk.lexical_errors.end(), at, before);
  if (e != walk.lexical_errors.end() && e->line == line && e->column == column) {
    start = e->start;
    end = e->end;
    return;
  }
  start = end = walk.tokens.back().start;
}

// The statement the byte at offset belongs to: the last one whose keyword
// begins before it.
const rcl::statement* statement_at(const rcl::token_walk& walk, size_t offset) {
  auto after = std::partition_point(
      walk.statements.begin(), walk.statements.end(),
      [&walk, offset](const rcl::statement& st) { return walk.tokens[st.keyword].start < offset; });
  return after == walk.statements.begin() ? nullptr : &*(after - 1);
}

const rcl::token* token_starting(const rcl::token_walk& walk, size_t start) {
  auto t = std::partition_point(walk.tokens.begin(), walk.tokens.end(),
                                [start](const rcl::token& x) { return x.start < start; });
  return t != walk.tokens.end() && t->start == start ? &*t : nullptr;
}

void add_fixes(const rcl::token_walk& walk, finding& f, const rcl::diagnostic& d) {
  if (d.code == rcl::COLON_EXPECTED) {
    // The statement before the token it is reported at, which may begin a
    // statement of its own.
    if (const rcl::statement* st = statement_at(walk, f.start)) {
      const rcl::token& keyword = walk.tokens[st->keyword];
      f.has_fix = true;
      f.fix_title = "Insert \":\" after \"" + keyword.text + "\"";
      f.fix_start = f.fix_end = keyword.end;
      f.fix_text = ":";
      f.offer_start = std::min(keyword.start, f.start);
      f.offer_end = std::max(keyword.end, f.end);
    }
    return;
  }
  if (!d.suggestion) return;
  size_t start = f.start, end = f.end;
  // The misspelt keyword may be the name a list took before a colon.
  if (!d.before.text.empty()) place(walk, d.before.line, d.before.column, start, end);
  const rcl::token* t = token_starting(walk, start);
  if (!t) return;
  f.has_fix = true;
  f.fix_title = "Change \"" + t->text + "\" to \"" + d.suggestion + "\"";
  f.fix_start = start;
  f.fix_end = end;
  f.fix_text = d.suggestion;
  f.offer_start = std::min(start, f.start);
  f.offer_end = std::max(end, f.end);
}

// Every error of the text, as the core steps over each, and its warnings,
// placed on the walk's tokens.
void collect_findings(const std::vector<rcl::diagnostic>& records, analysis& a) {
  for (const rcl::diagnostic& d : records) {
    finding f;
    f.level = d.level == rcl::SEVERITY_WARNING ? LEVEL_WARNING : LEVEL_ERROR;
    f.message = d.editor_text;
    f.code = rcl::code_name(d.code);
    place(a.walk, d.editor_line, d.column, f.start, f.end);
    add_fixes(a.walk, f, d);
    if (f.level == LEVEL_ERROR && a.error_at == SIZE_MAX) a.error_at = f.start;
    a.findings.push_back(std::move(f));
  }
}

// The lints: what the statements say that the compiler takes without a word.
// The keyword of the statement that token index belongs to.
std::string keyword_of_statement(const rcl::token_walk& walk, size_t index) {
  auto after =
      std::partition_point(walk.statements.begin(), walk.statements.end(),
                           [index](const rcl::statement& st) { return st.keyword < index; });
  return walk.tokens[(after - 1)->keyword].text;
}

// The fix that removes the name token index, the repeat of a name in its
// statement's value.
void add_removal(const rcl::token_walk& walk, size_t index, finding& f) {
  auto after =
      std::partition_point(walk.statements.begin(), walk.statements.end(),
                           [index](const rcl::statement& st) { return st.keyword < index; });
  const rcl::statement& st = *(after - 1);
  const size_t i = index - st.value_first;
  // The name after it, unless a refused token stands between.
  bool name_after = index + 1 < walk.tokens.size() && walk.tokens[index + 1].tok == rcl::TOK_NAME;
  if (name_after) {
    auto e = std::partition_point(
        walk.lexical_errors.begin(), walk.lexical_errors.end(),
        [&walk, index](const auto& x) { return x.start < walk.tokens[index].end; });
    name_after = e == walk.lexical_errors.end() || e->start >= walk.tokens[index + 1].start;
  }
  lsp::add_removal(f, walk.tokens[st.keyword].start, i, name_after ? i + 2 : i + 1,
                   i > 0 ? walk.tokens[index - 1].end : 0,
                   name_after ? walk.tokens[index + 1].start : 0);
}

struct list_state {
  // (hash of the name, its token) for each name the list's own statements
  // gave since it was last set: sorted once, which is kinder to the cache
  // than a hash table of a large list.
  std::vector<std::pair<size_t, size_t>> given;
  std::vector<size_t> with_names;  // statements whose names are in the list
  bool all = false;
};

// The names given twice since the list was last set, each after its first.
void report_duplicates(const analysis& a, list_state& state, std::vector<finding>& out) {
  const rcl::token_walk& walk = a.walk;
  std::vector<std::pair<size_t, size_t>>& given = state.given;
  std::sort(given.begin(), given.end());
  std::vector<finding> found;
  for (size_t run = 0; run < given.size();) {
    size_t end = run;
    while (end < given.size() && given[end].first == given[run].first) end++;
    // Within a run of one hash, in the order of the text: each name against
    // the earlier ones.
    for (size_t i = run + 1; i < end; i++) {
      const rcl::token& t = walk.tokens[given[i].second];
      for (size_t j = run; j < i; j++) {
        const rcl::token& first = walk.tokens[given[j].second];
        if (first.text != t.text) continue;
        bool first_of_its_text = true;
        for (size_t k = run; k < j && first_of_its_text; k++)
          first_of_its_text = walk.tokens[given[k].second].text != t.text;
        if (!first_of_its_text) continue;
        finding f;
        f.level = LEVEL_WARNING;
        f.code = "duplicate-name";
        f.message = "\"" + t.text + "\" is given to the " +
                    keyword_of_statement(walk, given[i].second) + " list already, in line " +
                    std::to_string(first.line) + ".";
        f.start = t.start;
        f.end = t.end;
        add_removal(walk, given[i].second, f);
        found.push_back(std::move(f));
        break;
      }
    }
    run = end;
  }
  std::sort(found.begin(), found.end(),
            [](const finding& x, const finding& y) { return x.start < y.start; });
  for (finding& f : found) out.push_back(std::move(f));
}

// Sets the list again: its names so far are checked and forgotten; with
// by, every statement that gave them is told they are thrown away.
void set_again(const analysis& a, list_state& state, const size_t* by, std::vector<finding>& out) {
  report_duplicates(a, state, out);
  const rcl::token_walk& walk = a.walk;
  if (by) {
    const rcl::token& setter = walk.tokens[walk.statements[*by].value_first];
    for (size_t index : state.with_names) {
      const rcl::statement& st = walk.statements[index];
      finding f;
      f.level = LEVEL_WARNING;
      f.code = "discarded-names";
      f.message = "These names are thrown away by \"" + setter.text + "\" in line " +
                  std::to_string(setter.line) + ".";
      f.start = walk.tokens[st.value_first].start;
      f.end = walk.tokens[st.value_end - 1].end;
      out.push_back(std::move(f));
    }
  }
  state = list_state{};
}

// One statement's lints, up to error_at.
void lint_statement(const analysis& a, size_t index, size_t error_at, list_state* lists,
                    std::vector<finding>& lints, const std::hash<std::string_view>& hash, int pre,
                    int post) {
  const rcl::token_walk& walk = a.walk;
  const rcl::statement& st = walk.statements[index];
  const int list = rcl::list_of(walk.tokens[st.keyword].tok);
  if (walk.tokens[st.keyword].start >= error_at) return;
  if (list < 0) return;
  const int32_t value =
      st.value_first < st.value_end ? walk.tokens[st.value_first].tok : rcl::TOK_END;
  if (value == rcl::TOK_ALL || value == rcl::TOK_NONE) {
    set_again(a, lists[list], &index, lints);
    lists[list].all = value == rcl::TOK_ALL;
    if (list == post && value == rcl::TOK_ALL) {
      set_again(a, lists[pre], &index, lints);
      lists[pre].all = true;
    }
    return;
  }
  if (value != rcl::TOK_NAME) {
    set_again(a, lists[list], nullptr, lints);
    return;
  }
  list_state& state = lists[list];
  if (state.all) return;
  // Its names before the error, if any.
  if (walk.tokens[st.value_first].start >= error_at) return;
  state.with_names.push_back(index);
  for (size_t i = st.value_first; i < st.value_end && walk.tokens[i].start < error_at; i++)
    state.given.emplace_back(hash(walk.tokens[i].text), i);
}

void lint(analysis& a) {
  const rcl::token_walk& walk = a.walk;
  std::vector<finding> lints;
  list_state lists[RCB_LIST_COUNT];
  const int pre = RCB_PRECONDITION, post = RCB_POSTCONDITION;
  const std::hash<std::string_view> hash;
  std::vector<const finding*> errors;  // in the order of the text
  for (const finding& f : a.findings)
    if (f.level == LEVEL_ERROR) errors.push_back(&f);
  std::stable_sort(errors.begin(), errors.end(),
                   [](const finding* x, const finding* y) { return x->start < y->start; });
  bool waits = false;
  finding wait;
  for (size_t index = 0; index < walk.statements.size(); index++) {
    const rcl::statement& st = walk.statements[index];
    const size_t start = walk.tokens[st.keyword].start;
    const size_t next = index + 1 < walk.statements.size()
                            ? walk.tokens[walk.statements[index + 1].keyword].start
                            : SIZE_MAX;
    // An error in the statement: linted up to it, and every list starts
    // afresh behind it.
    auto e = std::partition_point(errors.begin(), errors.end(),
                                  [start](const finding* x) { return x->start < start; });
    const finding* error = e != errors.end() && (*e)->start < next ? *e : nullptr;
    lint_statement(a, index, error ? error->start : SIZE_MAX, lists, lints, hash, pre, post);
    if (!error) continue;
    for (list_state& state : lists) {
      if (!waits && !state.with_names.empty()) {
        waits = true;
        wait = lsp::lints_wait(error->start, error->end);
      }
      set_again(a, state, nullptr, lints);
    }
  }
  for (list_state& state : lists) set_again(a, state, nullptr, lints);
  if (waits) lints.push_back(std::move(wait));
  for (finding& f : lints) a.findings.push_back(std::move(f));
}

}  // namespace

analysis analyze_on_walk(const std::string& text) {
  analysis a;
  collecting_sink sink;
  rcl::settings s;
  a.compiled =
      rcl::compile(rcl::text_input(text), s, sink, {rcl::REPORT_EVERY_ERROR}) == rcl::COMPILED;
  lsp::ensure_walk(a, text);
  collect_findings(sink.records, a);
  lint(a);
  return a;
}

}  // namespace lsp_test

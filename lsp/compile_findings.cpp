#include "lsp/compile_findings.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "rcl/compile.h"
#include "rcl/statement_listener.h"
#include "rcl/tokens.h"

namespace lsp {

namespace {

// Where the tokens the core names are: each is cut where
// it begins, as the walk over the whole text would have cut it.
class token_places {
 public:
  explicit token_places(const std::string& text)
      : text_(text), end_(std::min(text.find('\0'), text.size())) {}

  // The bytes of the token that the core names at offset at: a token, a
  // token the scanner refused, or the end of the text. Only that token is
  // cut: a line of many refused tokens is cut once, not once a record.
  void place(int64_t offset, size_t& start, size_t& end) {
    start = end = end_;
    if (offset < 0 || static_cast<size_t>(offset) >= end_) return;
    const size_t at = static_cast<size_t>(offset);
    rcl::token_walk w = rcl::walk_first(text_, at);
    if (!w.lexical_errors.empty() && w.lexical_errors[0].start == at) {
      start = at;
      end = w.lexical_errors[0].end;
    } else if (!w.tokens.empty() && w.tokens[0].start == at) {
      start = at;
      end = w.tokens[0].end;
    }
  }

  // The token that begins at offset, unless none does or the scanner
  // refuses the one there.
  bool token_at(size_t offset, rcl::token& t) {
    if (offset > end_) return false;
    rcl::token_walk w = rcl::walk_first(text_, offset);
    if (w.tokens.empty() || w.tokens[0].start != offset) return false;
    t = std::move(w.tokens[0]);
    return true;
  }

  // The first statement at offset, cut as the walk cuts it, with its lines
  // counted from line: its keyword, colon and the first token of its value.
  rcl::token_walk statement_at(size_t offset, int64_t line) {
    rcl::token_walk w = rcl::walk_tokens(text_, offset, 3);
    for (rcl::token& t : w.tokens) t.line += line - 1;
    return w;
  }

 private:
  const std::string& text_;
  const size_t end_;  // the first NUL byte, or the text's size
};

// The list's statements since it was last set, for the lints.
struct list_lint {
  std::vector<std::pair<size_t, size_t>> with_names;  // the bytes of each statement's names
  bool all = false;
};

// The diagnostics as the core reports them, placed, and the lints of the list
// statements before the first error. The lints are those the walk finds as
// long as no list was given a name it held (first_repeat): only the walk
// tells which names those were and whether a postcondition's copy put them
// there.
class compile_watch : public rcl::diagnostic_sink, public rcl::statement_listener {
 public:
  compile_watch(const std::string& text, std::vector<rcl::diagnostic>& records)
      : places_(text), records_(records) {
    details = true;
  }

  std::vector<finding> findings;  // the diagnostics, in the order of the text
  std::vector<finding> lints;
  size_t error_at = SIZE_MAX;  // the first error's token
  // Where the first statement that gave its list a name the list held
  // begins; SIZE_MAX: none did before the first error.
  size_t first_repeat = SIZE_MAX;

  void report(const rcl::diagnostic& d) override {
    records_.push_back(d);
    finding f;
    f.level = d.level == rcl::SEVERITY_WARNING ? LEVEL_WARNING : LEVEL_ERROR;
    f.message = d.editor_text;
    f.code = rcl::code_name(d.code);
    places_.place(d.start, f.start, f.end);
    add_fix(f, d);
    if (f.level == LEVEL_ERROR && error_at == SIZE_MAX) error_at = f.start;
    findings.push_back(std::move(f));
  }

  void statement_begins(const rcl::token_place& at) override {
    end_statement();
    statement_ = at.start;
  }

  void list_set(int list, int32_t value, const rcl::token_place& keyword,
                const rcl::token_place& value_at) override {
    seen_ = list_statement_seen{};
    seen_.keyword_start = keyword.start;
    seen_.keyword_line = keyword.line;
    seen_.list = list;
    seen_.value = value;
    seen_.value_line = value_at.line;
    held_[list].clear();
    const int also = rcl::also_taking(list);
    if (also >= 0 && value == rcl::TOK_ALL) held_[also].clear();
    in_statement_ = true;
  }

  void name_given(int list, std::string_view name, bool, const rcl::token_place& keyword,
                  const rcl::token_place& name_at) override {
    if (!in_statement_ || seen_.keyword_start != keyword.start) {
      end_statement();
      seen_ = list_statement_seen{};
      seen_.keyword_start = keyword.start;
      seen_.keyword_line = keyword.line;
      seen_.list = list;
      seen_.value = rcl::TOK_NAME;
      seen_.value_start = name_at.start;
      seen_.value_line = name_at.line;
      in_statement_ = true;
    }
    seen_.value_end = name_at.end;
    seen_.names++;
    if (held_[list].emplace(name).second) seen_.new_names++;
    const int also = rcl::also_taking(list);
    if (also >= 0) held_[also].emplace(name);
  }

  // The statement told last is over.
  void end_statement() {
    if (!in_statement_) return;
    in_statement_ = false;
    list_statement(seen_);
  }

 private:
  // One list statement as the parser read it.
  struct list_statement_seen {
    size_t keyword_start = 0;
    int64_t keyword_line = 0;
    int list = 0;
    int32_t value = 0;  // TOK_ALL, TOK_NONE, TOK_NAME (names), or TOK_END: no value
    size_t value_start = 0;
    size_t value_end = 0;
    int64_t value_line = 0;
    int32_t names = 0;
    int32_t new_names = 0;  // of them, those the list did not hold already
  };

  void list_statement(const list_statement_seen& seen) {
    if (seen.keyword_start >= error_at) return;
    int32_t value = seen.value;
    int64_t value_line = seen.value_line;
    // A statement before the first error told after it: the error is in
    // it, and the walk reads on behind the error, where it may find a value
    // the parser did not.
    if (error_at != SIZE_MAX && value == rcl::TOK_END)
      find_value_behind_error(seen, value, value_line);
    list_lint& state = lists_[seen.list];
    if (value == rcl::TOK_ALL || value == rcl::TOK_NONE) {
      const bool all = value == rcl::TOK_ALL;
      set_again(state, value, value_line);
      state.all = all;
      if (seen.list == RCB_POSTCONDITION && all) {
        set_again(lists_[RCB_PRECONDITION], value, value_line);
        lists_[RCB_PRECONDITION].all = true;
      }
      return;
    }
    if (value != rcl::TOK_NAME) {
      state = list_lint{};
      return;
    }
    if (state.all) return;
    if (seen.new_names != seen.names && first_repeat == SIZE_MAX) first_repeat = seen.value_start;
    state.with_names.emplace_back(seen.value_start, seen.value_end);
  }

 private:
  void add_fix(finding& f, const rcl::diagnostic& d) {
    rcl::token t;
    if (d.code == rcl::COLON_EXPECTED) {
      // Reported while the statement's keyword is the last one read, also
      // where the token it is reported at begins a statement of its own.
      if (!places_.token_at(statement_, t)) return;
      f.has_fix = true;
      f.fix_title = "Insert \":\" after \"" + t.text + "\"";
      f.fix_start = f.fix_end = t.end;
      f.fix_text = ":";
      return;
    }
    if (!d.suggestion) return;
    size_t start = f.start, end = f.end;
    // The misspelt keyword may be the name a list took before a colon.
    if (!d.before.text.empty()) places_.place(d.before.start, start, end);
    if (!places_.token_at(start, t)) return;
    f.has_fix = true;
    f.fix_title = "Change \"" + t.text + "\" to \"" + d.suggestion + "\"";
    f.fix_start = start;
    f.fix_end = end;
    f.fix_text = d.suggestion;
  }

  // The value of the statement the walk finds, where the parser found none
  // for an error behind the keyword or colon.
  void find_value_behind_error(const list_statement_seen& seen, int32_t& value, int64_t& line) {
    rcl::token_walk w = places_.statement_at(seen.keyword_start, seen.keyword_line);
    if (w.statements.empty()) return;
    const rcl::statement& st = w.statements[0];
    if (st.value_first >= st.value_end) return;
    const rcl::token& v = w.tokens[st.value_first];
    if (v.tok != rcl::TOK_ALL && v.tok != rcl::TOK_NONE) return;
    value = v.tok;
    line = v.line;
  }

  // The list is set again by the value: the statements that gave it names
  // are told they are thrown away.
  void set_again(list_lint& state, int32_t value, int64_t line) {
    const std::string message = std::string("These names are thrown away by \"") +
                                (value == rcl::TOK_ALL ? "all" : "none") + "\" in line " +
                                std::to_string(line) + ".";
    for (const auto& [start, end] : state.with_names) {
      finding f;
      f.level = LEVEL_WARNING;
      f.code = "discarded-names";
      f.message = message;
      f.start = start;
      f.end = end;
      lints.push_back(std::move(f));
    }
    state = list_lint{};
  }

  token_places places_;
  std::vector<rcl::diagnostic>& records_;
  size_t statement_ = 0;  // where the statement being read begins
  list_lint lists_[RCB_LIST_COUNT];
  list_statement_seen seen_;
  bool in_statement_ = false;
  std::unordered_set<std::string> held_[RCB_LIST_COUNT];
};

}  // namespace

bool findings_from_compile(const std::string& text, analysis& a,
                           std::vector<rcl::diagnostic>& records) {
  compile_watch watch(text, records);
  rcl::compile_result result =
      rcl::compile(rcl::text_input(text), a.settings, watch, {rcl::REPORT_EVERY_ERROR, &watch});
  watch.end_statement();
  a.compiled = result == rcl::COMPILED;
  // A compile that stopped (a list that could take no more) read only part
  // of the statements.
  const bool read_all = result == rcl::COMPILED || result == rcl::NOT_COMPILED;
  if (!read_all || watch.first_repeat != SIZE_MAX) return false;
  a.findings = std::move(watch.findings);
  for (finding& f : watch.lints) a.findings.push_back(std::move(f));
  a.error_at = watch.error_at;
  return true;
}

}  // namespace lsp

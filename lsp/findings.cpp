/*
 * Turns the core's diagnostics into findings with byte ranges and quick fixes. finding_of copies
 * level, message and code, has the place resolved, and only then calls add_fix, which reads the
 * range just stored. Tokens are cut again from the text on demand, so offsets must refer to that
 * same text.
 */
#include "lsp/findings.h"

#include <algorithm>
#include <utility>

namespace lsp {

finding warning(const char* code, std::string message, size_t start, size_t end) {
  finding f;
  f.level = LEVEL_WARNING;
  f.code = code;
  f.message = std::move(message);
  f.start = start;
  f.end = end;
  return f;
}

// When there is no NUL, find gives npos, the largest size_t, so min picks the size. "ab\0c" gives
// 2.
token_places::token_places(const std::string& text)
    : text_(text), end_(std::min(text.find('\0'), text.size())) {}

void token_places::place(int64_t offset, size_t& start, size_t& end) const {
  // Stays an empty range at the end for a negative or too large offset, or when nothing begins
  // exactly there.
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

bool token_places::token_at(size_t offset, rcl::token& t) const {
  if (offset > end_) return false;
  rcl::token_walk w = rcl::walk_first(text_, offset);
  if (w.tokens.empty() || w.tokens[0].start != offset) return false;
  t = std::move(w.tokens[0]);
  return true;
}

rcl::token_walk token_places::statement_at(size_t offset, int64_t line) const {
  rcl::token_walk w = rcl::walk_tokens(text_, offset, 3);
  for (rcl::token& t : w.tokens) t.line += line - 1;
  return w;
}

namespace {

void add_fix(finding& f, const rcl::diagnostic& d, size_t statement, const token_places& places) {
  rcl::token t;
  if (d.code == rcl::COLON_EXPECTED) {
    // Reported while the statement's keyword is the last one read, also
    // where the token it is reported at begins a statement of its own.
    if (!places.token_at(statement, t)) return;
    f.has_fix = true;
    f.fix_title = "Insert \":\" after \"" + t.text + "\"";
    // An empty range makes the replacement an insertion: a keyword on bytes [10, 15) gets its
    // colon at 15.
    f.fix_start = f.fix_end = t.end;
    f.fix_text = ":";
    f.offer_start = std::min(t.start, f.start);
    f.offer_end = std::max(t.end, f.end);
    return;
  }
  if (!d.suggestion) return;
  size_t start = f.start, end = f.end;
  // The misspelt keyword may be the name a list took before a colon.
  if (!d.before.text.empty()) places.place(d.before.start, start, end);
  if (!places.token_at(start, t)) return;
  f.has_fix = true;
  f.fix_title = "Change \"" + t.text + "\" to \"" + d.suggestion + "\"";
  f.fix_start = start;
  f.fix_end = end;
  f.fix_text = d.suggestion;
  f.offer_start = std::min(start, f.start);
  f.offer_end = std::max(end, f.end);
}

}  // namespace

finding finding_of(const rcl::diagnostic& d, size_t statement, const token_places& places) {
  finding f;
  f.level = d.level == rcl::SEVERITY_WARNING ? LEVEL_WARNING : LEVEL_ERROR;
  f.message = d.editor_text;
  f.code = rcl::code_name(d.code);
  places.place(d.start, f.start, f.end);
  add_fix(f, d, statement, places);
  return f;
}

}  // namespace lsp

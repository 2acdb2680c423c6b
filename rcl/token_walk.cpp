#include "rcl/token_walk.h"

#include <algorithm>
#include <cstdint>

#include "rcl/keywords.h"
#include "rcl/scanner.h"

namespace rcl {

namespace {

// The scanner reports each refused token; the walk only steps over it.
class ignoring_sink : public rcl::diagnostic_sink {
 public:
  void report(const rcl::diagnostic&) override {}
};

// The statement's value, by the kind of its keyword.
size_t value_end(const std::vector<token>& tokens, size_t first, size_t end, int32_t keyword) {
  if (first >= end) return first;
  int32_t tok = tokens[first].tok;
  switch (statement_of(keyword)) {
    case LIST_STATEMENT: {
      if (tok == rcl::TOK_NONE || tok == rcl::TOK_ALL) return first + 1;
      size_t p = first;
      while (p < end && tokens[p].tok == rcl::TOK_NAME) p++;
      return p;
    }
    case NUMBER_STATEMENT:
      return tok == rcl::TOK_NUMBER ? first + 1 : first;
    case SWITCH_STATEMENT:
      return tok == rcl::TOK_ON || tok == rcl::TOK_OFF ? first + 1 : first;
    case NOT_A_STATEMENT:
      break;
  }
  return first;
}

void group_statements(token_walk& walk) {
  const std::vector<token>& tokens = walk.tokens;
  for (size_t i = 0; i < tokens.size(); i++) {
    if (!begins_statement(tokens[i].tok)) continue;
    statement st;
    st.keyword = i;
    st.end = i + 1;
    while (st.end < tokens.size() && !begins_statement(tokens[st.end].tok) &&
           tokens[st.end].tok != rcl::TOK_END)
      st.end++;
    st.colon = i + 1 < st.end && tokens[i + 1].tok == rcl::TOK_COLON;
    st.value_first = i + 1 + (st.colon ? 1 : 0);
    st.value_end = value_end(tokens, st.value_first, st.end, tokens[i].tok);
    walk.statements.push_back(st);
    i = st.end - 1;
  }
}

}  // namespace

token_walk walk_tokens(const std::string& text) { return walk_tokens(text, 0, SIZE_MAX); }

namespace {

// The walk from from up to its most_tokens-th token, or its first refused
// token when stop_at_refused says so.
token_walk walk_from(const std::string& text, size_t from, size_t most_tokens,
                     bool stop_at_refused) {
  token_walk walk;
  // A token and its separator take about ten bytes of a large text.
  if (most_tokens == SIZE_MAX) walk.tokens.reserve(text.size() / 10 + 1);
  ignoring_sink quiet;
  rcl::scanner sc;
  from = std::min(from, text.size());
  rcl::start_scanner(sc, text.c_str() + from, quiet);
  // The scanner counts from its first byte; the walk's offsets are the text's.
  const unsigned char* base = sc.inpptr - from;
  for (;;) {
    rcl::advance(sc);
    size_t start = from + static_cast<size_t>(sc.tok_start);
    size_t reached = static_cast<size_t>(sc.inpptr - base);
    if (sc.lexical_failed) {
      const int64_t line = sc.tok_editor_line, column = sc.tok_column;
      rcl::step_over_error(sc);
      walk.lexical_errors.push_back({line, column, start, static_cast<size_t>(sc.inpptr - base)});
      if (stop_at_refused) break;
      continue;
    }
    token t;
    t.tok = sc.tok;
    t.text.assign(sc.tok_string, static_cast<size_t>(sc.tok_length));
    t.quoted = sc.tok_quoted != 0;
    t.line = sc.tok_editor_line;
    t.column = sc.tok_column;
    t.start = start;
    t.end = sc.tok == rcl::TOK_END ? start : reached;
    walk.tokens.push_back(std::move(t));
    if (sc.tok == rcl::TOK_END || walk.tokens.size() >= most_tokens) break;
  }
  group_statements(walk);
  return walk;
}

}  // namespace

token_walk walk_tokens(const std::string& text, size_t from, size_t most_tokens) {
  return walk_from(text, from, most_tokens, false);
}

token_walk walk_first(const std::string& text, size_t from) {
  return walk_from(text, from, 1, true);
}

}  // namespace rcl

#include "rcl/parser.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "rcl/decide.h"
#include "rcl/list_observer.h"
#include "rcl/suggest.h"

namespace rcl {

namespace {

// After an error no further token is read.
void next(scanner& sc) {
  if (!sc.error) advance(sc);
}

// colon -> ":" | (nothing: warned and taken as if it stood there)
void parse_colon(scanner& sc, const char* keyword) {
  next(sc);
  if (sc.tok == TOK_COLON) {
    next(sc);
    return;
  }
  report(sc, SEVERITY_WARNING, COLON_EXPECTED,
         std::string("\":\" expected after \"") + keyword + "\" - inserted.");
}

// The name a list statement read last, kept only when the sink asks for
// details (a copy of every name costs time): a colon right behind it shows
// that it may have been meant as a statement keyword.
struct last_name {
  char text[RCB_MAX_NAME + 1];
  int32_t length = -1;  // -1: no name, or a literal string (never a misspelt keyword)
  int64_t line = 0;
  int64_t column = 0;
  int64_t start = 0;
  const char* list = nullptr;  // the keyword of the list it went to
};

void remember(last_name& last, const scanner& sc, const char* keyword) {
  static_assert(sizeof last.text <= sizeof sc.tok_string, "a name's text fits");
  last.length = sc.tok_quoted ? -1 : sc.tok_length;
  std::memcpy(last.text, sc.tok_string, sizeof last.text);
  last.line = sc.tok_editor_line;
  last.column = sc.tok_column;
  last.start = sc.tok_start;
  last.list = keyword;
}

void set_list(name_list& list, int32_t all) {
  list.all = all;
  clear_names(list);
}

// Where a list statement begins, for a name watch (decide.h).
struct statement_at {
  int64_t line;
  int64_t column;
  const char* keyword;
};

void watch_set(const scanner& sc, const statement_at& at, int list, const char* value) {
  if (sc.watch) watch_set(*sc.watch, list, at.line, at.column, at.keyword, value);
}

void watch_name(const scanner& sc, const statement_at& at, int list, bool also_pre) {
  name_watch& w = *sc.watch;
  if (static_cast<size_t>(sc.tok_length) != w.name.size() ||
      w.name.compare(0, w.name.size(), sc.tok_string, w.name.size()) != 0)
    return;
  const std::string written = sc.tok_quoted ? "\"" + w.name + "\"" : w.name;
  watch_given(w, list, at.line, at.column, at.keyword, written);
  if (also_pre) watch_given(w, RCB_PRECONDITION, at.line, at.column, at.keyword, written);
}

// The bytes of the current token in the text.
size_t token_start(const scanner& sc) { return static_cast<size_t>(sc.tok_start); }
size_t token_end(const scanner& sc) { return static_cast<size_t>(position(sc.input, sc.inpptr)); }

// A value token ("all", "none") or no value, as the observer is told of it.
void observe_set(const scanner& sc, list_statement_seen& seen, int32_t value) {
  seen.value = value;
  if (value == TOK_END) return;
  seen.value_start = token_start(sc);
  seen.value_end = token_end(sc);
  seen.value_line = sc.tok_editor_line;
}

// list_statement -> LIST_KEYWORD colon ("none" | "all" | NAME {NAME})
// A postcondition statement also offers its names to the precondition list,
// and its "all" sets that list to all as well.
void parse_list(scanner& sc, int index, settings& s, last_name* last) {
  const char* keyword = LISTS[index].keyword;
  name_list& list = s.lists[index];
  name_list* also_pre = index == RCB_POSTCONDITION ? &s.lists[RCB_PRECONDITION] : nullptr;
  const statement_at at{sc.tok_editor_line, sc.tok_column, keyword};
  list_statement_seen seen;
  if (sc.observer) {
    seen.keyword_start = token_start(sc);
    seen.keyword_line = sc.tok_editor_line;
    seen.list = index;
  }
  parse_colon(sc, keyword);
  switch (sc.tok) {
    case TOK_NONE:
      if (sc.observer) observe_set(sc, seen, TOK_NONE);
      set_list(list, 0);
      watch_set(sc, at, index, "none");
      next(sc);
      break;
    case TOK_ALL:
      if (sc.observer) observe_set(sc, seen, TOK_ALL);
      set_list(list, 1);
      watch_set(sc, at, index, "all");
      if (also_pre) {
        set_list(*also_pre, 1);
        watch_set(sc, at, RCB_PRECONDITION, "all");
      }
      next(sc);
      break;
    case TOK_NAME: {
      const int32_t count_before = list.count;
      if (sc.observer) {
        seen.value = TOK_NAME;
        seen.value_start = token_start(sc);
        seen.value_line = sc.tok_editor_line;
      }
      name_batch names;
      start_batch(names, list, also_pre);
      while (sc.tok == TOK_NAME && !sc.error) {
        if (last) remember(*last, sc, keyword);
        if (sc.watch) watch_name(sc, at, index, also_pre != nullptr);
        if (sc.observer) {
          seen.value_end = token_end(sc);
          seen.names++;
        }
        if (!offer(names, sc.tok_string, sc.tok_length)) {
          // The list could not take it: the run reports why, and cannot go on.
          sc.error = 1;
          sc.recover = false;
        }
        next(sc);
      }
      if (!finish_batch(names)) {
        sc.error = 1;
        sc.recover = false;
      }
      if (sc.observer) seen.new_names = list.count - count_before;
      break;
    }
    default:
      // Not a value: the list selects nothing, and the token begins the next statement.
      seen.value = TOK_END;
      set_list(list, 0);
      watch_set(sc, at, index, "");
      break;
  }
  if (sc.observer) sc.observer->list_statement(seen);
}

// numeric_statement -> NUMERIC_KEYWORD colon NUMBER
void parse_num(scanner& sc, const char* keyword, int32_t& setting) {
  parse_colon(sc, keyword);
  if (sc.tok != TOK_NUMBER) {
    report(sc, SEVERITY_ERROR, NUMBER_EXPECTED,
           std::string("Number expected after \"") + keyword + "\".");
    return;
  }
  // At most 15 digits, so the value fits 64 bits before the range check.
  int64_t value = 0;
  for (const char* d = sc.tok_string; *d; d++) value = value * 10 + (*d - '0');
  if (value > INT32_MAX) {
    report(sc, SEVERITY_ERROR, NUMBER_TOO_LARGE,
           std::string("Number too large after \"") + keyword + "\".");
    return;
  }
  setting = static_cast<int32_t>(value);
  next(sc);
}

// switch_statement -> ("collect" | "sys_val_chk") colon ("on" | "off")
void parse_switch(scanner& sc, const char* keyword, int32_t& setting) {
  parse_colon(sc, keyword);
  if (sc.tok == TOK_ON || sc.tok == TOK_OFF) {
    setting = sc.tok == TOK_ON ? 1 : 0;
    next(sc);
    return;
  }
  report(sc, SEVERITY_ERROR, ON_OFF_EXPECTED,
         std::string("\"on\" or \"off\" expected after \"") + keyword + "\".");
}

// statement -> list_statement | numeric_statement | switch_statement
void parse_statement(scanner& sc, settings& s, last_name* last) {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    if (sc.tok != LISTS[list].tok) continue;
    return parse_list(sc, list, s, last);
  }
  for (const scalar_row& row : SCALARS) {
    if (sc.tok != row.tok) continue;
    if (row.kind == SCALAR_NUMBER) return parse_num(sc, row.keyword, s.*row.member);
    return parse_switch(sc, row.keyword, s.*row.member);
  }
  // No statement begins here: reported by the caller.
}

// "Unexpected token" at the token where a statement should begin. For
// editors, a token without text is named by what it is, and the record
// suggests the statement keyword that the token, or the name before a colon,
// was probably meant to be.
void report_unexpected(scanner& sc, const last_name& last) {
  diagnostic d = diagnostic_at(sc, SEVERITY_ERROR, UNEXPECTED_TOKEN,
                               std::string("Unexpected token \"") + sc.tok_string + "\".");
  if (sc.tok_length == 0) {
    if (sc.tok == TOK_COLON)
      d.editor_text = "Unexpected token \":\".";
    else if (sc.tok == TOK_NAME)
      d.editor_text = "Unexpected token \"\"\"\".";    // an empty literal string
    else if (sc.tok != TOK_END && *sc.inpptr != '\0')  // where a lexical error stopped
      d.editor_text = std::string("Unexpected token \"") + static_cast<char>(*sc.inpptr) + "\".";
    else
      d.editor_text = "Unexpected end of file.";
  }
  if (sc.tok == TOK_NAME && !sc.tok_quoted) {
    d.suggestion = closest_keyword(sc.tok_string, static_cast<size_t>(sc.tok_length));
  } else if (sc.tok == TOK_COLON && last.length >= 0) {
    d.suggestion = closest_keyword(last.text, static_cast<size_t>(last.length));
    if (d.suggestion)
      d.before = name_before{last.text, last.line, last.column, last.list, last.start};
  }
  report(sc, d);
}

}  // namespace

// rcl_file -> {statement} END
void parse(scanner& sc, settings& s) {
  last_name last;
  last_name* keep = sc.sink->details ? &last : nullptr;
  sc.error = 0;
  while (sc.tok != TOK_END) {
    // Only a colon, which no statement begins with, looks back at the name before it.
    if (sc.tok != TOK_COLON) last.length = -1;
    sc.consumed = 0;
    if (sc.observer) sc.observer->statement_begins(token_start(sc));
    parse_statement(sc, s, keep);
    // A statement during which the scanner recognised no token is reported
    // at the token where it stands.
    if (!sc.consumed) report_unexpected(sc, last);
    if (!sc.error) continue;
    if (!sc.recover) return;
    skip_to_statement(sc);
  }
  if (sc.errors) sc.error = 1;
}

}  // namespace rcl

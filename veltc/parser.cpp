#include "parser.h"

#include <cstdint>
#include <cstring>

#include "suggest.h"

namespace veltc {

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
  report(sc.out, sc.gnu, WARNING, sc.tok_line, sc.tok_column,
         "\":\" expected after \"%s\" - inserted.", keyword);
}

// The name a list statement read last, kept for the editors' form only: a
// colon right behind it shows that it may have been meant as a statement
// keyword.
struct last_name {
  char text[RCB_MAX_NAME + 1];
  int32_t length = -1;  // -1: no name, or a literal string (never a misspelt keyword)
  int64_t line = 0;
  int64_t column = 0;
  const char* list = nullptr;  // the keyword of the list it went to
};

void remember(last_name& last, const scanner& sc, const char* keyword) {
  static_assert(sizeof last.text <= sizeof sc.tok_string, "a name's text fits");
  last.length = sc.tok_quoted ? -1 : sc.tok_length;
  std::memcpy(last.text, sc.tok_string, sizeof last.text);
  last.line = sc.tok_line;
  last.column = sc.tok_column;
  last.list = keyword;
}

void set_list(name_list& list, int32_t all) {
  list.all = all;
  clear_names(list);
}

// list_statement -> LIST_KEYWORD colon ("none" | "all" | NAME {NAME})
// A postcondition statement also offers its names to the precondition list,
// and its "all" sets that list to all as well.
void parse_list(scanner& sc, const char* keyword, name_list& list, name_list* also_pre,
                last_name* last) {
  parse_colon(sc, keyword);
  switch (sc.tok) {
    case TOK_NONE:
      set_list(list, 0);
      next(sc);
      break;
    case TOK_ALL:
      set_list(list, 1);
      if (also_pre) set_list(*also_pre, 1);
      next(sc);
      break;
    case TOK_NAME: {
      name_batch names;
      start_batch(names, list, also_pre);
      while (sc.tok == TOK_NAME && !sc.error) {
        if (last) remember(*last, sc, keyword);
        if (!offer(names, sc.tok_string, sc.tok_length))
          sc.error = 1;  // the list could not take it: the run reports why
        next(sc);
      }
      if (!finish_batch(names)) sc.error = 1;
      break;
    }
    default:
      // Not a value: the list selects nothing, and the token begins the next statement.
      set_list(list, 0);
      break;
  }
}

// numeric_statement -> NUMERIC_KEYWORD colon NUMBER
void parse_num(scanner& sc, const char* keyword, int32_t& setting) {
  parse_colon(sc, keyword);
  if (sc.tok != TOK_NUMBER) {
    report(sc.out, sc.gnu, STATEMENT_ERROR, sc.tok_line, sc.tok_column,
           "Number expected after \"%s\".", keyword);
    sc.error = 1;
    return;
  }
  // At most 15 digits, so the value fits 64 bits before the range check.
  int64_t value = 0;
  for (const char* d = sc.tok_string; *d; d++) value = value * 10 + (*d - '0');
  if (value > INT32_MAX) {
    report(sc.out, sc.gnu, STATEMENT_ERROR, sc.tok_line, sc.tok_column,
           "Number too large after \"%s\".", keyword);
    sc.error = 1;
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
  report(sc.out, sc.gnu, STATEMENT_ERROR, sc.tok_line, sc.tok_column,
         "\"on\" or \"off\" expected after \"%s\".", keyword);
  sc.error = 1;
}

// statement -> list_statement | numeric_statement | switch_statement
void parse_statement(scanner& sc, settings& s, last_name* last) {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    if (sc.tok != LISTS[list].tok) continue;
    name_list* also_pre = list == RCB_POSTCONDITION ? &s.lists[RCB_PRECONDITION] : nullptr;
    return parse_list(sc, LISTS[list].keyword, s.lists[list], also_pre, last);
  }
  for (const scalar_row& row : SCALARS) {
    if (sc.tok != row.tok) continue;
    if (row.kind == SCALAR_NUMBER) return parse_num(sc, row.keyword, s.*row.member);
    return parse_switch(sc, row.keyword, s.*row.member);
  }
  // No statement begins here: reported by the caller.
}

bool editors_form(const scanner& sc) { return sc.gnu && sc.gnu->err; }

// "Unexpected token" at the token where a statement should begin. The
// editors' form names a token without text by what it is, and adds a note
// where the token may be a misspelt statement keyword, or a colon shows that
// the name before it may have been one.
void report_unexpected(scanner& sc, const last_name& last) {
  const char* text = sc.tok_string;
  char symbol[2] = {};
  if (editors_form(sc) && sc.tok_length == 0) {
    if (sc.tok == TOK_COLON) {
      text = ":";
    } else if (sc.tok == TOK_NAME) {
      text = "\"\"";  // an empty literal string
    } else if (sc.tok != TOK_END && *sc.inpptr != '\0') {
      symbol[0] = static_cast<char>(*sc.inpptr);  // where a lexical error stopped
      text = symbol;
    } else {
      report(sc.out, sc.gnu, STATEMENT_ERROR, sc.tok_line, sc.tok_column,
             "Unexpected end of file.");
      return;
    }
  }
  report(sc.out, sc.gnu, STATEMENT_ERROR, sc.tok_line, sc.tok_column, "Unexpected token \"%s\".",
         text);
  if (!editors_form(sc)) return;
  if (sc.tok == TOK_NAME && !sc.tok_quoted) {
    if (const char* keyword = closest_keyword(sc.tok_string, static_cast<size_t>(sc.tok_length)))
      report_note(sc.gnu, sc.tok_line, sc.tok_column, "did you mean \"%s\"?", keyword);
  } else if (sc.tok == TOK_COLON && last.length >= 0) {
    if (const char* keyword = closest_keyword(last.text, static_cast<size_t>(last.length)))
      report_note(sc.gnu, last.line, last.column,
                  "\"%s\" was read as a name of the %s list; did you mean \"%s\"?", last.text,
                  last.list, keyword);
  }
}

}  // namespace

// rcl_file -> {statement} END
void parse(scanner& sc, settings& s) {
  last_name last;
  last_name* keep = editors_form(sc) ? &last : nullptr;
  sc.error = 0;
  while (!sc.error && sc.tok != TOK_END) {
    // Only a colon, which no statement begins with, looks back at the name before it.
    if (sc.tok != TOK_COLON) last.length = -1;
    sc.consumed = 0;
    parse_statement(sc, s, keep);
    // A statement during which the scanner recognised no token is reported
    // at the token where it stands.
    if (!sc.consumed) {
      sc.error = 1;
      report_unexpected(sc, last);
      return;
    }
  }
}

}  // namespace veltc

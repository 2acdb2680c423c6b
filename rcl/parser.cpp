#include "rcl/parser.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "rcl/statement_listener.h"
#include "rcl/suggest.h"

namespace rcl {

namespace {

// The name a list statement gave last, kept only when the sink asks for
// details (a copy of a name costs time; in one loop, only the last of its
// names is copied): a colon right behind it shows that it may have been
// meant as a statement keyword.
struct last_name {
  char text[RCB_MAX_NAME + 1] = {};
  int32_t length = -1;  // -1: no name, or a literal string (never a misspelt keyword)
  token_place at;
  const char* list = nullptr;  // the keyword of the list it went to
};

// The parser's state beside the scanner's: where the statements go, who is
// told of them, and whether an error ends the parse.
struct parser {
  scanner& sc;
  settings& s;
  statement_listener* listener;  // told each statement, when there is one
  last_name* last;               // keeps each name, when the sink asks for details
  bool recover;                  // go on after an error, at the next statement
  bool tell_names;               // listener or last
};

// The list could not take a name: the run reports why, and cannot go on.
void stop(parser& p) {
  p.sc.error = 1;
  p.recover = false;
}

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

// The bytes of the current token in the text and where it stands.
token_place current_place(const scanner& sc) {
  return token_place{static_cast<size_t>(sc.tok_start),
                     static_cast<size_t>(position(sc.input, sc.inpptr)), sc.tok_editor_line,
                     sc.tok_column};
}

// The list statement whose keyword is at keyword gives the list index the
// current token: kept as the last name, counted in seen, and told to the
// listener.
void give_name(parser& p, int index, const token_place& keyword, names_seen& seen) {
  const scanner& sc = p.sc;
  const token_place at = current_place(sc);
  if (seen.given++ == 0) seen.first = at;
  seen.end = at.end;
  if (p.last) {
    // Copied whole, a block of one size, with its NUL byte.
    static_assert(sizeof p.last->text <= sizeof sc.tok_string, "a name's text fits");
    std::memcpy(p.last->text, sc.tok_string, sizeof p.last->text);
    p.last->length = sc.tok_quoted ? -1 : sc.tok_length;
    p.last->at = at;
    p.last->list = LISTS[index].keyword;
  }
  if (p.listener && p.listener->hears_names)
    p.listener->name_given(index, std::string_view(sc.tok_string, sc.tok_length),
                           sc.tok_quoted != 0, keyword, at);
}

// The names take_names read behind the list statement's first, as
// give_name would have kept and counted them one by one.
void took_names(parser& p, int index, const names_taken& taken, names_seen& seen) {
  if (taken.count == 0) return;
  seen.given += taken.count;
  seen.end = static_cast<size_t>(taken.start + taken.length);
  if (p.last) {
    std::memcpy(p.last->text, taken.text, static_cast<size_t>(taken.length));
    p.last->text[taken.length] = '\0';
    p.last->length = taken.length;
    p.last->at =
        token_place{static_cast<size_t>(taken.start), seen.end, taken.editor_line, taken.column};
    p.last->list = LISTS[index].keyword;
  }
}

void set_list(name_list& list, int32_t all) {
  list.all = all;
  clear_names(list);
}

// list_statement -> LIST_KEYWORD colon ("none" | "all" | NAME {NAME})
// A postcondition statement also offers its names to the precondition list,
// and its "all" sets that list to all as well (also_taking).
void parse_list(parser& p, int index) {
  scanner& sc = p.sc;
  const char* keyword = LISTS[index].keyword;
  name_list& list = p.s.lists[index];
  const int also = also_taking(index);
  name_list* also_list = also >= 0 ? &p.s.lists[also] : nullptr;
  const token_place at = current_place(sc);
  parse_colon(sc, keyword);
  switch (sc.tok) {
    case TOK_NONE:
    case TOK_ALL: {
      const int32_t all = sc.tok == TOK_ALL ? 1 : 0;
      if (p.listener) p.listener->list_set(index, sc.tok, at, current_place(sc));
      set_list(list, all);
      if (also_list && all) set_list(*also_list, 1);
      next(sc);
      break;
    }
    case TOK_NAME: {
      const int32_t count_before = list.count;
      names_seen seen;
      name_batch names;
      start_batch(names, list, also_list);
      // With no one to tell of each name, the names behind the first are
      // read in one loop (take_names), which says how many and which came
      // last; a literal string among them is offered here, and the loop
      // goes on behind it. So with a listener that needs no call a name
      // (the server's) and with the last name kept (the editors' notes):
      // a change of 1 MB in the server 0.90-0.96 of the time, veltc
      // --diagnostics=gnu on 1M names 0.89 (mixes) and 0.74 (plain);
      // bench/FIGURES.md#repeats-counted-past-the-bound.
      const bool in_one_loop = !(p.listener && p.listener->hears_names) && names_in_one_loop(sc);
      while (sc.tok == TOK_NAME && !sc.error) {
        if (p.tell_names) give_name(p, index, at, seen);
        if (!offer(names, sc.tok_string, sc.tok_length)) {
          stop(p);
        } else if (in_one_loop) {
          names_taken taken;
          const bool offered = take_names(sc, names, p.tell_names ? &taken : nullptr);
          if (p.tell_names) took_names(p, index, taken, seen);
          if (!offered) stop(p);
        } else {
          next(sc);
        }
      }
      if (!finish_batch(names)) stop(p);
      if (p.listener) {
        seen.new_names = list.count - count_before;
        p.listener->names_entered(index, at, seen);
      }
      break;
    }
    default:
      // Not a value: the list selects nothing, and the token begins the next statement.
      if (p.listener) p.listener->list_set(index, TOK_END, at, at);
      set_list(list, 0);
      break;
  }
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
void parse_statement(parser& p) {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    if (p.sc.tok != LISTS[list].tok) continue;
    return parse_list(p, list);
  }
  for (const scalar_row& row : SCALARS) {
    if (p.sc.tok != row.tok) continue;
    if (row.kind == SCALAR_NUMBER) return parse_num(p.sc, row.keyword, p.s.*row.member);
    return parse_switch(p.sc, row.keyword, p.s.*row.member);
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
      d.before = name_before{last.text, last.at.line, last.at.column, last.list,
                             static_cast<int64_t>(last.at.start)};
  }
  report(sc, d);
}

}  // namespace

// rcl_file -> {statement} END
void parse(scanner& sc, settings& s, error_mode mode, statement_listener* listener,
           int64_t stop_at) {
  last_name last;
  last_name* keep = sc.sink->details ? &last : nullptr;
  parser p{sc, s, listener, keep, mode == REPORT_EVERY_ERROR, listener || keep};
  sc.error = 0;
  while (sc.tok != TOK_END && sc.tok_start < stop_at) {
    // Only a colon, which no statement begins with, looks back at the name before it.
    if (sc.tok != TOK_COLON) last.length = -1;
    sc.consumed = 0;
    if (p.listener) p.listener->statement_begins(current_place(sc));
    parse_statement(p);
    // A statement during which the scanner recognised no token is reported
    // at the token where it stands.
    if (!sc.consumed) report_unexpected(sc, last);
    if (!sc.error) continue;
    // After a failed read the rest of the file is not known.
    if (!p.recover || read_cut_short(sc)) return;
    skip_to_statement(sc);
  }
  if (sc.errors) sc.error = 1;
}

}  // namespace rcl

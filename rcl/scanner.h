// The RCL scanner: cuts the text of an RCL file into tokens, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "rcb_format.h"
#include "rcl/diagnostic.h"
#include "rcl/keywords.h"
#include "rcl/name_list.h"
#include "rcl/text_source.h"
#include "rcl/tokens.h"

namespace rcl {

/// The longest number the scanner accepts; identifiers and literal strings
/// have at most RCB_MAX_NAME bytes.
constexpr int MAX_DIGITS = 15;

/// The scanner's state, shared with the parser: the current token, the read
/// position in the input, and the errors reported so far.
struct scanner {
  text_source input;                      // where the bytes come from
  const unsigned char* inpptr = nullptr;  // the next byte to examine
  int32_t tok = TOK_END;                  // code of the current token
  // The line the scanner has reached, from 1, as veltc's messages count it:
  // a line feed inside a literal string is not counted.
  int64_t tok_line = 1;
  // The same as an editor counts it, every line feed counted (editor_line),
  // and for the current token its first byte: the line as an editor counts
  // it, the byte in that line (from 1) and the position in the input.
  int64_t editor_line = 1;
  int64_t tok_editor_line = 1;
  int64_t tok_column = 1;
  int64_t tok_start = 0;
  int64_t line_start = 0;     // position in the input of editor_line's first byte
  char tok_string[128] = {};  // text of the current token
  int32_t tok_length = 0;     // its length
  int32_t tok_quoted = 0;     // 1 when the current token is a literal string
  int32_t consumed = 0;       // set to 1 by every token but TOK_END
  // 1 once an error has been reported; a parse that goes on after errors
  // clears it for each new statement and sets it again at its end.
  int32_t error = 0;
  int64_t errors = 0;                          // the errors reported so far
  bool lexical_failed = false;                 // the scanner's error, not yet stepped over ...
  diagnostic_code failure = UNEXPECTED_TOKEN;  // ... and this one
  diagnostic_sink* sink = nullptr;             // where warnings and errors go
};

/// Sets sc up to read text (NUL-terminated) from its start, diagnostics to
/// sink; spare_nul as open_text's.
void start_scanner(scanner& sc, const char* text, diagnostic_sink& sink,
                   const char* spare_nul = nullptr);

/// Sets sc up to read the file fd from its current offset in reads of at most
/// piece bytes, diagnostics to sink. A failed read ends the input and sets
/// sc.input.failed. Returns false when there is no memory for the window.
/// fail_at is a test's, as text_source::fail_at.
bool start_scanner(scanner& sc, int fd, size_t piece, diagnostic_sink& sink, int64_t fail_at = -1);

/// Moves sc, which reads a text in memory, to the byte at offset, the first
/// of a token on line (every line feed counted, as editor_line counts): the
/// next advance reads the token there. veltc's own count of lines goes on
/// from line too (a line feed inside a literal string before offset is not
/// known here). A seek forward looks back for where the line begins no
/// further than sc had read.
void seek(scanner& sc, int64_t offset, int64_t line);

/// Reads the next token into sc: tok, tok_string, tok_length, tok_line,
/// tok_editor_line, tok_column and tok_start. On a lexical error reports it
/// to sc.sink, sets sc.error and leaves tok and consumed as they were.
void advance(scanner& sc);

/// Whether take_names reads the names of sc's input in one loop: a file's
/// window may be read past its end, a text in memory only when its owner
/// keeps the room.
inline bool names_in_one_loop(const scanner& sc) { return sc.input.limit != nullptr; }

/// The names one take_names offered: how many, and the last of them as a
/// token: its text (folded to lower case) in the batch's row, valid until
/// the batch is offered a name again, and where it stands.
struct names_taken {
  int32_t count = 0;
  const char* text = nullptr;  // not NUL-terminated
  int32_t length = 0;
  int64_t start = 0;        // the position of its first byte
  int64_t editor_line = 1;  // its line and column, as tok_editor_line and tok_column
  int64_t column = 1;
};

/// The current token is a name that has been offered to batch: reads the
/// tokens behind it as advance would, offering each identifier that is no
/// keyword to batch in one loop, with no call per name, up to the first other
/// token (a keyword, a literal string, a number, an error, the end), which it
/// leaves current as advance does; taken, unless null, says which names it
/// offered. Returns false when a list could not take a name (see offer);
/// that name, counted in taken as the last, is then the current token. Where
/// names_in_one_loop(sc) is false, it is one advance. Against a token at a
/// time, 0.81 of the time on 1M plain names and 0.89-0.92 on the mixes;
/// bench/FIGURES.md#names-in-one-loop.
bool take_names(scanner& sc, name_batch& batch, names_taken* taken);

/// After advance reported a lexical error (sc.lexical_failed): moves the read
/// position over what is left of the refused token (the rest of an over-long
/// number, identifier or literal string, an unrecognised symbol; an unclosed
/// literal string has ended the text) and clears sc.error and
/// sc.lexical_failed, so that the next advance reads the token behind it. A
/// line feed among those bytes (a literal string's) counts in editor_line
/// only. Does nothing when no lexical error is pending.
void step_over_error(scanner& sc);

/// Whether a failed read has ended the input where sc stands: the window holds
/// the bytes read before it and no more, so that nothing further is the file's.
inline bool read_cut_short(const scanner& sc) {
  return sc.input.failed && sc.inpptr >= sc.input.limit;
}

/// A record of a warning or error at the current token: its line, column and
/// code, with text as both its texts.
diagnostic diagnostic_at(const scanner& sc, severity level, diagnostic_code code, std::string text);

/// Reports d to sc.sink; an error also sets sc.error and counts in sc.errors.
/// After a failed read, a record about the token the failure cut off, or
/// the end of input it made, is not the file's: it is dropped, and sets
/// sc.error so that the parse reads no further.
void report(scanner& sc, const diagnostic& d);

/// Reports a warning or error with text at the current token.
inline void report(scanner& sc, severity level, diagnostic_code code, std::string text) {
  report(sc, diagnostic_at(sc, level, code, std::move(text)));
}

/// After an error: steps over what is left of the offending token when the
/// scanner reported it (step_over_error), then reads on to the next token that begins a statement
/// or ends the text, reporting the lexical errors it meets on the way. When
/// the error was the parser's, the current token is stepped over first
/// unless it begins a statement. Clears sc.error for the next statement.
void skip_to_statement(scanner& sc);

}  // namespace rcl

// The RCL scanner: cuts the text of an RCL file into tokens, one at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "rcb_format.h"
#include "report.h"
#include "text_source.h"
#include "tokens.h"

namespace veltc {

/// The longest number the scanner accepts; identifiers and literal strings
/// have at most RCB_MAX_NAME bytes.
constexpr int MAX_DIGITS = 15;

/// The scanner's state, shared with the parser: the current token and the
/// read position in the input.
struct scanner {
  text_source input;                      // where the bytes come from
  const unsigned char* inpptr = nullptr;  // the next byte to examine
  int32_t tok = TOK_END;                  // code of the current token
  int64_t tok_line = 1;                   // line the scanner has reached, from 1
  int64_t tok_column = 1;                 // byte of the current token in its line, from 1
  int64_t line_start = 0;                 // position in the input of the line's first byte
  char tok_string[128] = {};              // text of the current token
  int32_t tok_length = 0;                 // its length
  int32_t tok_quoted = 0;                 // 1 when the current token is a literal string
  int32_t consumed = 0;                   // set to 1 by every token but TOK_END
  int32_t error = 0;                      // 1 once an error has been reported
  FILE* out = nullptr;                    // where messages go
  const gnu_sink* gnu = nullptr;          // and their editors' form, if anywhere
};

/// Sets sc up to read text (NUL-terminated) from its start, messages to out.
void start_scanner(scanner& sc, const char* text, FILE* out);

/// Sets sc up to read the file fd from its current offset in reads of at most
/// piece bytes, messages to out. A failed read ends the input and sets
/// sc.input.failed. Returns false when there is no memory for the window.
bool start_scanner(scanner& sc, int fd, size_t piece, FILE* out);

/// Reads the next token into sc: tok, tok_string, tok_length, tok_line and
/// tok_column. On a lexical error prints the message to sc.out, sets sc.error
/// and leaves tok and consumed as they were.
void advance(scanner& sc);

/// The keyword token spelled exactly by text (lower case), or TOK_NAME.
int32_t keyword_token(const char* text, size_t length);

}  // namespace veltc

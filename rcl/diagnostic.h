// The warnings and errors of a compilation as records: the core reports each
// one to a sink it is given and prints nothing; the caller prints them or
// keeps them.
#pragma once

#include <cstdint>
#include <string>

namespace rcl {

/// What kind of message a diagnostic is.
enum severity { SEVERITY_ERROR, SEVERITY_WARNING };

/// A diagnostic's stable code. ORDER: CODES in diagnostic.cpp.
enum diagnostic_code {
  UNRECOGNIZED_SYMBOL,  // "Unrecognized symbol."
  NUMBER_TOO_LONG,      // "Number too long."
  LITERAL_TOO_LONG,     // "Literal string too long."
  QUOTE_EXPECTED,       // "\"\"\" expected."
  NAME_TOO_LONG,        // "Identifier too long."
  COLON_EXPECTED,       // "\":\" expected after \"K\" - inserted."
  NUMBER_EXPECTED,      // "Number expected after \"K\"."
  NUMBER_TOO_LARGE,     // "Number too large after \"K\"."
  ON_OFF_EXPECTED,      // "\"on\" or \"off\" expected after \"K\"."
  UNEXPECTED_TOKEN,     // "Unexpected token \"T\"."
};

/// The code's stable name ("unexpected-token", "name-too-long", ...).
const char* code_name(diagnostic_code code);

/// Whether the code is a lexical error ("Lexical error in line ..."), as
/// opposed to a statement's error or warning.
bool is_lexical(diagnostic_code code);

/// A name that a list statement took, where a colon behind it shows that it
/// may have been meant as a statement keyword.
struct name_before {
  std::string text;       // as the list took it, lower case; empty: none
  int64_t line = 0;       // where it begins, from 1, every line feed counted (as editor_line)
  int64_t column = 0;     // its first byte in that line, from 1
  const char* list = "";  // the keyword of the list it went to (a static text)
  int64_t start = 0;      // its first byte in the text, from 0
};

/// One warning or error about the RCL text.
struct diagnostic {
  severity level = SEVERITY_ERROR;
  diagnostic_code code = UNEXPECTED_TOKEN;
  // The line of the token's first byte, from 1, as veltc's usual message
  // names it ("Error in line N"), a line feed inside a literal string not
  // counted; and as an editor counts it, every line feed counted.
  int64_t line = 1;
  int64_t editor_line = 1;
  int64_t column = 1;  // the token's first byte in its line (editor_line), from 1
  int64_t start = 0;   // the token's first byte in the text, from 0
  std::string text;    // the message as veltc prints it, without line or end of line
  // The same for an editor: a token without text named by what it is (":",
  // "\"\"", the symbol where a lexical error stopped), the end of the input as
  // "Unexpected end of file.".
  std::string editor_text;
  // The current token's code when it was reported; after a lexical error,
  // that of the token before it.
  int32_t tok = 0;
  name_before before;                // with details only: the name the suggestion is for
  const char* suggestion = nullptr;  // a statement keyword probably meant (a static text)
};

/// Where the core reports its diagnostics: report is called once for each,
/// in the order of the text.
class diagnostic_sink {
 public:
  /// Whether the records should carry what costs time on every name (the
  /// name before a colon, for the suggestion about it); veltc's usual lines
  /// need none of it.
  bool details = false;

  virtual void report(const diagnostic& d) = 0;

 protected:
  ~diagnostic_sink() = default;
};

}  // namespace rcl

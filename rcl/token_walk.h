// The statements of an RCL text as the scanner cuts it: every token with
// where it stands, grouped into statements, for the tools that work on the
// text as written (its layout, its tokens' places) rather than on what it
// compiles to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A token's code is the keyword table's: statement_of and list_of say what
// a statement keyword begins.
#include "rcl/keywords.h"

namespace rcl {

/// One token as written.
struct token {
  int32_t tok = 0;      // its code (rcl::TOK_*)
  std::string text;     // the scanner's text: an identifier in lower case, a literal without quotes
  bool quoted = false;  // a literal string
  int64_t line = 1;     // its line as an editor counts it (every line feed), from 1
  int64_t column = 1;   // its first byte in that line, from 1
  size_t start = 0;     // its first byte in the text
  size_t end = 0;       // the byte behind it
};

/// One statement: a statement keyword and the tokens up to the next one.
struct statement {
  size_t keyword = 0;      // index of its keyword in token_walk::tokens
  size_t end = 0;          // index behind its last token
  bool colon = false;      // a ":" follows the keyword
  size_t value_first = 0;  // index of its first value token
  size_t value_end = 0;    // index behind its value: none/all, the names, a number, on/off
};

/// A lexical error that the walk stepped over.
struct skipped {
  int64_t line = 1;
  int64_t column = 1;
  size_t start = 0;  // where the failing token began
  size_t end = 0;    // where the walk went on
};

/// The tokens and statements of a text, up to its first NUL byte. Tokens
/// before the first statement keyword, and stray ones, belong to no
/// statement. The last token is TOK_END, at the end of the text.
struct token_walk {
  std::vector<token> tokens;
  std::vector<statement> statements;
  std::vector<skipped> lexical_errors;  // each failing token, stepped over
};

/// Walks text, stepping over each token the scanner refuses (a symbol, the
/// rest of an over-long identifier, number or literal; an unclosed literal
/// ends the text).
token_walk walk_tokens(const std::string& text);

/// Walks text as walk_tokens does, but from the byte at from (where a token
/// or a refused one begins) and only up to its most_tokens-th token (TOK_END
/// at the latest). Offsets are into text; lines count from 1 at from, and
/// columns on that first line from from.
token_walk walk_tokens(const std::string& text, size_t from, size_t most_tokens);

/// Walks text from from as walk_tokens does, up to the first token or the
/// first token the scanner refuses, whichever comes first: one of the two
/// lists holds one entry, the other none. Reads only the bytes up to it.
token_walk walk_first(const std::string& text, size_t from);

}  // namespace rcl

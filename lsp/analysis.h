// What the language server needs of the compiler, behind one small
// interface: text in; its diagnostics and lints, and the statements as
// written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lsp/findings.h"
#include "rcl/decide.h"
#include "rcl/token_walk.h"

namespace lsp {

/// What a statement does to its list: gives it names (or it is a number's
/// or a switch's), empties it ("none", or no value) or makes it "all".
enum list_effect : int8_t { GIVES_NAMES, EMPTIES, MAKES_ALL };

/// One statement of a text, as an edit of it needs it (analyze_edit).
struct kept_statement {
  uint32_t start = 0;           // its keyword
  uint32_t value = UINT32_MAX;  // a list statement's first value token; UINT32_MAX: none
  uint32_t line = 1;            // its keyword's, every line feed counted
  int8_t list = -1;             // the list it sets or gives names to (an rcb_list); -1: none
  list_effect effect = GIVES_NAMES;
};

/// Everything the server knows of one text.
struct analysis {
  bool compiled = false;  // no error: veltc would write the RCB file
  // The diagnostics in the order of the text, then the lints in the order
  // the lint engine made them; the first compiler_findings are the
  // diagnostics.
  std::vector<finding> findings;
  size_t compiler_findings = 0;
  // The tokens and statements as written, once has_walk says so: the
  // findings are made without them, and the requests that need them make
  // them (ensure_walk).
  rcl::token_walk walk;
  bool has_walk = false;
  size_t error_at = SIZE_MAX;  // offset of the first error, where veltc would stop
  // The lints past the most asked for: counted, not made, and the first
  // of them placed.
  size_t lints_left_out = 0;
  size_t first_left_out_start = 0;
  size_t first_left_out_end = 0;
  rcl::kept_decisions decisions;           // which statement decided each name, for hover
  std::vector<kept_statement> statements;  // in the order of the text
  size_t text_end = 0;                     // the first NUL byte, or the text's size
};

/// One edit of a text: the removed bytes at start became the inserted ones.
struct text_edit {
  size_t start = 0;
  size_t removed = 0;
  size_t inserted = 0;
  int64_t removed_line_feeds = 0;  // among the removed bytes
  bool removed_nul = false;        // a NUL byte among them
};

/// The edit of text's bytes [start, end) into inserted, told before it is made.
text_edit edit_of(const std::string& text, size_t start, size_t end, size_t inserted);

/// Compiles text, reporting every error, and lints its statements, each up
/// to its error (lints.h). Keeps nothing of the compiled settings.
/// With most_lints, at most that many lints are made, and the rest counted.
analysis analyze(const std::string& text, size_t most_lints = SIZE_MAX);

/// Makes a, the analysis of a text before edit, that of text, the text
/// after it, as analyze(text, most_lints) would, by compiling only the
/// statements of the list the edit is in (a postcondition's with the
/// precondition's, whose list takes its names): a list's state is a fold of
/// its own statements, and the other lists' results stay, moved by the
/// edit (the lines their messages quote too). Returns false, a left to be
/// made anew, where that does not hold or is not known to: the edit adds
/// or removes a NUL, is not inside one list statement's value, changes
/// where a statement begins or which list it is of, or an error or more
/// lints than most_lints come of it or were there.
bool analyze_edit(analysis& a, const std::string& text, const text_edit& edit,
                  size_t most_lints = SIZE_MAX);

/// Makes a.walk the walk of text, a's text, unless it is already.
void ensure_walk(analysis& a, const std::string& text);

}  // namespace lsp

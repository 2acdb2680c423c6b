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

/// Everything the server knows of one text.
struct analysis {
  bool compiled = false;          // no error: veltc would write the RCB file
  std::vector<finding> findings;  // the diagnostics in the order of the text, then the lints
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
  rcl::kept_decisions decisions;  // which statement decided each name, for hover
};

/// Compiles text, reporting every error, and lints its statements, each up
/// to its error (lints.h). Keeps nothing of the compiled settings.
/// With most_lints, at most that many lints are made, and the rest counted.
analysis analyze(const std::string& text, size_t most_lints = SIZE_MAX);

/// Makes a.walk the walk of text, a's text, unless it is already.
void ensure_walk(analysis& a, const std::string& text);

}  // namespace lsp

// What the language server needs of the compiler, behind one small
// interface: text in; diagnostics, the settings, and the statements as
// written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rcl/settings.h"
#include "rcl/token_walk.h"

namespace lsp {

enum diagnostic_level { LEVEL_ERROR, LEVEL_WARNING };

/// One diagnostic, with its place as byte offsets into the text.
struct finding {
  diagnostic_level level = LEVEL_ERROR;
  std::string code;     // stable: "unexpected-token", "name-too-long", "duplicate-name", ...
  std::string message;  // the text veltc prints after "Error in line N : ", editors' form
  size_t start = 0;     // the token it is about
  size_t end = 0;
  // A quick fix, when there is one: replace [fix_start, fix_end) with fix_text.
  bool has_fix = false;
  std::string fix_title;
  size_t fix_start = 0;
  size_t fix_end = 0;
  std::string fix_text;
};

/// Everything the server knows of one text.
struct analysis {
  bool compiled = false;          // no error: veltc would write the RCB file
  std::vector<finding> findings;  // in the order of the text
  // What the statements without an error said, to be read only: the
  // lists' indexes are dropped once the text is compiled.
  rcl::settings settings;
  // The tokens and statements as written, once has_walk says so: a text
  // without a name given twice is analysed without them, and the requests
  // that need them make them (ensure_walk).
  rcl::token_walk walk;
  bool has_walk = false;
  size_t error_at = SIZE_MAX;  // offset of the first error, where veltc would stop
};

/// Where analyze finds the findings: from the compile alone wherever that is
/// enough (no list given a name it held before the first error), else on the
/// token walk; or on the walk always, the reference the tests compare the
/// first against.
enum lint_source { LINT_FROM_COMPILE, LINT_FROM_WALK };

/// Compiles text and lints it.
analysis analyze(const std::string& text, lint_source source = LINT_FROM_COMPILE);

/// Makes a.walk the walk of text, a's text, unless it is already.
void ensure_walk(analysis& a, const std::string& text);

}  // namespace lsp

// The reference for the server's findings: found on the token walk.
#pragma once

#include <string>

#include "lsp/analysis.h"

namespace lsp_test {

/// Compiles text reporting every error, places each record on the walk's
/// tokens by its line and column, and lints the walk's statements up to the
/// first error. The walk is made (has_walk).
lsp::analysis analyze_on_walk(const std::string& text);

}  // namespace lsp_test

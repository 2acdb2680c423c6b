// The findings of a text from its compile alone, with no walk over all its
// tokens: each diagnostic placed by cutting the one token it names, the
// lints from what the compile tells of each list statement.
#pragma once

#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "rcl/diagnostic.h"

namespace lsp {

/// Compiles text into a (settings, compiled) and, where the compile alone
/// tells them, sets a's findings and error_at as the walk would find them
/// and returns true. Returns false when only the walk can tell (a list was
/// given a name it held before the first error, or the compile stopped
/// before the end of the text); records then holds the compile's
/// diagnostics, and a's findings are to be found anew.
bool findings_from_compile(const std::string& text, analysis& a,
                           std::vector<rcl::diagnostic>& records);

}  // namespace lsp

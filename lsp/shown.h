// The diagnostics a person can use: a text of many repeated names would
// otherwise send thousands of warnings on every keystroke, more than any
// editor shows or anyone reads. Errors come first, up to their own bound,
// then the information and warnings, and one diagnostic says how many of
// each were left out.
#pragma once

#include <cstddef>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/findings.h"

namespace lsp {

/// At most this many errors are shown, and this many diagnostics in all
/// (besides the one that counts those left out).
constexpr size_t MAX_ERRORS_SHOWN = 100;
constexpr size_t MAX_SHOWN = 200;

/// The findings of a to publish: every one while they are few; else the
/// first errors, then the information and the first warnings, and last the
/// information of how many errors and warnings were left out (the lints a
/// left out among them), placed on the first one left out.
std::vector<finding> findings_to_show(const analysis& a);

}  // namespace lsp

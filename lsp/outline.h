// The shape of a document for the editor: the statements that fold, and the
// ranges that grow a selection from a token to the whole text.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "lsp/server.h"

namespace lsp {

/// One folding range a statement that is wrapped over lines, by lines.
nlohmann::json folding_ranges(const open_document& d);

/// For each offset, the ranges around it, innermost first as a chain of
/// parents: the token, the statement's names, the statement, the text.
nlohmann::json selection_ranges(const open_document& d, const std::vector<size_t>& offsets,
                                position_encoding e);

}  // namespace lsp

// The answers to an editor's questions about one document: completion,
// hover, document symbols, quick fixes and formatting, as JSON results.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "lsp/server.h"

namespace lsp {

/// The findings as LSP diagnostics, in their order, placed in one pass over
/// the text: any number of them on one line costs the line once.
nlohmann::json diagnostics_json(const document& doc, const std::vector<finding>& findings,
                                position_encoding e);

/// The completion items at offset, each an edit of the word typed there
/// (and a literal's opening quote); names offers the names of the workspace
/// and of the other open documents, and d's own are offered but the one
/// being typed, unless it stands elsewhere in d too.
nlohmann::json completion(const open_document& d, size_t offset, const std::set<std::string>& names,
                          position_encoding e);

/// The hover at offset, or null; from the decisions the analysis kept, or
/// with compile_again (a test's reference) by compiling the text again.
nlohmann::json hover(const open_document& d, size_t offset, position_encoding e,
                     bool compile_again = false);

/// One symbol a statement.
nlohmann::json document_symbols(const open_document& d, position_encoding e);

/// The code actions of the kinds only asks for (a JSON array of kinds, or
/// null for quick fixes): the quick fixes whose diagnostics touch
/// [start, end] ("quickfix"), and every fix of the document as one edit
/// ("source.fixAll", also taken by "source"), the fixes that would overlap
/// an earlier one left out.
nlohmann::json code_actions(const open_document& d, size_t start, size_t end,
                            const nlohmann::json& only, position_encoding e);

/// Why a document with an error is not formatted, for the user: the line
/// of the first error, as the editor counts it, and its text; empty when
/// nothing keeps formatting.
std::string formatting_refusal(const open_document& d, position_encoding e);

/// The edits that format the document: none when it is formatted already or
/// has an error.
nlohmann::json formatting(const open_document& d, position_encoding e);

/// The edit that formats the whole lines of the statements that touch the
/// bytes [start, end), and of any statement that shares a line with them:
/// none when they are formatted already or the document has an error.
nlohmann::json range_formatting(const open_document& d, size_t start, size_t end,
                                position_encoding e);

/// A name as it must be written to scan back as itself: bare when it can
/// be, else between double quotes.
std::string written_name(const std::string& name);

/// The range from a to b.
nlohmann::json range_json(position a, position b);

/// The range of bytes [start, end).
nlohmann::json range_json(const document& doc, size_t start, size_t end, position_encoding e);

/// The range of bytes [start, end), counted from cursor (see position_of):
/// ranges in the order of the text cost each line once.
nlohmann::json range_json(const document& doc, size_t start, size_t end, position_encoding e,
                          position_cursor& cursor);

}  // namespace lsp

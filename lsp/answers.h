// The answers to an editor's questions about one document: completion,
// hover, document symbols, quick fixes and formatting, as JSON results.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "server.h"

namespace lsp {

/// A finding as an LSP diagnostic.
nlohmann::json diagnostic_json(const open_document& d, const finding& f, position_encoding e);

/// The completion items at offset; names offers the workspace's names.
nlohmann::json completion(const open_document& d, size_t offset,
                          const std::set<std::string>& names);

/// The hover at offset, or null.
nlohmann::json hover(const open_document& d, size_t offset, position_encoding e);

/// One symbol a statement.
nlohmann::json document_symbols(const open_document& d, position_encoding e);

/// The quick fixes whose diagnostics touch [start, end].
nlohmann::json code_actions(const open_document& d, size_t start, size_t end, position_encoding e);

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

/// The range of bytes [start, end).
nlohmann::json range_json(const document& doc, size_t start, size_t end, position_encoding e);

}  // namespace lsp

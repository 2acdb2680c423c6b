// The places of one name: highlighted in its document, found across the
// workspace's RCL files, renamed everywhere. A name is the scanner's text:
// read_block, Read_Block and "read_block" are one name, "Read_Block" another.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/server.h"

namespace lsp {

/// The tokens in d like the one at offset: the same name, or the same
/// keyword; empty when offset is on neither.
nlohmann::json document_highlights(const open_document& d, size_t offset, position_encoding e);

/// The places of one name that references lists and rename changes at most.
constexpr size_t MAX_PLACES = 10000;

/// The locations of the name at offset in the open documents and in the
/// workspace's RCL files that are not open, each file once; null when
/// offset is on no name. At most MAX_PLACES: cut is set when there were more.
nlohmann::json references(const server& s, const open_document& d, size_t offset, bool& cut);

/// The range of the name at offset, or null: only names can be renamed.
nlohmann::json prepare_rename(const open_document& d, size_t offset, position_encoding e);

/// What rename did.
enum rename_result { RENAMED, NAME_REFUSED, TOO_MANY_PLACES };

/// The workspace edit that renames the name at offset to new_name (the
/// name itself; a pair of double quotes around it is taken off), each place
/// written so that it scans back as new_name, each file once; edit is null
/// when offset is on no name. NAME_REFUSED, with error set, for a name that
/// cannot be written; TOO_MANY_PLACES, with error set and no edit, for a
/// name of more than MAX_PLACES places (a rename of some would be wrong).
rename_result rename(const server& s, const open_document& d, size_t offset, std::string new_name,
                     nlohmann::json& edit, std::string& error);

/// The workspace symbols answered at most.
constexpr size_t MAX_WORKSPACE_SYMBOLS = 1000;

/// Each name a statement gives, in the open documents and the workspace's
/// RCL files, whose text holds query (letters compared without case): its
/// place, and the statement's keyword as its container. At most
/// MAX_WORKSPACE_SYMBOLS.
nlohmann::json workspace_symbols(const server& s, const std::string& query);

}  // namespace lsp

// The JSON writer: an open RCB file as one JSON object, for scripts (jq).
#pragma once

#include <string>
#include <string_view>

#include "rcb.h"

namespace rcbdump {

/// True when bytes is well-formed UTF-8: no stray continuation byte, no
/// truncated or overlong sequence, no surrogate and nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

/// Appends name as a JSON value: a string when name is UTF-8 (with the quote,
/// the backslash and every control character escaped), otherwise an object
/// {"hex": "..."} holding all of its bytes as lower-case hex digit pairs.
void append_json_name(std::string& json, std::string_view name);

/// The JSON text for file, on one line ended by a line feed:
///   {"lists": {"precondition": {"all": false, "names": [...]}, ...},
///    "numbers": {"threshold": null, ...}, "switches": {"collect": true, ...}}
/// The lists, numbers and switches in RCB order under their RCL keywords,
/// names in file order; a number that is not set (-1) is null.
std::string json_text(const rcb_file* file);

}  // namespace rcbdump

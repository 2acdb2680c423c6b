// The RCL writer: turns settings back into RCL text that veltc compiles into
// exactly those settings.
#pragma once

#include <string>
#include <string_view>

#include "settings.h"

namespace rcbdump {

/// The longest line rcl_text writes, unless one name alone is longer.
constexpr int LINE_WIDTH = 79;

/// True when name, written without quotes, scans back as exactly name: it
/// begins with a lower-case letter, holds only lower-case letters, digits and
/// underscores, is at most rcb::MAX_NAME_LENGTH bytes long and is no keyword.
bool is_identifier(std::string_view name);

/// The RCL text for s: one statement a line, the keyword left-justified in 15
/// columns, ": " and the value; the lists in RCB order, names as identifiers
/// where is_identifier allows and as literal strings otherwise, a long list
/// wrapped onto continuation lines; "threshold", "max_handles" and
/// "cache_size" only when not -1; "collect" and "sys_val_chk" always. When the
/// postcondition statement would also enter names into the precondition list
/// or set it to all, it comes first and the precondition list is set again
/// after it. s must be as read_rcb accepts it; nothing is checked here.
std::string rcl_text(const veltc::settings& s);

}  // namespace rcbdump

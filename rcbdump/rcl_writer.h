// The RCL writer: turns an open RCB file back into RCL text that veltc
// compiles into exactly that file.
#pragma once

#include <string>
#include <string_view>

#include "rcb.h"

namespace rcbdump {

/// True when name, written without quotes, scans back as exactly name
/// (rcb_bare_name).
bool is_identifier(std::string_view name);

/// How rcl_text lays out a list's names.
enum class rcl_layout {
  wrapped,      // on the keyword's line, wrapped at RCB_TEXT_LINE_WIDTH onto continuation lines
  one_per_line  // the keyword and colon alone on a line, then one name a line
};

/// The RCL text for file: one statement a line as rcb_text_head lays it out,
/// the keyword left-justified in 15 columns, ": " and the value; the lists in
/// RCB order, names as identifiers where is_identifier allows and as literal
/// strings otherwise, a long list wrapped onto continuation lines;
/// "threshold", "max_handles" and "cache_size" only when not -1; "collect"
/// and "sys_val_chk" always. When the postcondition statement would also
/// enter names into the precondition list or set it to all, it comes first
/// and the precondition list is set again after it.
/// With rcl_layout::one_per_line each name has a line of its own, indented as
/// a continuation line, so that adding or removing a name changes one line of
/// the text; and so that no change of one list moves another's lines, the
/// postcondition statement always comes first and a precondition list with
/// names is always set to none before its names are given.
std::string rcl_text(const rcb_file* file, rcl_layout layout = rcl_layout::wrapped);

}  // namespace rcbdump

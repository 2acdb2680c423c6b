// The RCL formatter: one fixed layout, the one rcbdump writes, so that its
// output passes through unchanged.
#pragma once

#include <string>

#include "rcl/diagnostic.h"

namespace rclfmt {

/// What formatting a text gave.
struct format_result {
  bool formatted = false;  // false: the text has an error and was not formatted
  std::string text;        // the formatted text
  // Otherwise veltc's first error, "LINE:COLUMN: error: TEXT" (LINE and TEXT
  // as an editor shows them: every line feed counted), and its record.
  std::string error;
  rcl::diagnostic error_record;
};

/// Lays text out one statement a line in the order written, as rcb_format.h
/// lays it out: the keyword in lower case padded to 15 columns, ": ", and the
/// value; a list's names in the order written, separated by one blank and
/// wrapped at RCB_TEXT_LINE_WIDTH under a RCB_TEXT_VALUE_COLUMN indent;
/// identifiers in lower case, literal strings as written; a missing colon
/// inserted. A text that does not compile is not formatted. The result
/// compiles to the same settings as text.
format_result format_rcl(const std::string& text);

}  // namespace rclfmt

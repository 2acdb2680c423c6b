// Which statement decided whether a list enables a name, asked of one
// compilation.
#pragma once

#include <cstdint>
#include <string>

#include "rcb_format.h"
#include "rcl/compile.h"
#include "rcl/diagnostic.h"
#include "rcl/settings.h"

namespace rcl {

/// The statement that decided whether one list enables a name.
struct decision {
  bool enabled = false;  // the compiled settings enable the name in the list
  bool by_all = false;   // because the list is all
  // The deciding statement's keyword: its line, from 1, every line feed
  // counted, as an editor shows it, and its byte in that line; line 0: no
  // statement set the list or gave it the name.
  int64_t line = 0;
  int64_t column = 0;
  const char* keyword = "";  // that statement's keyword (a static text)
  // What in it decided: "all", "none", the name as the list took it (a
  // literal string in its quotes), or "" for a list statement without a value.
  std::string value;
};

/// Compiles text into s as compile does and gives, for each list in
/// header order, whether the settings enable name (as a list holds it) and
/// the statement that decided it: the latest "all", "none" or value-less
/// statement of the list (a postcondition "all" also sets the precondition
/// list), unless a later statement gave the name first since then (a
/// postcondition statement gives its names to the precondition list too).
compile_result decide_name(const std::string& text, const std::string& name, settings& s,
                           decision (&out)[RCB_LIST_COUNT], diagnostic_sink& sink,
                           error_mode mode = STOP_AT_FIRST_ERROR);

}  // namespace rcl

// The RCL parser: reads statements from the scanner into the settings.
#pragma once

#include "rcl/compile.h"
#include "rcl/scanner.h"
#include "rcl/settings.h"
#include "rcl/statement_listener.h"

namespace rcl {

/// Reads statements from sc, whose first token has been read, until the end of
/// the input or, with STOP_AT_FIRST_ERROR or after a failed read, the first
/// error, storing what they say in s. With REPORT_EVERY_ERROR the statement
/// after each error is read on. Errors and warnings go to sc.sink; an error
/// sets sc.error. With listener, each statement is told to it as it is read.
void parse(scanner& sc, settings& s, error_mode mode = STOP_AT_FIRST_ERROR,
           statement_listener* listener = nullptr);

}  // namespace rcl

// The RCL parser: reads statements from the scanner into the settings.
#pragma once

#include <cstdint>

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
/// Only the statements that begin before the byte at stop_at are read: the
/// current token is then the first at or behind it.
void parse(scanner& sc, settings& s, error_mode mode = STOP_AT_FIRST_ERROR,
           statement_listener* listener = nullptr, int64_t stop_at = INT64_MAX);

}  // namespace rcl

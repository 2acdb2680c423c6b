// The RCL parser: reads statements from the scanner into the settings.
#pragma once

#include "rcl/scanner.h"
#include "rcl/settings.h"

namespace rcl {

/// Reads statements from sc, whose first token has been read, until the end of
/// the input or the first error, storing what they say in s. Errors and
/// warnings go to sc.sink; an error sets sc.error. With sc.watch, each list
/// statement that sets a list or gives it the watched name is kept there.
void parse(scanner& sc, settings& s);

}  // namespace rcl

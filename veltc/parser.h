// The RCL parser: reads statements from the scanner into the settings.
#pragma once

#include "scanner.h"
#include "settings.h"

namespace veltc {

/// Reads statements from sc, whose first token has been read, until the end of
/// the input or the first error, storing what they say in s. Errors and
/// warnings are printed to sc.out; an error sets sc.error.
void parse(scanner& sc, settings& s);

}  // namespace veltc

// What veltc prints and writes, for its end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "le_words.h"

namespace veltc_expected {

const std::string BANNER =
    "*******************************************************\n"
    "*    Veltrane Runtime Control Compiler Release 1.3    *\n"
    "*    Compiles an RCL control file into an RCB file    *\n"
    "*                  for POSIX systems                  *\n"
    "*******************************************************\n"
    "\n";
const std::string NAME_PROMPT = "\nEnter name of the RCL file : ";
const std::string YN_PROMPT = "\nFull debugging mode (Y/N)  : ";

// The RCB files of an empty RCL file, of the full default one and of "debug : a".
const std::string EMPTY_RCB =
    testsupport::le_words({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                           0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0});
const std::string FULL_RCB =
    testsupport::le_words({823, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0,  0,  1,  0, 0, 1,
                           0,   0, 1, 0, 0, 0, 0, 0, 1, 0, 0, -1, -1, -1, 1, 0});
const std::string DEBUG_A_RCB =
    testsupport::le_words({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                           1,   2, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0}) +
    std::string("a\0", 2);

}  // namespace veltc_expected

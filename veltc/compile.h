// The compilation run: one RCL file in, one RCB file out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "settings.h"

namespace veltc {

/// The result of a compilation: compiled, an error reported, or a failure
/// that the caller reports (it knows the file's name).
enum compile_result {
  COMPILED = 0,
  NOT_COMPILED = -1,    // an error, reported to out
  READ_FAILED = -2,     // reading the file failed
  OUT_OF_MEMORY = -3,   // memory ran out
  TOO_MANY_NAMES = -4,  // a list outgrew what an RCB file can hold
};

/// Compiles the RCL text (up to its first NUL byte) into s, which the run
/// starts from its starting values. Messages go to out. On a failure s holds
/// what was read before it.
compile_result compile_text(const std::string& text, settings& s, FILE* out);

/// Compiles the RCL text read from fd, in reads of at most piece bytes, as
/// compile_text would.
compile_result compile_file(int fd, size_t piece, settings& s, FILE* out);

/// The compilation run on base_name: reads base_name.rcl, compiles it and
/// writes base_name.rcb, both in the current directory. Every message goes to
/// out. Returns 0 when the RCB file was written, else -1 after a message.
int veltc(const std::string& base_name, FILE* out);

}  // namespace veltc

// The compilation run: one RCL file in, one RCB file out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "settings.h"

namespace veltc {

/// Compiles the RCL text (up to its first NUL byte) into s, which the run
/// starts from its starting values. Messages go to out. Returns 0, or -1 when
/// an error was reported (s then holds what was read before it).
int compile_text(const std::string& text, settings& s, FILE* out);

/// The result of compile_file: compiled, an error reported, or a failed read.
enum compile_result { COMPILED = 0, NOT_COMPILED = -1, READ_FAILED = -2 };

/// Compiles the RCL text read from fd, in reads of at most piece bytes, as
/// compile_text would. A failed read is returned, not reported.
compile_result compile_file(int fd, size_t piece, settings& s, FILE* out);

/// The compilation run on base_name: reads base_name.rcl, compiles it and
/// writes base_name.rcb, both in the current directory. Every message goes to
/// out. Returns 0 when the RCB file was written, else -1 after a message.
int veltc(const std::string& base_name, FILE* out);

}  // namespace veltc

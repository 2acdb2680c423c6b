// veltc --explain: for one name, which statement of the RCL file turned it
// on or off in each list, as a user reads it when asking why a check runs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "rcl/compile.h"
#include "rcl/decide.h"
#include "rcl/settings.h"
#include "veltc/report.h"

namespace veltc {

/// The nine lines for decided, one per list in header order:
/// "LIST: on: PATH:LINE: KEYWORD : VALUE", "LIST: not on", or "LIST: not on:
/// PATH:LINE: KEYWORD : none" (or "KEYWORD :" for a statement without a
/// value) when a statement cleared the list; PATH is rcl_path. PATH and VALUE
/// are escaped_for_editors, as the editors' lines are.
std::string explanation(const rcl::decision (&decided)[RCB_LIST_COUNT],
                        const std::string& rcl_path);

/// Reads the RCL text from fd whole (in reads of at most piece bytes),
/// compiles it reporting every error as compile does, and when it
/// compiled prints explanation for name to out: name as a command line gives
/// it, an identifier or a literal string in its quotes (rcl_name_of). A failed
/// read is returned, not reported; its errno goes to read_error.
rcl::compile_result explain_file(int fd, size_t piece, const std::string& name,
                                 const std::string& rcl_path, rcl::settings& s, FILE* out,
                                 const gnu_sink* gnu, int* read_error);

}  // namespace veltc

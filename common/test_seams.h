// The replacement's seams as the test builds of the programs (veltc_seams,
// rclfmt_seams) read them from the environment; included by those builds
// only, so that an installed program reads no such variable.
#pragma once

#include <fcntl.h>

#include <cstdlib>
#include <string>

#include "common/replace_file.h"

namespace velt {

/// The seams that PREFIX followed by SIGNAL=N, NAMED_TEMP, FAIL_SYNC,
/// FAIL_CLOSE, FAIL_DIR_SYNC and TRACE=PATH (each step appended to PATH)
/// ask for; "VELTC_SEAM_" gives VELTC_SEAM_SIGNAL and so on.
inline replace_seams seams_from_environment(const std::string& prefix) {
  auto given = [&prefix](const char* name) { return std::getenv((prefix + name).c_str()); };
  replace_seams s;
  if (const char* v = given("SIGNAL")) s.signal_before_commit = std::atoi(v);
  s.named_temp_only = given("NAMED_TEMP") != nullptr;
  s.fail_sync = given("FAIL_SYNC") != nullptr;
  s.fail_close = given("FAIL_CLOSE") != nullptr;
  s.fail_dir_sync = given("FAIL_DIR_SYNC") != nullptr;
  if (const char* v = given("TRACE"))
    s.trace_fd = open(v, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return s;
}

}  // namespace velt

// The fixture of the end-to-end tests that run veltc itself (VELTC_PATH): a
// fresh directory, the program run in it, and its files read and written.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run_program.h"

namespace veltc_expected {

class veltc_run : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;

  testsupport::run_result run(std::vector<std::string> args, const std::string& input = "",
                              const std::function<void()>& setup = nullptr) {
    args.insert(args.begin(), VELTC_PATH);
    return testsupport::run_program(args, dir.path(), input, setup);
  }
  std::string file(const std::string& name) { return testsupport::read_file(dir.file(name)); }
  void put(const std::string& name, const std::string& content) {
    ASSERT_TRUE(testsupport::write_file(dir.file(name), content));
  }
};

}  // namespace veltc_expected

// errtrap: runs a command with its standard error and standard output sent to files
// and removes the files again when the command succeeds.
#include <cstdio>

#include "launcher.h"

namespace {

// The status after a failed or unstarted command; the command's own exit code is
// never passed on.
constexpr int FAILURE_STATUS = 255;

const char USAGE[] = "usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc - 1 < errtrap::REQUIRED_ARGS) {
    std::fputs(USAGE, stderr);
    return FAILURE_STATUS;
  }
  return errtrap::run(argv + 1) == 0 ? 0 : FAILURE_STATUS;
}

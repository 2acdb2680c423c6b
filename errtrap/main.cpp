// errtrap: runs a command with its standard error and standard output sent to files
// and removes the files again when the command succeeds.
#include <cstdio>
#include <cstring>

#include "launcher.h"
#include "velt_version.h"

namespace {

// The status after a failed or unstarted command; the command's own exit code is
// never passed on.
constexpr int FAILURE_STATUS = 255;

const char USAGE[] = "usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n";

const char HELP[] =
    "Usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n"
    "  --help     print this help and exit (as the only argument)\n"
    "  --version  print the version and exit (as the only argument)\n";

}  // namespace

int main(int argc, char* argv[]) {
  // As the only argument; with five or more, "--help" is a file name like any other.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    return std::fputs(HELP, stdout) < 0 || std::fflush(stdout) != 0 ? FAILURE_STATUS : 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    return std::printf("errtrap %s\n", VELT_VERSION) < 0 || std::fflush(stdout) != 0
               ? FAILURE_STATUS
               : 0;
  }
  if (argc - 1 < errtrap::REQUIRED_ARGS) {
    std::fputs(USAGE, stderr);
    return FAILURE_STATUS;
  }
  return errtrap::run(argv + 1) == 0 ? 0 : FAILURE_STATUS;
}

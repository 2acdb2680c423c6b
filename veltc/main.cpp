// veltc: compiles an RCL control file into an RCB control file.
#include <cstdio>
#include <new>
#include <string>

#include "compile.h"
#include "front_end.h"

int main(int argc, char** argv) {
  veltc::console con{stdin, stdout};
  int status = 255;
  try {
    veltc::print_logo(stdout);
    std::string progname;
    if (veltc::analyze_command_line(argc - 1, argv + 1, progname, con) &&
        veltc::veltc(progname, stdout) == 0) {
      std::fputs("DONE\n", stdout);
      status = 0;
    }
  } catch (const std::bad_alloc&) {
    std::fputs("Error : Out of memory.\n", stdout);
  }
  // A message that cannot reach standard output is a failure too.
  if (std::fflush(stdout) != 0) status = 255;
  return status;
}

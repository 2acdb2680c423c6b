// veltc: compiles an RCL control file into an RCB control file.
#include <cstdio>
#include <new>
#include <string>

#include "compile.h"
#include "front_end.h"
#include "options.h"

int main(int argc, char** argv) {
  veltc::options opt = veltc::parse_options(argc - 1, argv + 1);
  veltc::console con{stdin, stdout};
  int status = 255;
  try {
    if (opt.help || opt.version) {
      if (opt.help)
        veltc::print_usage(stdout);
      else
        veltc::print_version(stdout);
      status = 0;
    } else {
      if (!opt.quiet) veltc::print_logo(stdout);
      veltc::run_files files;
      bool settled = true;
      if (opt.has_rcl) {
        files = veltc::default_files(veltc::base_name_of(opt.rcl));
        files.rcl_path = opt.rcl;
      } else {
        std::string progname;
        settled = veltc::analyze_command_line(opt, progname, con);
        files = veltc::default_files(progname);
      }
      if (opt.has_rcb) files.rcb_path = opt.rcb;
      if (settled && veltc::veltc(files, stdout) == 0) {
        if (!opt.quiet) std::fputs("DONE\n", stdout);
        status = 0;
      }
    }
  } catch (const std::bad_alloc&) {
    std::fputs("Error : Out of memory.\n", stdout);
  }
  // A message that cannot reach standard output is a failure too.
  if (std::fflush(stdout) != 0) status = 255;
  return status;
}

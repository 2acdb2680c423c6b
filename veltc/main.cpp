// veltc: compiles an RCL control file into an RCB control file.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "compile.h"
#include "front_end.h"
#include "options.h"
#include "process_start.h"
#include "report.h"

namespace {

// The test build reads its seams from the environment; veltc itself has none.
veltc::replace_seams seams() {
  veltc::replace_seams s;
#ifdef VELTC_TEST_SEAMS
  if (const char* v = std::getenv("VELTC_SEAM_SIGNAL")) s.signal_before_commit = std::atoi(v);
  s.named_temp_only = std::getenv("VELTC_SEAM_NAMED_TEMP") != nullptr;
#endif
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const veltc::process_start start = veltc::start_process();
  veltc::options opt = veltc::parse_options(argc - 1, argv + 1);
  veltc::console con{stdin, stdout, opt.gnu_diagnostics ? stderr : nullptr};
  // Every message must have reached standard output (with --diagnostics=gnu,
  // standard error) before a file is replaced: a run whose output fails
  // changes no file.
  auto output_ok = [&start, &con] {
    return !start.stdout_closed && std::fflush(stdout) == 0 && !std::ferror(stdout) &&
           !(con.gnu && std::ferror(con.gnu));
  };
  veltc::replace_context ctx{output_ok, seams()};
  int status = 255;
  veltc::run_files files;
  try {
    // Under --batch a fault of the command line stops the run before anything
    // is read; any other run ignores the faulty argument.
    const bool refused = opt.batch && !opt.error.empty();
    if ((opt.help || opt.version) && !refused) {
      if (opt.help)
        veltc::print_usage(stdout);
      else
        veltc::print_version(stdout);
      status = 0;
    } else {
      if (!opt.quiet) veltc::print_logo(stdout);
      bool settled = !refused;
      if (refused) {
        const veltc::gnu_sink sink{con.gnu, "veltc"};
        veltc::report_failure(stdout, &sink, "Error : ", "%s", opt.error.c_str());
      } else if (opt.has_rcl) {
        files = veltc::default_files(veltc::base_name_of(opt.rcl));
        files.rcl_path = opt.rcl;
      } else {
        std::string progname;
        settled = veltc::analyze_command_line(opt, progname, con, ctx);
        files = veltc::default_files(progname);
      }
      if (opt.has_rcb) files.rcb_path = opt.rcb;
      files.gnu = con.gnu;
      files.check = opt.check;
      if (settled && veltc::veltc(files, stdout, ctx) == 0) {
        if (!opt.quiet) std::fputs("DONE\n", stdout);
        status = 0;
      }
    }
  } catch (const std::bad_alloc&) {
    const veltc::gnu_sink sink{con.gnu, files.rcl_path.empty() ? "veltc" : files.rcl_path};
    veltc::report_failure(stdout, &sink, "Error : ", "Out of memory.");
  }
  // A message that cannot reach standard output is a failure too.
  if (!output_ok()) status = 255;
  return status;
}

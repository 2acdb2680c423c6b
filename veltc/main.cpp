// veltc: compiles an RCL control file into an RCB control file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "common/target_path.h"
#ifdef VELTC_TEST_SEAMS
#include "common/test_seams.h"
#endif
#include "veltc/front_end.h"
#include "veltc/options.h"
#include "veltc/process_start.h"
#include "veltc/report.h"
#include "veltc/run.h"

namespace {

// The test build reads its seams from the environment; veltc itself has none.
velt::replace_seams seams() {
#ifdef VELTC_TEST_SEAMS
  return velt::seams_from_environment("VELTC_SEAM_");
#else
  return {};
#endif
}

// Not the replacement's but the run's: reading the RCL file fails (EIO) at
// this byte, as a disk that fails in the middle of a file; -1 for none.
int64_t fail_read_at() {
#ifdef VELTC_TEST_SEAMS
  if (const char* v = std::getenv("VELTC_SEAM_FAIL_READ_AT")) return std::atoll(v);
#endif
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const veltc::process_start start = veltc::start_process();
  veltc::options opt = veltc::parse_options(argc - 1, argv + 1);
  // With the RCB bytes on standard output (--rcb=-, or a path that is
  // standard output's own file), every message and prompt goes to standard
  // error, so that standard output holds those bytes and nothing else.
  const bool rcb_on_stdout = opt.has_rcb && (opt.rcb == "-" || velt::is_standard_output(opt.rcb));
  FILE* messages = rcb_on_stdout ? stderr : stdout;
  veltc::console con{stdin, messages, opt.gnu_diagnostics ? stderr : nullptr};
  // Every message must have reached its output (with --diagnostics=gnu,
  // standard error too) before a file is replaced: a run whose output fails
  // changes no file.
  auto output_ok = [&start, &con, messages] {
    return !start.stdout_closed && std::fflush(messages) == 0 && !std::ferror(messages) &&
           !(con.gnu && std::ferror(con.gnu));
  };
  velt::replace_context ctx{output_ok, seams()};
  ctx.sync = !opt.no_sync;
  ctx.temp_prefix = ".veltc-";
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
      if (!opt.quiet) veltc::print_logo(messages);
      bool settled = !refused;
      if (refused) {
        const veltc::gnu_sink sink{con.gnu, "veltc"};
        veltc::report_failure(messages, &sink, "Error : ", "%s", opt.error.c_str());
      } else if (rcb_on_stdout && (start.stdout_closed || isatty(1))) {
        // Binary bytes are no use on a terminal: refused before anything is read.
        const std::string base = opt.rcl_on_stdin
                                     ? veltc::stdin_files().base_name
                                     : veltc::base_name_of(opt.has_rcl ? opt.rcl : opt.name);
        veltc::report_file_refusal(
            messages, con.gnu, opt.rcb,
            start.stdout_closed ? "standard output is closed" : "standard output is a terminal",
            "Error : ", "Cannot write RCB file \"%s\".", base.c_str());
        settled = false;
      } else if (opt.rcl_on_stdin) {
        files = veltc::stdin_files();
        files.stdin_closed = start.stdin_closed;
      } else if (opt.has_rcl) {
        files = veltc::default_files(veltc::base_name_of(opt.rcl));
        files.rcl_path = opt.rcl;
      } else {
        std::string progname;
        settled = veltc::analyze_command_line(opt, progname, con, ctx);
        files = veltc::default_files(progname);
      }
      if (opt.has_rcb) files.rcb_path = opt.rcb;
      files.rcb_on_stdout = rcb_on_stdout;
      files.gnu = con.gnu;
      files.check = opt.check;
      files.explain = opt.has_explain;
      files.explain_name = opt.explain;
      files.fail_read_at = fail_read_at();
      if (settled && veltc::veltc(files, messages, ctx) == 0) {
        if (!opt.quiet) std::fputs("DONE\n", messages);
        status = 0;
      }
    }
  } catch (const std::bad_alloc&) {
    const veltc::gnu_sink sink{con.gnu, files.rcl_path.empty() ? "veltc" : files.rcl_path};
    veltc::report_failure(messages, &sink, "Error : ", "Out of memory.");
  }
  // A message that cannot reach its output is a failure too.
  if (!output_ok()) status = 255;
  return status;
}

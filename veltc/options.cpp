#include "options.h"

#include <cstring>

#include "velt_version.h"

namespace veltc {

namespace {

// The options' texts and their usage lines, in the order --help lists them.
enum option_code {
  OPT_HELP,
  OPT_VERSION,
  OPT_BATCH,
  OPT_QUIET,
  OPT_RCL,
  OPT_RCB,
  OPT_GNU,
  OPT_NO_SYNC
};
struct option_row {
  option_code code;
  const char* text;  // the whole argument, or its part up to and with "="
  bool takes_value;
  const char* usage;
};
const option_row OPTION_ROWS[] = {
    {OPT_HELP, "--help", false, "  --help             print this usage and exit"},
    {OPT_VERSION, "--version", false, "  --version          print the version and exit"},
    {OPT_BATCH, "--batch", false,
     "  --batch            never read standard input: no prompt, no default RCL file"},
    {OPT_QUIET, "--quiet", false, "  --quiet            print no banner and no DONE"},
    {OPT_RCL, "--rcl=", true,
     "  --rcl=PATH         read the RCL file PATH (the base name still names it)"},
    {OPT_RCB, "--rcb=", true, "  --rcb=PATH         write the RCB file to PATH"},
    {OPT_GNU, "--diagnostics=gnu", false,
     "  --diagnostics=gnu  also print each warning and error on standard error as "
     "PATH:LINE:COLUMN"},
    {OPT_NO_SYNC, "--no-sync", false,
     "  --no-sync          do not flush the RCB file to the disk before it replaces the old one"},
};

}  // namespace

options parse_options(int argc, const char* const* argv) {
  options opt;
  for (int i = 0; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      opt.has_name = true;
      opt.name = arg;
      continue;
    }
    for (const option_row& row : OPTION_ROWS) {
      size_t n = std::strlen(row.text);
      if (row.takes_value ? std::strncmp(arg, row.text, n) != 0 : std::strcmp(arg, row.text) != 0)
        continue;
      const char* value = arg + n;
      switch (row.code) {
        case OPT_HELP:
          opt.help = true;
          break;
        case OPT_VERSION:
          opt.version = true;
          break;
        case OPT_BATCH:
          opt.batch = true;
          break;
        case OPT_QUIET:
          opt.quiet = true;
          break;
        case OPT_RCL:
          opt.has_rcl = true;
          opt.rcl = value;
          break;
        case OPT_RCB:
          opt.has_rcb = true;
          opt.rcb = value;
          break;
        case OPT_GNU:
          opt.gnu_diagnostics = true;
          break;
        case OPT_NO_SYNC:
          opt.no_sync = true;
          break;
      }
    }
  }
  return opt;
}

void print_usage(FILE* out) {
  std::fputs("Usage: veltc [OPTION]... [NAME]\n", out);
  for (const option_row& row : OPTION_ROWS) std::fprintf(out, "%s\n", row.usage);
}

void print_version(FILE* out) { std::fputs("veltc " VELT_VERSION "\n", out); }

}  // namespace veltc

#include "veltc/options.h"

#include <cstring>
#include <string_view>

#include "rcl/suggest.h"
#include "velt_version.h"

namespace veltc {

namespace {

// The options' texts and their usage lines, in the order --help lists them.
enum option_code {
  OPT_HELP,
  OPT_VERSION,
  OPT_BATCH,
  OPT_CHECK,
  OPT_QUIET,
  OPT_RCL,
  OPT_RCB,
  OPT_GNU,
  OPT_NO_SYNC,
  OPT_EXPLAIN
};
struct option_row {
  option_code code;
  const char* text;   // the whole argument, or its part up to and with "="
  const char* value;  // what follows the "=" ("path", "name"), or null for no value
  const char* usage;
};
const option_row OPTION_ROWS[] = {
    {OPT_HELP, "--help", nullptr, "  --help             print this usage and exit"},
    {OPT_VERSION, "--version", nullptr, "  --version          print the version and exit"},
    {OPT_BATCH, "--batch", nullptr,
     "  --batch            never read standard input: no prompt, no default RCL file"},
    {OPT_CHECK, "--check", nullptr,
     "  --check            compile as --batch does, report every error, write no file"},
    {OPT_QUIET, "--quiet", nullptr, "  --quiet            print no banner and no DONE"},
    {OPT_RCL, "--rcl=", "path",
     "  --rcl=PATH         read the RCL file PATH, - for standard input (the base name names it)"},
    {OPT_RCB, "--rcb=", "path", "  --rcb=PATH         write the RCB file to PATH"},
    {OPT_GNU, "--diagnostics=gnu", nullptr,
     "  --diagnostics=gnu  print each warning and error on standard error as "
     "PATH:LINE:COLUMN"},
    {OPT_NO_SYNC, "--no-sync", nullptr,
     "  --no-sync          do not flush the RCB file to the disk before it replaces the old one"},
    {OPT_EXPLAIN, "--explain=", "name",
     "  --explain=NAME     print which statement turns NAME on or off in each list"},
};

// An option's name: its text without the leading "--" and from "=" on.
std::string_view name_of(const char* text) {
  std::string_view name(text + 2);
  return name.substr(0, name.find('='));
}

// "Unknown option" for arg, with the option whose name is closest to arg's,
// if one is close enough.
std::string unknown_option(const char* arg) {
  std::string_view name = name_of(arg);
  const option_row* best = nullptr;
  int best_distance = 0;
  for (const option_row& row : OPTION_ROWS) {
    std::string_view candidate = name_of(row.text);
    int d = rcl::edit_distance(name.data(), name.size(), candidate.data(), candidate.size());
    if (rcl::close_enough(name.size(), d) && (!best || d < best_distance)) {
      best = &row;
      best_distance = d;
    }
  }
  std::string message = "Unknown option \"" + std::string(arg) + "\"";
  if (!best) return message + ".";
  std::string_view suggested = best->text;
  if (best->value) suggested.remove_suffix(1);  // the "="
  return message + "; did you mean \"" + std::string(suggested) + "\"?";
}

std::string more_than_one(const char* what, const std::string& first, const std::string& second) {
  return std::string("More than one ") + what + " file named: \"" + first + "\" and \"" + second +
         "\".";
}

// The faults found so far: the first one, and the first one not about --rcb
// (--check ignores that option).
struct faults {
  std::string first;
  std::string first_not_rcb;
  void note(std::string message, bool about_rcb) {
    if (first.empty()) first = message;
    if (!about_rcb && first_not_rcb.empty()) first_not_rcb = std::move(message);
  }
};

// "--rcl=-" reads the RCL text from standard input: no prompt may read it
// too, so the run is a batch run, and with no name to derive the RCB file's
// from, a run that writes one must be told where.
void note_rcl_on_stdin(options& opt, faults& found) {
  opt.rcl_on_stdin = true;
  opt.batch = true;
  if (!opt.check && !opt.has_rcb) found.note("Option \"--rcl=-\" needs \"--rcb=PATH\".", false);
}

}  // namespace

options parse_options(int argc, const char* const* argv) {
  options opt;
  faults found;
  std::string rcl_named;  // the first RCL file named, by a name or by --rcl
  for (int i = 0; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      if (!rcl_named.empty()) found.note(more_than_one("RCL", rcl_named, arg), false);
      if (rcl_named.empty()) rcl_named = arg;
      opt.has_name = true;
      opt.name = arg;
      continue;
    }
    if (arg[1] != '-') continue;  // a single-dash argument means nothing
    const option_row* match = nullptr;
    const char* value = nullptr;
    bool apart = false;  // the value is the next argument
    for (const option_row& row : OPTION_ROWS) {
      size_t n = std::strlen(row.text);
      if (!row.value) {
        if (std::strcmp(arg, row.text) == 0) match = &row;
      } else if (std::strncmp(arg, row.text, n) == 0) {
        match = &row;
        value = arg + n;
      } else if (std::strncmp(arg, row.text, n - 1) == 0 && arg[n - 1] == '\0') {
        // The blank form: the next argument is the value.
        match = &row;
        apart = true;
        if (i + 1 < argc) value = argv[++i];
      }
      if (match) break;
    }
    if (!match) {
      found.note(unknown_option(arg), false);
      continue;
    }
    const bool about_rcb = match->code == OPT_RCB;
    if (match->value && (!value || !*value)) {
      std::string option(match->text, std::strlen(match->text) - 1);
      found.note("Option \"" + option + "\" needs a " + match->value + ".", about_rcb);
      // Still a check: an --explain without its name reports that and writes nothing.
      if (match->code == OPT_EXPLAIN) opt.has_explain = true;
      continue;
    }
    switch (match->code) {
      case OPT_HELP:
        opt.help = true;
        break;
      case OPT_VERSION:
        opt.version = true;
        break;
      case OPT_BATCH:
        opt.batch = true;
        break;
      case OPT_CHECK:
        opt.check = true;
        break;
      case OPT_QUIET:
        opt.quiet = true;
        break;
      case OPT_RCL:
        if (!rcl_named.empty()) found.note(more_than_one("RCL", rcl_named, value), false);
        if (rcl_named.empty()) rcl_named = value;
        opt.has_rcl = true;
        opt.rcl = value;
        break;
      case OPT_RCB:
        if (opt.has_rcb) found.note(more_than_one("RCB", opt.rcb, value), true);
        opt.has_rcb = true;
        opt.rcb = value;
        break;
      case OPT_GNU:
        opt.gnu_diagnostics = true;
        break;
      case OPT_NO_SYNC:
        opt.no_sync = true;
        break;
      case OPT_EXPLAIN:
        // One explanation a run, as one RCL file.
        if (opt.has_explain && !opt.explain.empty())
          found.note(
              "More than one name to explain: \"" + opt.explain + "\" and \"" + value + "\".",
              false);
        opt.has_explain = true;
        opt.explain = value;
        opt.explain_apart = apart;
        break;
    }
  }
  // An explanation is a check that prints nine lines and nothing else of its own.
  if (opt.has_explain) opt.check = opt.quiet = true;
  if (opt.has_rcl && opt.rcl == "-") note_rcl_on_stdin(opt, found);
  if (opt.check) {
    // A check writes nothing: where the RCB file would go does not matter.
    opt.batch = true;
    opt.has_rcb = false;
    opt.rcb.clear();
  }
  opt.error = opt.check ? found.first_not_rcb : found.first;
  return opt;
}

void print_usage(FILE* out) {
  std::fputs("Usage: veltc [OPTION]... [NAME]\n", out);
  for (const option_row& row : OPTION_ROWS) std::fprintf(out, "%s\n", row.usage);
}

void print_version(FILE* out) { std::fputs("veltc " VELT_VERSION "\n", out); }

}  // namespace veltc

// veltc's command line: the long options and the name argument.
#pragma once

#include <cstdio>
#include <string>

namespace veltc {

/// What the command line asks for.
struct options {
  bool help = false;             // --help: print the usage, nothing else
  bool version = false;          // --version: print the version, nothing else
  bool batch = false;            // --batch: never read standard input
  bool check = false;            // --check: as --batch, and no file is written
  bool quiet = false;            // --quiet: no banner, no DONE
  bool gnu_diagnostics = false;  // --diagnostics=gnu: warnings and errors on stderr instead
  bool no_sync = false;          // --no-sync: no flush before or after the rename
  bool has_rcl = false;          // --rcl=PATH given
  bool rcl_on_stdin = false;     // and PATH is "-": the RCL text is standard input
  bool has_rcb = false;          // --rcb=PATH given
  bool has_explain = false;      // --explain=NAME given: as --check and --quiet, then explain NAME
  std::string rcl;               // its PATH
  std::string rcb;               // its PATH
  std::string explain;           // that NAME, as given
  bool explain_apart = false;    // NAME was the argument after "--explain"
  bool has_name = false;         // an argument that does not begin with "-" was given
  std::string name;              // the last such argument
  std::string error;             // the first fault of the command line, as its message says it
};

/// Reads the arguments that follow the program's name, in order. The last
/// argument that does not begin with "-" is the name; of those that begin
/// with "--", the options above count (--rcl and --rcb take the rest of the
/// argument after "=", or else the next argument, whatever it begins with;
/// the last of each wins; so does --explain with its name), and every
/// single-dash one is ignored. --explain sets check and quiet too, and
/// --rcl=- sets batch: the RCL text is standard input, so no prompt may read
/// it. The first fault (an unknown "--" argument, an option without its
/// value, a second RCL or RCB file, a second name to explain, --rcl=- without
/// --rcb; with --check, none about --rcb) is kept in error: a run with
/// --batch reports it and stops, any other goes on without the faulty
/// argument, as it always ignored an unknown one.
options parse_options(int argc, const char* const* argv);

/// Prints "Usage: veltc ..." and one line per option to out.
void print_usage(FILE* out);

/// Prints "veltc VERSION" to out.
void print_version(FILE* out);

}  // namespace veltc

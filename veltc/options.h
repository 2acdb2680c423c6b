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
  bool quiet = false;            // --quiet: no banner, no DONE
  bool gnu_diagnostics = false;  // --diagnostics=gnu: warnings and errors also on stderr
  bool no_sync = false;          // --no-sync: no fdatasync before the rename
  bool has_rcl = false;          // --rcl=PATH given
  bool has_rcb = false;          // --rcb=PATH given
  std::string rcl;               // its PATH
  std::string rcb;               // its PATH
  bool has_name = false;         // an argument that does not begin with "-" was given
  std::string name;              // the last such argument
};

/// Reads the arguments that follow the program's name. The last argument
/// that does not begin with "-" is the name; of those that do, the options
/// above count (the last --rcl and --rcb win) and every other one is ignored.
options parse_options(int argc, const char* const* argv);

/// Prints "Usage: veltc ..." and one line per option to out.
void print_usage(FILE* out);

/// Prints "veltc VERSION" to out.
void print_version(FILE* out);

}  // namespace veltc

// rcbdump [--help] [--version] [--json | --one-per-line | --explain=NAME] FILE:
// prints the RCB file FILE (- for standard input) as RCL text that veltc
// compiles back into the same bytes, one name a line with --one-per-line, as
// one JSON object with --json, or, with --explain, whether each list enables
// NAME. A file fault goes to standard error with status 255, and then
// nothing is printed on standard output; a usage error has status 2.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "rcb.h"
#include "rcbdump/explain.h"
#include "rcbdump/json_writer.h"
#include "rcbdump/rcl_writer.h"
#include "velt_version.h"

namespace {

constexpr int FAILURE = 255;
constexpr int USAGE_ERROR = 2;
constexpr const char* USAGE =
    "usage: rcbdump [--help] [--version] [--json | --one-per-line | --explain=NAME] FILE\n";
constexpr const char* HELP =
    "Usage: rcbdump [--help] [--version] [--json | --one-per-line | --explain=NAME] FILE\n"
    "  -               read the RCB file from standard input\n"
    "  --json          print the file as one JSON object\n"
    "  --one-per-line  print each name of a list on a line of its own\n"
    "  --explain=NAME  print, for each list, whether it enables NAME\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n";

// What the file is printed as.
enum class output_form { rcl, rcl_one_per_line, json, explain };

// explain: the name to explain, as the command line gave it.
std::string text_for(const rcb_file* file, output_form form, const char* explain) {
  switch (form) {
    case output_form::explain:
      return rcbdump::explanation(file, explain);
    case output_form::json:
      return rcbdump::json_text(file);
    case output_form::rcl_one_per_line:
      return rcbdump::rcl_text(file, rcbdump::rcl_layout::one_per_line);
    case output_form::rcl:
      break;
  }
  return rcbdump::rcl_text(file);
}

// Prints the RCB file at path ("-": standard input) in form; returns the exit
// status.
int dump(const char* path, output_form form, const char* explain) {
  rcb_file* file = nullptr;
  rcb_error err;
  bool from_stdin = std::strcmp(path, "-") == 0;
  const char* name = from_stdin ? "standard input" : path;
  if ((from_stdin ? rcb_open_fd(STDIN_FILENO, name, &file, &err) : rcb_open(path, &file, &err)) !=
      RCB_OK) {
    std::fprintf(stderr, "rcbdump: %s\n", err.message);
    return FAILURE;
  }
  std::string text;
  try {
    text = text_for(file, form, explain);
  } catch (const std::bad_alloc&) {
    rcb_close(file);
    std::fprintf(stderr, "rcbdump: %s: out of memory\n", name);
    return FAILURE;
  }
  rcb_close(file);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "rcbdump: cannot write standard output: %s\n", std::strerror(errno));
    return FAILURE;
  }
  return 0;
}

// Prints text on standard output; 0, or 255 when it cannot be written.
int print(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "rcbdump: cannot write standard output: %s\n", std::strerror(errno));
    return FAILURE;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  int files = 0;
  bool options_done = false;
  bool json = false;
  bool one_per_line = false;
  const char* explain = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--help") == 0) return print(HELP);
      if (std::strcmp(arg, "--version") == 0) return print("rcbdump " VELT_VERSION "\n");
      if (std::strcmp(arg, "--json") == 0) {
        json = true;
        continue;
      }
      if (std::strcmp(arg, "--one-per-line") == 0) {
        one_per_line = true;
        continue;
      }
      if (std::strncmp(arg, "--explain", 9) == 0 && (arg[9] == '\0' || arg[9] == '=')) {
        // --explain=NAME, or --explain NAME as the blank form.
        explain = arg[9] == '=' ? arg + 10 : (i + 1 < argc ? argv[++i] : "");
        if (*explain == '\0') {
          std::fprintf(stderr, "rcbdump: option \"--explain\" needs a name\n%s", USAGE);
          return USAGE_ERROR;
        }
        continue;
      }
      if (std::strcmp(arg, "--") == 0) {
        options_done = true;
        continue;
      }
      std::fprintf(stderr, "rcbdump: unknown option \"%s\"\n%s", arg, USAGE);
      return USAGE_ERROR;
    }
    path = arg;
    files++;
  }
  if (json && one_per_line) {
    std::fprintf(stderr, "rcbdump: --json and --one-per-line exclude each other\n%s", USAGE);
    return USAGE_ERROR;
  }
  if (explain && (json || one_per_line)) {
    std::fprintf(stderr, "rcbdump: --explain and %s exclude each other\n%s",
                 json ? "--json" : "--one-per-line", USAGE);
    return USAGE_ERROR;
  }
  if (files != 1) {
    std::fputs(USAGE, stderr);
    return USAGE_ERROR;
  }
  output_form form = explain        ? output_form::explain
                     : json         ? output_form::json
                     : one_per_line ? output_form::rcl_one_per_line
                                    : output_form::rcl;
  return dump(path, form, explain);
}

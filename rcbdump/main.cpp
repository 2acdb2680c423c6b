// rcbdump [--help] [--version] FILE: prints the RCB file FILE (- for standard
// input) as RCL text that veltc compiles back into the same bytes. A file
// fault goes to standard error with status 255, and then nothing is printed
// on standard output; a usage error has status 2.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "rcb.h"
#include "rcl_writer.h"
#include "velt_version.h"

namespace {

constexpr int FAILURE = 255;
constexpr int USAGE_ERROR = 2;
constexpr const char* USAGE = "usage: rcbdump [--help] [--version] FILE\n";
constexpr const char* HELP =
    "Usage: rcbdump [--help] [--version] FILE\n"
    "  -          read the RCB file from standard input\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

// Prints the RCL text for the RCB file at path ("-": standard input); returns
// the exit status.
int dump(const char* path) {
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
    text = rcbdump::rcl_text(file);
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
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!options_done && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--help") == 0) return print(HELP);
      if (std::strcmp(arg, "--version") == 0) return print("rcbdump " VELT_VERSION "\n");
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
  if (files != 1) {
    std::fputs(USAGE, stderr);
    return USAGE_ERROR;
  }
  return dump(path);
}

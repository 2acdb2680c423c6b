// rclfmt: lays RCL files out in the one style rcbdump writes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rclfmt/format.h"
#include "rclfmt/replace.h"
#include "velt_version.h"
#include "veltc/report.h"

namespace {

constexpr int CHANGED = 1;
constexpr int FAILED = 255;
constexpr int USAGE = 2;

const char USAGE_TEXT[] =
    "Usage: rclfmt [--check] [--write] [FILE...]\n"
    "Lays RCL files out in one fixed style. Without FILE, or with -, reads\n"
    "standard input and writes standard output.\n"
    "  --check    write nothing; name each file that would change, exit 1 if any\n"
    "  --write    replace each file that would change with its formatted text\n"
    "  --help     print this help\n"
    "  --version  print the version\n";

struct options {
  bool check = false;
  bool write = false;
  std::vector<std::string> files;
};

bool read_whole(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

// Formats one file as the options say; returns 0, CHANGED or FAILED.
int format_one(const options& opt, const std::string& path) {
  std::string text;
  errno = 0;
  if (!read_whole(path, text)) {
    std::fprintf(stderr, "rclfmt: %s: cannot read: %s\n", path.c_str(),
                 std::strerror(errno ? errno : EIO));
    return FAILED;
  }
  const rclfmt::format_result result = rclfmt::format_rcl(text);
  if (!result.formatted) {
    // The error as veltc prints it for editors, path and text escaped alike.
    const rcl::diagnostic& d = result.error_record;
    const veltc::gnu_sink gnu{stderr, path};
    veltc::report(nullptr, &gnu, veltc::STATEMENT_ERROR, d.editor_line, d.column, "%s",
                  d.editor_text.c_str());
    return FAILED;
  }
  const bool changed = result.text != text;
  if (opt.check && changed) std::printf("%s\n", path.c_str());
  if (opt.write && path != "-") {
    if (!changed) return 0;
    std::string error = rclfmt::replace_whole(path, result.text);
    if (!error.empty()) {
      std::fprintf(stderr, "rclfmt: %s: %s\n", path.c_str(), error.c_str());
      return FAILED;
    }
    return opt.check ? CHANGED : 0;
  }
  if (!opt.check) std::fwrite(result.text.data(), 1, result.text.size(), stdout);
  return changed && opt.check ? CHANGED : 0;
}

}  // namespace

int main(int argc, char** argv) {
  options opt;
  bool only_files = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      opt.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--check") {
      opt.check = true;
    } else if (arg == "--write") {
      opt.write = true;
    } else if (arg == "--help") {
      std::fputs(USAGE_TEXT, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("rclfmt %s\n", VELT_VERSION);
      return 0;
    } else {
      std::fprintf(stderr, "rclfmt: unknown option %s\n%s", arg.c_str(), USAGE_TEXT);
      return USAGE;
    }
  }
  if (opt.files.empty()) opt.files.push_back("-");
  int status = 0;
  for (const std::string& path : opt.files) {
    int one = format_one(opt, path);
    if (one == FAILED || status == FAILED)
      status = FAILED;
    else if (one == CHANGED)
      status = CHANGED;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "rclfmt: cannot write standard output\n");
    return FAILED;
  }
  return status;
}

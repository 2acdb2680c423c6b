// rclfmt: lays RCL files out in the one style rcbdump writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "common/replace_file.h"
#ifdef RCLFMT_TEST_SEAMS
#include "common/test_seams.h"
#endif
#include "rclfmt/format.h"
#include "velt_version.h"
#include "veltc/report.h"

namespace {

// These also serve as results of format_one; main lets 255 outrank 1, and 1 outrank 0.
constexpr int CHANGED = 1;
constexpr int FAILED = 255;
// Given for an unknown option, before any file is read.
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

// The replacement's seams: none, but in the test build rclfmt_seams.
velt::replace_seams seams() {
#ifdef RCLFMT_TEST_SEAMS
  return velt::seams_from_environment("RCLFMT_SEAM_");
#else
  return {};
#endif
}

// Reads path ("-": standard input) whole; st gets the file's status.
velt::read_outcome read_whole(const std::string& path, std::string& text, struct stat& st) {
  if (path != "-") return velt::read_file(AT_FDCWD, path.c_str(), text, {}, &st);
  if (fstat(0, &st) != 0) return {velt::READ_FAILED, errno};
  return velt::read_all(0, text);
}

// Why a replacement failed, after "rclfmt: PATH: ".
std::string replace_failure(const velt::replace_outcome& out) {
  const char* reason = std::strerror(out.error ? out.error : EIO);
  if (out.result == velt::CANNOT_CREATE) return std::string("cannot replace it: ") + reason;
  return std::string("cannot write: ") + reason;
}

// Formats one file as the options say; returns 0, CHANGED or FAILED.
int format_one(const options& opt, const velt::replace_context& ctx, const std::string& path) {
  std::string text;
  struct stat st;
  const velt::read_outcome read = read_whole(path, text, st);
  if (read.status != velt::READ_WHOLE) {
    std::fprintf(stderr, "rclfmt: %s: cannot read: %s\n", path.c_str(),
                 std::strerror(read.status == velt::READ_NO_MEMORY ? ENOMEM
                               : read.error                        ? read.error
                                                                   : EIO));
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
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "rclfmt: %s: not a regular file\n", path.c_str());
      return FAILED;
    }
    // No same-file refusal: the file read is the one replaced. Should it go
    // between the read and the write, the new one gets 0600 less the umask,
    // as a new RCB file does.
    iovec piece = {const_cast<char*>(result.text.data()), result.text.size()};
    const velt::replace_outcome out =
        velt::replace_file(path, 0600, velt::file_content{&piece, 1}, ctx);
    if (out.result != velt::REPLACED) {
      std::fprintf(stderr, "rclfmt: %s: %s\n", path.c_str(), replace_failure(out).c_str());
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
  velt::replace_context ctx;
  ctx.seams = seams();
  ctx.temp_prefix = ".rclfmt-";
  int status = 0;
  for (const std::string& path : opt.files) {
    int one = format_one(opt, ctx, path);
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

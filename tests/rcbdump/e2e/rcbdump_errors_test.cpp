// rcbdump as a user runs it, on files it must refuse: the message names the
// file and the fault, the status is 255 and standard output stays empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "handmade_rcb.h"
#include "rcb_refusals.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

// Whatever it is printed as, a refused file prints nothing on standard output:
// the whole table for the RCL text, every eighth row for the other forms
// (the file is refused before any form is chosen).
TEST(RcbdumpErrors, RefusesEachFaultWithItsMessage) {
  const struct {
    const char* option;
    size_t stride;
  } forms[] = {{"--", 1}, {"--json", 8}, {"--one-per-line", 8}, {"--explain=a", 8}};
  std::vector<refusal_case> cases = refusal_cases();
  for (const auto& form : forms) {
    SCOPED_TRACE(form.option);
    for (size_t i = 0; i < cases.size(); i += form.stride) {
      const refusal_case& c = cases[i];
      SCOPED_TRACE(c.what);
      testsupport::temp_dir dir;
      ASSERT_TRUE(testsupport::write_file(dir.file("bad.rcb"), c.bytes));
      testsupport::run_result r =
          testsupport::run_program({RCBDUMP_PATH, form.option, "bad.rcb"}, dir.path());
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, std::string("rcbdump: bad.rcb: ") + c.message + "\n");
    }
  }
}

struct usage_case {
  const char* what;
  std::vector<std::string> args;
  int status;
  const char* out;
  const char* err;
};

const char* const USAGE =
    "usage: rcbdump [--help] [--version] [--json | --one-per-line | --explain=NAME] FILE\n";
const char* const HELP =
    "Usage: rcbdump [--help] [--version] [--json | --one-per-line | --explain=NAME] FILE\n"
    "  -               read the RCB file from standard input\n"
    "  --json          print the file as one JSON object\n"
    "  --one-per-line  print each name of a list on a line of its own\n"
    "  --explain=NAME  print, for each list, whether it enables NAME\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n";

// The command line: a usage error has status 2 and changes nothing; --help
// and --version print on standard output and read no file.
TEST(RcbdumpErrors, WantsExactlyOneFile) {
  const std::string UNKNOWN_X = std::string("rcbdump: unknown option \"-x\"\n") + USAGE;
  const std::string UNKNOWN_FROB = std::string("rcbdump: unknown option \"--frob\"\n") + USAGE;
  const std::string BOTH_FORMS =
      std::string("rcbdump: --json and --one-per-line exclude each other\n") + USAGE;
  const std::string UNKNOWN_JSON_VALUE =
      std::string("rcbdump: unknown option \"--json=pretty\"\n") + USAGE;
  const std::string EXPLAIN_NO_NAME =
      std::string("rcbdump: option \"--explain\" needs a name\n") + USAGE;
  const std::string EXPLAIN_JSON =
      std::string("rcbdump: --explain and --json exclude each other\n") + USAGE;
  const std::string EXPLAIN_ONE_PER_LINE =
      std::string("rcbdump: --explain and --one-per-line exclude each other\n") + USAGE;
  const usage_case cases[] = {
      {"no argument", {}, 2, "", USAGE},
      {"two files", {"a.rcb", "b.rcb"}, 2, "", USAGE},
      {"a file and standard input", {"a.rcb", "-"}, 2, "", USAGE},
      {"only the end of options", {"--"}, 2, "", USAGE},
      {"an unknown single-dash option", {"-x", "ok.rcb"}, 2, "", UNKNOWN_X.c_str()},
      {"an unknown long option", {"ok.rcb", "--frob"}, 2, "", UNKNOWN_FROB.c_str()},
      {"--json and --one-per-line",
       {"--json", "--one-per-line", "ok.rcb"},
       2,
       "",
       BOTH_FORMS.c_str()},
      {"--one-per-line and --json",
       {"ok.rcb", "--one-per-line", "--json"},
       2,
       "",
       BOTH_FORMS.c_str()},
      {"--json without a file", {"--json"}, 2, "", USAGE},
      {"--one-per-line with two files", {"--one-per-line", "a.rcb", "b.rcb"}, 2, "", USAGE},
      {"--json with a value", {"--json=pretty", "ok.rcb"}, 2, "", UNKNOWN_JSON_VALUE.c_str()},
      {"--json after --",
       {"--", "--json"},
       255,
       "",
       "rcbdump: --json: cannot open the file: No such file or directory\n"},
      {"--explain=", {"--explain=", "ok.rcb"}, 2, "", EXPLAIN_NO_NAME.c_str()},
      {"--explain last", {"ok.rcb", "--explain"}, 2, "", EXPLAIN_NO_NAME.c_str()},
      {"--explain and --json", {"--json", "--explain=a", "ok.rcb"}, 2, "", EXPLAIN_JSON.c_str()},
      {"--explain and --one-per-line",
       {"--explain", "a", "--one-per-line", "ok.rcb"},
       2,
       "",
       EXPLAIN_ONE_PER_LINE.c_str()},
      {"--explain without a file", {"--explain=a"}, 2, "", USAGE},
      {"--explain with two files", {"--explain=a", "a.rcb", "b.rcb"}, 2, "", USAGE},
      {"--help", {"--help"}, 0, HELP, ""},
      {"--help with a file that does not exist", {"missing.rcb", "--help"}, 0, HELP, ""},
      {"--version", {"--version"}, 0, "rcbdump 1.4\n", ""},
      {"--version before --help", {"--version", "--help"}, 0, "rcbdump 1.4\n", ""},
  };
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::temp_dir dir;
    ASSERT_TRUE(testsupport::write_file(dir.file("ok.rcb"), image().bytes()));
    std::vector<std::string> argv = {RCBDUMP_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testsupport::run_result r = testsupport::run_program(argv, dir.path());
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// "-" reads standard input, refused as a file is; "--" lets a file named
// "-x" through.
TEST(RcbdumpErrors, ReadsStandardInputForADash) {
  testsupport::temp_dir dir;
  testsupport::run_result r = testsupport::run_program({RCBDUMP_PATH, "-"}, dir.path(),
                                                       image().names(RCB_DEBUG, {"a"}).bytes());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("debug          : a\n"), std::string::npos) << r.out;
  r = testsupport::run_program({RCBDUMP_PATH, "-"}, dir.path(),
                               image().set(RCB_WORD_MAGIC, 824).bytes());
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "rcbdump: standard input: the magic number is 824, not 823: this is no RCB file\n");
  ASSERT_TRUE(testsupport::write_file(dir.file("-x"), image().bytes()));
  r = testsupport::run_program({RCBDUMP_PATH, "--", "-x"}, dir.path());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(RcbdumpErrors, NamesAFileItCannotOpenOrRead) {
  testsupport::temp_dir dir;
  // A directory opens but cannot be read, for root as well.
  ASSERT_EQ(mkdir(dir.file("dir.rcb").c_str(), 0700), 0);
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"missing.rcb", "rcbdump: missing.rcb: cannot open the file: No such file or directory\n"},
      {"sub/x.rcb", "rcbdump: sub/x.rcb: cannot open the file: No such file or directory\n"},
      {"dir.rcb", "rcbdump: dir.rcb: cannot read the file: Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testsupport::run_result r = testsupport::run_program({RCBDUMP_PATH, c.path}, dir.path());
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

TEST(RcbdumpErrors, ReportsAFailedWriteOfStandardOutput) {
  testsupport::temp_dir dir;
  ASSERT_TRUE(testsupport::write_file(dir.file("ok.rcb"), image().bytes()));
  testsupport::run_result r =
      testsupport::run_program({RCBDUMP_PATH, "ok.rcb"}, dir.path(), "", [] {
        int fd = open("/dev/full", O_WRONLY);
        if (fd >= 0) dup2(fd, 1);
      });
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(r.err, "rcbdump: cannot write standard output: No space left on device\n");
}

// Limits the program's address space to 32 MiB.
void limit_memory() {
  struct rlimit limit = {32u << 20, 32u << 20};
  setrlimit(RLIMIT_AS, &limit);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

TEST(RcbdumpErrors, ReportsRunningOutOfMemory) {
  if (SANITIZED) GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
  if (testsupport::programs_wrapped())
    GTEST_SKIP() << "the wrapper does not start under an address-space limit";
  testsupport::temp_dir dir;
  // A well-formed file of 64 MiB under a 32 MiB limit: 4 Mi names of 15
  // bytes (a long name would be refused once 64 of its bytes are in).
  const int32_t names = 4 << 20;
  std::string block;
  block.reserve(static_cast<size_t>(names) * 16);
  char name[32];
  for (int32_t i = 0; i < names; i++) {
    snprintf(name, sizeof name, "%015d", static_cast<int>(i));
    block.append(name, 16);  // with its NUL
  }
  ASSERT_TRUE(testsupport::write_file(
      dir.file("big.rcb"), image()
                               .set(rcb_word_count(RCB_DEBUG), names)
                               .set(rcb_word_bytes(RCB_DEBUG), static_cast<int32_t>(block.size()))
                               .append(block)
                               .bytes()));
  testsupport::run_result r =
      testsupport::run_program({RCBDUMP_PATH, "big.rcb"}, dir.path(), "", limit_memory);
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rcbdump: big.rcb: out of memory\n");
}

// The header says how long the file is: an endless device, a sparse file far
// larger than memory and files longer than announced, by path and on standard
// input (a file here; a pipe is read only up to the announced size, below),
// are refused within 32 MiB; so is a sparse file of 2 GiB announcing as many
// empty names, at its second. (Without the limit, as under the sanitizers,
// the same holds.)
TEST(RcbdumpErrors, ReadsNoMoreThanTheHeaderAnnounces) {
  testsupport::temp_dir dir;
  std::string valid = image().names(RCB_DEBUG, {"a"}).bytes();
  ASSERT_TRUE(testsupport::write_file(dir.file("sparse.rcb"), valid));
  ASSERT_EQ(truncate(dir.file("sparse.rcb").c_str(), int64_t{3} << 30), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file("long.rcb"), valid + std::string(48u << 20, 'x')));
  ASSERT_TRUE(testsupport::write_file(dir.file("empty.rcb"),
                                      image()
                                          .set(rcb_word_count(RCB_PRECONDITION), INT32_MAX)
                                          .set(rcb_word_bytes(RCB_PRECONDITION), INT32_MAX)
                                          .bytes()));
  ASSERT_EQ(truncate(dir.file("empty.rcb").c_str(), 132 + int64_t{INT32_MAX}), 0);
  const struct {
    const char* path;
    std::string input;
    std::string message;
  } cases[] = {
      {"/dev/zero", "",
       "rcbdump: /dev/zero: the magic number is 0, not 823: this is no RCB file\n"},
      {"sparse.rcb", "",
       "rcbdump: sparse.rcb: the header and the byte sizes of the name blocks add up to 134 "
       "bytes, but the file is 3221225472 bytes long\n"},
      {"long.rcb", "",
       "rcbdump: long.rcb: the header and the byte sizes of the name blocks add up to 134 "
       "bytes, but the file is 50331782 bytes long\n"},
      {"-", valid + std::string(48u << 20, 'x'),
       "rcbdump: standard input: the header and the byte sizes of the name blocks add up to 134 "
       "bytes, but the file is 50331782 bytes long\n"},
      {"empty.rcb", "",
       "rcbdump: empty.rcb: name 2 of the precondition list repeats an earlier name of that "
       "list\n"},
  };
  bool limited = !SANITIZED && !testsupport::programs_wrapped();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testsupport::run_result r = testsupport::run_program({RCBDUMP_PATH, c.path}, dir.path(),
                                                         c.input, limited ? limit_memory : nullptr);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

// Standard input as a pipe is read up to the size the header announces and no
// further: what follows is not seen, and a writer that stays open costs no
// wait. The output is that for the image as a file. (A watchdog alarm ends a
// program that waits.)
TEST(RcbdumpErrors, ReadsAPipeUpToTheAnnouncedSize) {
  testsupport::temp_dir dir;
  static const std::string IMAGE =
      image().names(RCB_DEBUG, {"alpha", "beta"}).set(RCB_WORD_THRESHOLD, 7).bytes();
  ASSERT_TRUE(testsupport::write_file(dir.file("whole.rcb"), IMAGE));
  testsupport::run_result file = testsupport::run_program({RCBDUMP_PATH, "whole.rcb"}, dir.path());
  ASSERT_EQ(file.exit_status, 0) << file.err;
  ASSERT_NE(file.out, "");
  for (bool writer_stays : {false, true}) {
    SCOPED_TRACE(writer_stays ? "the writer stays open" : "more bytes, then the end");
    testsupport::run_result r =
        testsupport::run_program({RCBDUMP_PATH, "-"}, dir.path(), "", [writer_stays] {
          int fds[2];
          if (pipe(fds) != 0) _exit(126);
          std::string bytes = writer_stays ? IMAGE : IMAGE + "more";
          if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            _exit(126);
          dup2(fds[0], 0);
          close(fds[0]);
          if (!writer_stays) close(fds[1]);
          alarm(20);
        });
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, file.out);
  }
}

}  // namespace

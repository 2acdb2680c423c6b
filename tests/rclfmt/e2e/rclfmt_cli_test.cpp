// rclfmt as a user runs it: standard input, files, --check and --write, and
// a file with an error, which stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

// Runs the built rclfmt in a fresh temporary directory and compares what it leaves: exit status,
// both output streams and the files. The texts below are planted under fixed names, and a table of
// command lines goes through one loop with the same checks. Two further tests cover a symbolic
// link and the chain from veltc through rcbdump to rclfmt, where each program reads what the one
// before it produced.
const char* const MESSY = "DEBUG a  b\n";
const char* const TIDY = "debug          : a b\n";
const char* const BROKEN = "threshold : 5\npostcondtion : foo\n";
const char* const MULTI_LINE = "debug : \"first\nsecond\"\nthreshold : x\n";

struct cli_case {
  const char* name;
  std::vector<std::string> args;  // after rclfmt; files: messy.rcl, tidy.rcl, broken.rcl
  std::string stdin_text;
  // 0 for success, 1 when --check finds a file to change, 2 for a wrong command line, 255 when a
  // file cannot be read or formatted.
  int status;
  std::string out;
  std::string err;
  // The error case expects TIDY here: broken.rcl comes first and fails, yet messy.rcl after it is
  // still rewritten.
  std::string messy_after;  // messy.rcl afterwards
};

TEST(RclfmtProgram, OptionsFilesAndStatus) {
  const cli_case cases[] = {
      {"standard input to standard output", {}, MESSY, 0, TIDY, "", MESSY},
      {"- is standard input", {"-"}, MESSY, 0, TIDY, "", MESSY},
      {"files to standard output",
       {"messy.rcl", "tidy.rcl"},
       "",
       0,
       std::string(TIDY) + TIDY,
       "",
       MESSY},
      {"--check names what would change",
       {"--check", "messy.rcl", "tidy.rcl"},
       "",
       1,
       "messy.rcl\n",
       "",
       MESSY},
      {"--check with nothing to change", {"--check", "tidy.rcl"}, "", 0, "", "", MESSY},
      {"--write replaces the file", {"--write", "messy.rcl", "tidy.rcl"}, "", 0, "", "", TIDY},
      {"an error: reported, status 255, the file untouched",
       {"--write", "broken.rcl", "messy.rcl"},
       "",
       255,
       "",
       "broken.rcl:2:1: error: Unexpected token \"postcondtion\".\n",
       TIDY},
      {"an error's line counts the line feeds of a literal",
       {"multi.rcl"},
       "",
       255,
       "",
       "multi.rcl:3:13: error: Number expected after \"threshold\".\n",
       MESSY},
      {"a missing file",
       {"none.rcl"},
       "",
       255,
       "",
       "rclfmt: none.rcl: cannot read: No such file or directory\n",
       MESSY},
      {"an unknown option", {"--fast"}, "", 2, "", "", MESSY},
  };
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::temp_dir dir;
    ASSERT_TRUE(write_file(dir.file("messy.rcl"), MESSY));
    ASSERT_TRUE(write_file(dir.file("tidy.rcl"), TIDY));
    ASSERT_TRUE(write_file(dir.file("broken.rcl"), BROKEN));
    ASSERT_TRUE(write_file(dir.file("multi.rcl"), MULTI_LINE));
    // Under the usual umask of 022 a new file gets 0644, so 0640 shows whether a replacement took
    // over the old file's bits.
    chmod(dir.file("messy.rcl").c_str(), 0640);
    std::vector<std::string> argv{RCLFMT_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testsupport::run_result r = run_program(argv, dir.path(), c.stdin_text);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
    // A wrong command line is checked by its status and empty standard output only; the wording on
    // standard error is left open.
    if (c.status != 2) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(read_file(dir.file("messy.rcl")), c.messy_after);
    EXPECT_EQ(read_file(dir.file("broken.rcl")), BROKEN);
    EXPECT_EQ(read_file(dir.file("tidy.rcl")), TIDY);
    // A replaced file keeps its permission bits, and nothing is left beside it.
    struct stat st;
    ASSERT_EQ(stat(dir.file("messy.rcl").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::list_dir(dir.path()),
              (std::vector<std::string>{"broken.rcl", "messy.rcl", "multi.rcl", "tidy.rcl"}));
  }
}

TEST(RclfmtProgram, WriteThroughASymbolicLinkKeepsTheLink) {
  testsupport::temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("messy.rcl"), MESSY));
  // The target is relative, so it resolves against the link's own directory.
  ASSERT_EQ(symlink("messy.rcl", dir.file("link.rcl").c_str()), 0);
  testsupport::run_result r = run_program({RCLFMT_PATH, "--write", "link.rcl"}, dir.path());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file.
  ASSERT_EQ(lstat(dir.file("link.rcl").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir.file("messy.rcl")), TIDY);
  EXPECT_EQ(testsupport::list_dir(dir.path()), (std::vector<std::string>{"link.rcl", "messy.rcl"}));
}

TEST(RclfmtProgram, RcbdumpOutputPassesUnchanged) {
  testsupport::temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("app.rcl"), read_file(EXAMPLE_RCL)));
  // veltc adds the extensions to "app": it reads app.rcl and writes the app.rcb that rcbdump opens
  // next.
  testsupport::run_result v = run_program({VELTC_PATH, "--quiet", "app"}, dir.path());
  ASSERT_EQ(v.exit_status, 0) << v.out;
  testsupport::run_result dump = run_program({RCBDUMP_PATH, "app.rcb"}, dir.path());
  ASSERT_EQ(dump.exit_status, 0);
  testsupport::run_result f = run_program({RCLFMT_PATH}, dir.path(), dump.out);
  EXPECT_EQ(f.exit_status, 0);
  EXPECT_EQ(f.out, dump.out);
}

}  // namespace

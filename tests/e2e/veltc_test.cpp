// veltc as a user runs it: in a fresh directory, with answers on standard input.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "le_words.h"
#include "run_program.h"

namespace {

using testsupport::path_exists;
using testsupport::read_file;
using testsupport::write_file;

// Each expected output below starts with this text, including the blank line at its end.
const std::string BANNER =
    "*******************************************************\n"
    "*    Veltrane Runtime Control Compiler Release 1.3    *\n"
    "*    Compiles an RCL control file into an RCB file    *\n"
    "*                  for POSIX systems                  *\n"
    "*******************************************************\n"
    "\n";
// Both prompts begin with a line end and finish without one. The answers come from standard input
// and are not echoed, so the next output follows the blank directly.
const std::string NAME_PROMPT = "\nEnter name of the RCL file : ";
const std::string YN_PROMPT = "\nFull debugging mode (Y/N)  : ";

// Written after a yes. debug_key stands before trace here, while the RCB header has trace first;
// in FULL_RCB the zero at word 22 is therefore trace, and the 1 at word 25 is debug_key.
const std::string FULL_DEFAULT =
    "precondition   : all\n"
    "postcondition  : all\n"
    "invariant      : all\n"
    "loop_invariant : all\n"
    "loop_variant   : all\n"
    "debug          : all\n"
    "check          : all\n"
    "debug_key      : all\n"
    "trace          : none\n"
    "collect        : on\n";
// Written after a no. Only precondition is all, so PLAIN_RCB differs from EMPTY_RCB in word 1
// alone.
const std::string PLAIN_DEFAULT =
    "precondition   : all\n"
    "postcondition  : none\n"
    "invariant      : none\n"
    "loop_invariant : none\n"
    "loop_variant   : none\n"
    "debug          : none\n"
    "check          : none\n"
    "debug_key      : none\n"
    "trace          : none\n"
    "collect        : on\n";

// The RCB bytes of the given header words followed by tail.
std::string rcb(const std::vector<int32_t>& words, const std::string& tail = "") {
  // The header is 33 words, 132 bytes; tail holds the name blocks behind it.
  return testsupport::le_words(words) + tail;
}
// With nothing set, threshold, handles and cache (words 28 to 30) are -1 and collect (word 31) is
// 1.
const std::string EMPTY_RCB = rcb({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, -1, -1, -1, 1, 0});
const std::string FULL_RCB = rcb({823, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0,
                                  0, 0, 1, 0, 0, -1, -1, -1, 1, 0});
const std::string PLAIN_RCB = rcb({823, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, -1, -1, -1, 1, 0});

// GoogleTest builds a new fixture for each test, so every test starts in its own empty directory.
class Veltc : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;

  // args is taken by value, so putting the program's path in front leaves the caller's list as it
  // was. setup is for tests that need resource limits or another working directory for veltc.
  testsupport::run_result run(std::vector<std::string> args, const std::string& input = "",
                              const std::function<void()>& setup = nullptr) {
    args.insert(args.begin(), VELTC_PATH);
    return testsupport::run_program(args, dir.path(), input, setup);
  }
  std::string file(const std::string& name) { return read_file(dir.file(name)); }
  void put(const std::string& name, const std::string& content) {
    // A failed assertion here ends put, not the test that called it, though that test is still
    // marked as failed.
    ASSERT_TRUE(write_file(dir.file(name), content));
  }
  // The names in the directory: no stray temporary file may be left.
  std::vector<std::string> entries() { return testsupport::list_dir(dir.path()); }
};

TEST_F(Veltc, CompilesAnExistingFileWithoutPrompting) {
  put("app.rcl", "debug : alpha beta\n");
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  // debug is list 5, so its count is word 17 and its size word 18: "alpha" and "beta" with a NUL
  // each take 6 + 5 = 11 bytes. The length is passed to std::string because the literal would
  // otherwise end at its first NUL.
  EXPECT_EQ(file("app.rcb"), rcb({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 11, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0},
                                 std::string("alpha\0beta\0", 11)));
  struct stat st;
  ASSERT_EQ(stat(dir.file("app.rcb").c_str(), &st), 0);
  // A new RCB file is open to its owner only; an existing one keeps its bits, as a later test
  // checks.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

TEST_F(Veltc, BaseNameFromTheCommandLine) {
  put("other.rcl", "");
  put("x.rcl", "");
  struct name_case {
    std::vector<std::string> args;
    std::string rcb_name;
  };
  // Arguments that begin with a dash are passed over, and of app and other the later one counts.
  // Directories are cut off at / or \, and the rest at its first dot, so "x.y.z" gives x. The
  // output goes to the working directory, even for "/abs/x.rcl".
  const name_case cases[] = {
      {{"-x", "app", "-y", "other"}, "other.rcb"},
      {{"other", "-"}, "other.rcb"},
      {{"sub/dir/other.cfg"}, "other.rcb"},
      {{"sub\\other"}, "other.rcb"},
      {{"x.y.z"}, "x.rcb"},
      {{"/abs/x.rcl"}, "x.rcb"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto r = run(c.args);
    EXPECT_EQ(r.out, BANNER + "DONE\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(file(c.rcb_name), EMPTY_RCB);
    // Removed so that the next case cannot pass on a file left by this one.
    unlink(dir.file(c.rcb_name).c_str());
  }
}

TEST_F(Veltc, NamePromptWhenNoNameIsGiven) {
  put("app.rcl", "");
  struct prompt_case {
    std::vector<std::string> args;
    std::string input;
  };
  // An option, a path that ends in a slash and a bare extension all leave no name, so the prompt
  // appears. The answer is cut down like an argument: "work/app.old.rcl" gives app, and a carriage
  // return before the line end is dropped.
  const prompt_case cases[] = {
      {{}, "app\n"},
      {{"-v"}, "app\r\n"},
      {{"sub/"}, "work/app.old.rcl\n"},
      {{".rcl"}, "app\n"},
  };
  for (const prompt_case& c : cases) {
    SCOPED_TRACE(c.input);
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.out, BANNER + NAME_PROMPT + "DONE\n");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(file("app.rcb"), EMPTY_RCB);
  }
}

TEST_F(Veltc, WritesAndCompilesTheDefaultFile) {
  struct default_case {
    std::vector<std::string> args;
    std::string input;
    std::string out;  // after the banner
    std::string rcl;
    std::string rcb;
  };
  // A name from the command line is shown back, a typed one is not. The first letter of the answer
  // decides, in either case, so "Yellow" is a yes. In the last row x, maybe and " y" with its
  // leading blank are all refused, which makes four prompts before n is accepted.
  const default_case cases[] = {
      {{"app"}, "y\n", "\nName of the RCL file       : app\n" + YN_PROMPT + "\nDONE\n", FULL_DEFAULT,
       FULL_RCB},
      {{"sub/app.cfg"}, "N\n", "\nName of the RCL file       : app\n" + YN_PROMPT + "\nDONE\n",
       PLAIN_DEFAULT, PLAIN_RCB},
      {{}, "app\nYellow\n", NAME_PROMPT + YN_PROMPT + "\nDONE\n", FULL_DEFAULT, FULL_RCB},
      {{}, "app\nyes\n", NAME_PROMPT + YN_PROMPT + "\nDONE\n", FULL_DEFAULT, FULL_RCB},
      {{}, "app\nno\n", NAME_PROMPT + YN_PROMPT + "\nDONE\n", PLAIN_DEFAULT, PLAIN_RCB},
      // A wrong answer repeats the prompt once for its line, however long the line.
      {{}, "app\nx\nmaybe\n y\nn\r\n", NAME_PROMPT + YN_PROMPT + YN_PROMPT + YN_PROMPT + YN_PROMPT + "\nDONE\n",
       PLAIN_DEFAULT, PLAIN_RCB},
  };
  for (const default_case& c : cases) {
    SCOPED_TRACE(c.input);
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.out, BANNER + c.out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(file("app.rcl"), c.rcl);
    EXPECT_EQ(file("app.rcb"), c.rcb);
    // Without this the next case would find app.rcl and compile it without asking.
    unlink(dir.file("app.rcl").c_str());
    unlink(dir.file("app.rcb").c_str());
  }
}

// A name of any length is taken whole; nothing of it answers the next prompt.
TEST_F(Veltc, LongNamesAreKeptWhole) {
  // With its extension the name has 204 bytes, within the usual limit of 255 for a file name.
  const std::string name(200, 'n');
  auto r = run({}, name + "\ny\n");
  EXPECT_EQ(r.out, BANNER + NAME_PROMPT + YN_PROMPT + "\nDONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file(name + ".rcl"), FULL_DEFAULT);
  EXPECT_EQ(file(name + ".rcb"), FULL_RCB);
}

TEST_F(Veltc, AnEmptyAnswerOrTheEndOfInputStops) {
  struct stop_case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  // An answer counts only with its line end, so "app" and "app\ny" stop just as missing answers
  // do. After "x" the prompt is repeated once more before the input runs out.
  const stop_case cases[] = {
      {{}, "", NAME_PROMPT},
      {{}, "\n", NAME_PROMPT},
      {{}, "\r\n", NAME_PROMPT},
      {{}, "app", NAME_PROMPT},  // a last line without a line end
      {{}, "app\n", NAME_PROMPT + YN_PROMPT},
      {{}, "app\n\n", NAME_PROMPT + YN_PROMPT},
      {{}, "app\nx\n", NAME_PROMPT + YN_PROMPT + YN_PROMPT},
      {{}, "app\ny", NAME_PROMPT + YN_PROMPT},
      {{"app"}, "", "\nName of the RCL file       : app\n" + YN_PROMPT},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.input);
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.out, BANNER + c.out);
    EXPECT_EQ(r.exit_status, 255);
    // The default RCL file must not appear before the yes or no is accepted.
    EXPECT_TRUE(entries().empty());
  }
}

TEST_F(Veltc, ErrorsLeaveAnEarlierRcbFileAsItWas) {
  struct error_case {
    std::string rcl;
    std::string messages;
  };
  const error_case cases[] = {
      {"debug : a\nthreshold : x\n", "Error in line 2 : Number expected after \"threshold\".\n"},
      {"threshold : 4294967297\n", "Error in line 1 : Number too large after \"threshold\".\n"},
      {"debug : a ?\n", "Lexical error in line 1 : Unrecognized symbol.\n"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.rcl);
    put("app.rcl", c.rcl);
    put("app.rcb", "old content");
    auto r = run({"app"});
    EXPECT_EQ(r.out, BANNER + c.messages);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(file("app.rcb"), "old content");
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

TEST_F(Veltc, WarningsStillWriteTheFile) {
  put("app.rcl", "collect\noff\n");
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "Warning in line 2 : \":\" expected after \"collect\" - inserted.\nDONE\n");
  EXPECT_EQ(r.exit_status, 0);
  // Word 31 is 0: the value behind the inserted colon was used.
  EXPECT_EQ(file("app.rcb"), rcb({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, -1, -1, -1, 0, 0}));
}

// The whole file is compiled, however long; the first NUL byte ends the text.
TEST_F(Veltc, CompilesTheWholeFileUpToItsFirstNul) {
  std::string text = "debug :";
  std::string block;
  for (int i = 0; text.size() < 100000; i++) {
    std::string name = "name_" + std::to_string(i);
    text += " " + name;
    // The character '\0' adds a byte; the string "\0" would add nothing.
    block += name + '\0';
  }
  // Each name ends in one NUL, so counting them gives the number of names.
  int32_t count = static_cast<int32_t>(std::count(block.begin(), block.end(), '\0'));
  text += "\nthreshold : 7\n";
  // The length 14 covers the leading NUL and the 13 characters behind it. If they were read, they
  // would set trace or cause an error at "!"; threshold 7, which stands just before the NUL,
  // proves that the text was read up to there.
  put("app.rcl", text + std::string("\0trace : all !", 14));
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  std::string expected = rcb({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, count,
                              static_cast<int32_t>(block.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, -1, -1,
                              1, 0},
                             block);
  EXPECT_EQ(file("app.rcb"), expected);
}

TEST_F(Veltc, ExistingRcbFileKeepsItsPermissions) {
  put("app.rcl", "");
  put("app.rcb", "old");
  // Different from the 0600 of a new file, so keeping the old bits can be told from creating the
  // file afresh.
  ASSERT_EQ(chmod(dir.file("app.rcb").c_str(), 0644), 0);
  auto r = run({"app"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file("app.rcb"), EMPTY_RCB);
  struct stat st;
  ASSERT_EQ(stat(dir.file("app.rcb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(Veltc, RcbFileThatCannotBeCreated) {
  put("app.rcl", "");
  // A directory in the output's place makes creation fail for root as well.
  ASSERT_EQ(mkdir(dir.file("app.rcb").c_str(), 0755), 0);
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

TEST_F(Veltc, ReadOnlyRcbFileIsNotReplaced) {
  // Permission bits do not stop root from writing, so the expected error would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  put("app.rcl", "");
  put("app.rcb", "old");
  // The directory stays writable, so renaming a new file over this one would work; the test
  // demands that the file's own bits are respected.
  ASSERT_EQ(chmod(dir.file("app.rcb").c_str(), 0444), 0);
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("app.rcb"), "old");
}

// A write that fails halfway (here: the file size limit) keeps the old file.
TEST_F(Veltc, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  std::string text = "debug :";
  // The names take 10890 bytes with their NULs, well above the limit of 4096 set below, so the
  // write fails after it has begun.
  for (int i = 0; i < 2000; i++) text += " n" + std::to_string(i);
  put("app.rcl", text);
  put("app.rcb", "old content");
  auto r = run({"app"}, "", [] {
    // By default this signal would kill veltc at the limit. Ignored, which also holds across exec,
    // it lets the write return an error that veltc can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.out, BANNER + "Error : Cannot write RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("app.rcb"), "old content");
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

TEST_F(Veltc, RclFileThatCannotBeReadOrOpened) {
  // A directory can be opened for reading but not read, hence "Cannot read" and not "Cannot open".
  ASSERT_EQ(mkdir(dir.file("dir.rcl").c_str(), 0755), 0);
  auto r = run({"dir"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot read RCL file \"dir\".\n");
  EXPECT_EQ(r.exit_status, 255);

  // The link exists but leads nowhere. veltc must report that it cannot open it and must not offer
  // to write a default file.
  ASSERT_EQ(symlink("nowhere", dir.file("gone.rcl").c_str()), 0);
  r = run({"gone"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot open RCL file \"gone\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_FALSE(path_exists(dir.file("gone.rcb")));
}

// A directory that has been removed takes no new file, even for root.
TEST_F(Veltc, DefaultFileThatCannotBeCreated) {
  std::string gone = dir.file("gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  auto r = run({"app"}, "y\n", [gone] {
    // The directory has to be entered before it is removed. Status 99 tells a failed preparation
    // from veltc's own 255.
    if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(99);
  });
  EXPECT_EQ(r.out, BANNER + "\nName of the RCL file       : app\n" + YN_PROMPT + "\nCannot create RCL-file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
}

TEST_F(Veltc, OutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
  if (testsupport::programs_wrapped())
    GTEST_SKIP() << "the wrapper does not start under an address-space limit";
  std::string text = "debug :";
  // 40 << 20 is 41943040 bytes, more than the whole address space of 33554432 bytes allowed below,
  // so the text alone cannot fit.
  for (int i = 0; text.size() < (40 << 20); i++) text += " n" + std::to_string(i);
  put("app.rcl", text);
  auto r = run({"app"}, "", [] {
    struct rlimit limit = {32 << 20, 32 << 20};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(r.out, BANNER + "Error : Out of memory.\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_FALSE(path_exists(dir.file("app.rcb")));
}

}  // namespace

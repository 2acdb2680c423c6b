// veltc as a user runs it: in a fresh directory, with answers on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "le_words.h"
#include "run_program.h"
#include "veltc_expected.h"
#include "veltc_fixture.h"

namespace {

using testsupport::path_exists;
using testsupport::read_file;
using testsupport::write_file;

using namespace veltc_expected;

// What veltc writes as the RCL file when the default file is asked for with "y". The text is
// compared byte for byte, spacing included, and comes to 210 bytes, a size that the test with the
// 100 byte limit relies on.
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
// The default file for the answer "n": it differs from FULL_DEFAULT in the seven lists from
// postcondition to debug_key, which are "none" here. Precondition stays "all", and the trace and
// collect lines are the same in both.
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
  // The tail is appended as it is, so it has to bring its own NUL bytes: each name in it ends with
  // one.
  return testsupport::le_words(words) + tail;
}
// The header is 33 words of four bytes, 132 bytes in all. Counting from 0, word 1 is 1 here for
// "precondition : all", words 17 and 18 hold the number of debug names and the size of their
// block, word 28 the threshold, with -1 when none is given, and word 31 is 1 for "collect : on".
// The expected headers further down differ from this one in just these places.
const std::string PLAIN_RCB = rcb({823, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                                   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0});

// Adds whole-directory snapshots to the shared fixture. A table test calls clear(), then plant()
// or put(), then run(), and compares tree() or entries() with what should be there, so a stray or
// missing file fails the row as surely as wrong content does.
class Veltc : public veltc_expected::veltc_run {
 protected:
  // The names in the directory: no stray temporary file may be left.
  std::vector<std::string> entries() { return testsupport::list_dir(dir.path()); }
  // Every file under the directory by its relative path, with its content;
  // a directory as its path with "/" and no content.
  std::map<std::string, std::string> tree(const std::string& sub = "") {
    // The map sorts by path, which puts a directory such as "src/" before "src/app.cfg" inside it.
    // clear() depends on that order.
    std::map<std::string, std::string> files;
    for (const std::string& name : testsupport::list_dir(dir.file(sub))) {
      std::string rel = sub + name;
      struct stat st;
      // lstat looks at the link itself, so a symbolic link to a directory is listed as a file and
      // not descended into. That keeps the recursion inside the test's directory.
      if (lstat(dir.file(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        files[rel + "/"] = "";
        // The prefix is handed down with its slash, so the names found below come back as full
        // relative paths and can be merged without clashing.
        for (const auto& entry : tree(rel + "/")) files.insert(entry);
      } else {
        files[rel] = file(rel);
      }
    }
    return files;
  }
  // Removes everything in the directory.
  void clear() {
    auto files = tree();
    // Goes backwards through the sorted paths, so that the content of a directory is gone before
    // the directory itself: remove() takes a directory only when it is empty. Failures are not
    // reported here; what is left shows up in the next comparison of the directory.
    for (auto it = files.rbegin(); it != files.rend(); ++it) remove(dir.file(it->first).c_str());
  }
  // Creates the files named by relative path, and the directories they lie in.
  void plant(const std::map<std::string, std::string>& files) {
    for (const auto& [path, content] : files) {
      // Makes one directory for each slash, outermost first: "a/b/c" gives "a" and then "a/b". The
      // result of mkdir is ignored because the directory may exist already, from another entry
      // with the same prefix.
      for (size_t slash = path.find('/'); slash != std::string::npos;
           slash = path.find('/', slash + 1))
        mkdir(dir.file(path.substr(0, slash)).c_str(), 0755);
      // A path that ends in a slash stands for a directory alone, which the loop above has just
      // made, so there is no file to write. This is the form tree() returns, and the same map can
      // serve as both the planted and the expected state. The path must not be empty.
      if (path.back() != '/') put(path, content);
    }
  }
};

// The full text of --help, compared byte for byte: a change to an option's description in veltc
// has to be made here too.
const std::string USAGE =
    "Usage: veltc [OPTION]... [NAME]\n"
    "  --help             print this usage and exit\n"
    "  --version          print the version and exit\n"
    "  --batch            never read standard input: no prompt, no default RCL file\n"
    "  --check            compile as --batch does, report every error, write no file\n"
    "  --quiet            print no banner and no DONE\n"
    "  --rcl=PATH         read the RCL file PATH, - for standard input (the base name names it)\n"
    "  --rcb=PATH         write the RCB file to PATH\n"
    "  --diagnostics=gnu  print each warning and error on standard error as "
    "PATH:LINE:COLUMN\n"
    "  --no-sync          do not flush the RCB file to the disk before it replaces the old one\n"
    "  --explain=NAME     print which statement turns NAME on or off in each list\n";

// Each row starts from an empty directory, plants its files, runs veltc and compares output,
// status and the whole tree afterwards. Rows that must not prompt still get input such as
// "app\ny\n": if veltc did read it, a prompt or a default file would appear and fail the row.
TEST_F(Veltc, LongOptions) {
  struct option_case {
    std::vector<std::string> args;
    std::string input;
    std::map<std::string, std::string> before;  // files planted first
    std::string out;
    int status;
    std::map<std::string, std::string> after;  // every file afterwards
  };
  // Shared start of many rows. Where it is also the expected end, the row says that veltc changed
  // nothing.
  const std::map<std::string, std::string> app = {{"app.rcl", "debug : a\n"}};
  const std::map<std::string, std::string> src = {{"src/", ""}, {"src/app.cfg", "debug : a\n"}};
  // What the path rows fix: without --rcb the RCB file goes to the current directory under the
  // base name, so --rcl=src/app.cfg gives app.rcb and not src/app.rcb. With --rcl a missing file
  // is an error and brings no offer of a default file. Of repeated --rcl or --rcb options the last
  // one counts: the row with x.rcb and y.rcb writes y.rcb alone, and its first --rcl names a file
  // that does not exist.
  const option_case cases[] = {
      {{"--help"}, "app\ny\n", {}, USAGE, 0, {}},
      {{"--version"}, "app\ny\n", {}, "veltc 1.4\n", 0, {}},
      {{"app", "--help", "--version"}, "", app, USAGE, 0, app},
      {{"--version", "app"}, "", app, "veltc 1.4\n", 0, app},
      // --batch: no prompt, no default file.
      {{"--batch"}, "app\ny\n", {}, BANNER + "Error : No RCL file named.\n", 255, {}},
      {{"--batch", "sub/"}, "app\ny\n", {}, BANNER + "Error : No RCL file named.\n", 255, {}},
      {{"--batch", "app"}, "y\n", {}, BANNER + "Error : Cannot open RCL file \"app\".\n", 255, {}},
      {{"--batch", "app"},
       "",
       app,
       BANNER + "DONE\n",
       0,
       {{"app.rcl", "debug : a\n"}, {"app.rcb", DEBUG_A_RCB}}},
      // --quiet: no banner, no DONE; prompts and messages as always.
      {{"--quiet", "app"}, "", app, "", 0, {{"app.rcl", "debug : a\n"}, {"app.rcb", DEBUG_A_RCB}}},
      {{"--quiet", "app"},
       "",
       {{"app.rcl", "debug : ?"}},
       "Lexical error in line 1 : Unrecognized symbol.\n",
       255,
       {{"app.rcl", "debug : ?"}}},
      {{"--quiet"},
       "app\nn\n",
       {},
       NAME_PROMPT + YN_PROMPT + "\n",
       0,
       {{"app.rcl", PLAIN_DEFAULT}, {"app.rcb", PLAIN_RCB}}},
      {{"--batch", "--quiet", "app"}, "", {}, "Error : Cannot open RCL file \"app\".\n", 255, {}},
      // --rcl and --rcb: exactly these paths; the base name names them.
      {{"--rcl=src/app.cfg"},
       "",
       src,
       BANNER + "DONE\n",
       0,
       {{"src/", ""}, {"src/app.cfg", "debug : a\n"}, {"app.rcb", DEBUG_A_RCB}}},
      {{"other", "--rcl=src/app.cfg", "--rcb=src/out.rcb"},
       "",
       src,
       BANNER + "DONE\n",
       0,
       {{"src/", ""}, {"src/app.cfg", "debug : a\n"}, {"src/out.rcb", DEBUG_A_RCB}}},
      {{"--rcl=src/none.rcl"},
       "none\ny\n",
       src,
       BANNER + "Error : Cannot open RCL file \"none\".\n",
       255,
       src},
      {{"--rcl=src/app.cfg", "--rcb=gone/app.rcb"},
       "",
       src,
       BANNER + "Error : Cannot create RCB file \"app\".\n",
       255,
       src},
      {{"--rcl=src/app.cfg", "--rcb=src/"},
       "",
       src,
       BANNER + "Error : Cannot create RCB file \"app\".\n",
       255,
       src},
      {{"--rcb=src/app.rcb", "app"},
       "",
       {{"app.rcl", "debug : a\n"}, {"src/", ""}},
       BANNER + "DONE\n",
       0,
       {{"app.rcl", "debug : a\n"}, {"src/", ""}, {"src/app.rcb", DEBUG_A_RCB}}},
      {{"--rcb=out.rcb"},
       "app\ny\n",
       {},
       BANNER + NAME_PROMPT + YN_PROMPT + "\nDONE\n",
       0,
       {{"app.rcl", FULL_DEFAULT}, {"out.rcb", FULL_RCB}}},
      {{"--rcl=src/app.cfg", "--rcl=app.rcl", "--rcb=x.rcb", "--rcb=y.rcb"},
       "",
       app,
       BANNER + "DONE\n",
       0,
       {{"app.rcl", "debug : a\n"}, {"y.rcb", DEBUG_A_RCB}}},
      // Any other argument beginning with "-" is ignored, as before.
      // (--rcl and --rcb without a path among them.)
      {{"--", "--frobnicate", "--rcl=", "--helpx", "-help", "-version", "--diagnostics=other",
        "--Batch", "-", "app", "--rcb"},
       "",
       app,
       BANNER + "DONE\n",
       0,
       {{"app.rcl", "debug : a\n"}, {"app.rcb", DEBUG_A_RCB}}},
  };
  for (const option_case& c : cases) {
    // The joined arguments label the row in a failure message, since the rows carry no name of
    // their own.
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    clear();
    plant(c.before);
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, c.status);
    // Comparing the full tree also catches temporary files left behind and an RCL file that was
    // changed.
    EXPECT_EQ(tree(), c.after);
  }
}

// The plain case from start to end: a file that exists, one name argument and no input.
TEST_F(Veltc, CompilesAnExistingFileWithoutPrompting) {
  put("app.rcl", "debug : alpha beta\n");
  // The file's permission bits are 0600 less the umask, whatever the umask
  // the tests run under.
  auto r = run({"app"}, "", [] { umask(022); });
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  // Two names in a block of 11 bytes: "alpha" and its NUL are 6, "beta" and its NUL are 5. The
  // length is passed to std::string because without it the literal would end at the first NUL.
  EXPECT_EQ(file("app.rcb"), rcb({823, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                                  2,   11, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0},
                                 std::string("alpha\0beta\0", 11)));
  struct stat st;
  ASSERT_EQ(stat(dir.file("app.rcb").c_str(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission, set-ID and sticky bits. A
  // umask of 022 takes nothing from 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

// How a base name is cut from an argument: the last argument that is not an option counts,
// directories are dropped, with a backslash taken as a separator too, and the rest ends at its
// first dot. So "x.y.z" and "/abs/x.rcl" both mean x, and x.rcl is read from the current
// directory.
TEST_F(Veltc, BaseNameFromTheCommandLine) {
  put("other.rcl", "");
  put("x.rcl", "");
  struct name_case {
    std::vector<std::string> args;
    std::string rcb_name;
  };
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
    // Two rows expect x.rcb. Without the removal the second of them could pass on the file that
    // the first one made.
    unlink(dir.file(c.rcb_name).c_str());
  }
}

// The prompt appears when no argument yields a name: none given, just an option, a path that ends
// in a slash, or ".rcl", which has nothing before its first dot. The answer is cut like an
// argument, so "work/app.old.rcl" means app, and a carriage return before the line end is dropped.
TEST_F(Veltc, NamePromptWhenNoNameIsGiven) {
  put("app.rcl", "");
  struct prompt_case {
    std::vector<std::string> args;
    std::string input;
  };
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

// With no RCL file there, veltc asks which default to write, writes it and compiles it in the same
// run. The "Name of the RCL file" line appears when the name came from the command line; after the
// name prompt it is not repeated.
TEST_F(Veltc, WritesAndCompilesTheDefaultFile) {
  struct default_case {
    std::vector<std::string> args;
    std::string input;
    std::string out;  // after the banner
    std::string rcl;
    std::string rcb;
  };
  // The first character of the answer decides, in either case: "Yellow" is a yes and "N" a no. A
  // leading space is not skipped, so " y" is a wrong answer. In the last row "x", "maybe" and " y"
  // are refused and "n" is taken, which makes four prompts.
  const default_case cases[] = {
      {{"app"},
       "y\n",
       "\nName of the RCL file       : app\n" + YN_PROMPT + "\nDONE\n",
       FULL_DEFAULT,
       FULL_RCB},
      {{"sub/app.cfg"},
       "N\n",
       "\nName of the RCL file       : app\n" + YN_PROMPT + "\nDONE\n",
       PLAIN_DEFAULT,
       PLAIN_RCB},
      {{}, "app\nYellow\n", NAME_PROMPT + YN_PROMPT + "\nDONE\n", FULL_DEFAULT, FULL_RCB},
      {{}, "app\nyes\n", NAME_PROMPT + YN_PROMPT + "\nDONE\n", FULL_DEFAULT, FULL_RCB},
      {{}, "app\nno\n", NAME_PROMPT + YN_PROMPT + "\nDONE\n", PLAIN_DEFAULT, PLAIN_RCB},
      // A wrong answer repeats the prompt once for its line, however long the line.
      {{},
       "app\nx\nmaybe\n y\nn\r\n",
       NAME_PROMPT + YN_PROMPT + YN_PROMPT + YN_PROMPT + YN_PROMPT + "\nDONE\n",
       PLAIN_DEFAULT,
       PLAIN_RCB},
  };
  for (const default_case& c : cases) {
    SCOPED_TRACE(c.input);
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.out, BANNER + c.out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(file("app.rcl"), c.rcl);
    EXPECT_EQ(file("app.rcb"), c.rcb);
    // The next row must find no app.rcl, or veltc would compile that file without asking anything.
    unlink(dir.file("app.rcl").c_str());
    unlink(dir.file("app.rcb").c_str());
  }
}

// A name of any length is taken whole; nothing of it answers the next prompt.
TEST_F(Veltc, LongNamesAreKeptWhole) {
  // The letter matters: if the name were cut, the rest of it would be read at the next prompt as
  // an answer beginning with "n" and give the plain default, not the full one expected below. With
  // its extension the name has 204 bytes, within the usual limit of 255 for a file name.
  const std::string name(200, 'n');
  auto r = run({}, name + "\ny\n");
  EXPECT_EQ(r.out, BANNER + NAME_PROMPT + YN_PROMPT + "\nDONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file(name + ".rcl"), FULL_DEFAULT);
  EXPECT_EQ(file(name + ".rcb"), FULL_RCB);
}

// An answer counts only when its line end has been read, so "app" or "app\ny" at the end of input
// stops veltc just as an empty line does. Stopping is a failure with status 255, and neither file
// is created, even when the name was already known.
TEST_F(Veltc, AnEmptyAnswerOrTheEndOfInputStops) {
  struct stop_case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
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
    EXPECT_TRUE(entries().empty());
  }
}

// Three ways to fail after some valid input: a missing number, a number out of range and an
// unknown symbol. In each the old RCB file must keep its content, so nothing may be written over
// it before the whole text has been compiled.
TEST_F(Veltc, ErrorsLeaveAnEarlierRcbFileAsItWas) {
  struct error_case {
    std::string rcl;
    std::string messages;
  };
  // 4294967297 is 2 to the power of 32 plus 1: cut to 32 bits it would be 1 and look like a valid
  // threshold, so the range has to be checked before the value is narrowed.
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
  EXPECT_EQ(r.out,
            BANNER + "Warning in line 2 : \":\" expected after \"collect\" - inserted.\nDONE\n");
  EXPECT_EQ(r.exit_status, 0);
  // Word 31 is 0 for "collect : off", which shows that the text after the inserted colon was
  // really used.
  EXPECT_EQ(file("app.rcb"), rcb({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                                  0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0}));
}

// The whole file is compiled, however long; the first NUL byte ends the text.
TEST_F(Veltc, CompilesTheWholeFileUpToItsFirstNul) {
  // text is the RCL source and block the name bytes expected from it, built side by side. A name
  // adds the same number of bytes to both, a space before it in text and a NUL after it in block.
  std::string text = "debug :";
  std::string block;
  for (int i = 0; text.size() < 100000; i++) {
    std::string name = "name_" + std::to_string(i);
    text += " " + name;
    block += name + '\0';
  }
  // One NUL ends each name, so counting them gives the number of names; the loop's own counter is
  // gone by now.
  int32_t count = static_cast<int32_t>(std::count(block.begin(), block.end(), '\0'));
  text += "\nthreshold : 7\n";
  // The length of 14 keeps the leading NUL in the string. What follows it would change the result
  // if it were compiled, so a match below shows that reading stopped at the NUL.
  put("app.rcl", text + std::string("\0trace : all !", 14));
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  // Here word 17 is the number of names, word 18 the size of the block, and word 28 holds the
  // threshold 7 where the other headers have -1.
  std::string expected = rcb({823,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              count,
                              static_cast<int32_t>(block.size()),
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              7,
                              -1,
                              -1,
                              1,
                              0},
                             block);
  EXPECT_EQ(file("app.rcb"), expected);
}

// A new RCB file would get 0600, so finding 0644 afterwards shows that the bits were taken over
// from the file that was replaced.
TEST_F(Veltc, ExistingRcbFileKeepsItsPermissions) {
  put("app.rcl", "");
  put("app.rcb", "old");
  // Set with chmod, since the bits of a file just created depend on the umask the tests run under.
  ASSERT_EQ(chmod(dir.file("app.rcb").c_str(), 0644), 0);
  auto r = run({"app"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file("app.rcb"), EMPTY_RCB);
  struct stat st;
  ASSERT_EQ(stat(dir.file("app.rcb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A directory stands where the RCB file should go. veltc must report it and leave it in place,
// with no temporary file beside it.
TEST_F(Veltc, RcbFileThatCannotBeCreated) {
  put("app.rcl", "");
  ASSERT_EQ(mkdir(dir.file("app.rcb").c_str(), 0755), 0);
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

// Replacing a file by a rename needs write permission on its directory, not on the file. The
// refusal expected here therefore has to come from looking at the old file's own permissions.
TEST_F(Veltc, ReadOnlyRcbFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  put("app.rcl", "");
  put("app.rcb", "old");
  ASSERT_EQ(chmod(dir.file("app.rcb").c_str(), 0444), 0);
  auto r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("app.rcb"), "old");
}

// A write that fails halfway (here: the file size limit) keeps the old file.
TEST_F(Veltc, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  // The 2000 names take 10890 bytes with their NULs, which makes an RCB file of 11022 bytes, well
  // over the limit of 4096 set below. The banner and the message stay far under it.
  std::string text = "debug :";
  for (int i = 0; i < 2000; i++) text += " n" + std::to_string(i);
  put("app.rcl", text);
  put("app.rcb", "old content");
  auto r = run({"app"}, "", [] {
    // An ignored signal stays ignored across exec, so the write that passes the limit returns an
    // error and does not end the process. FileSizeLimitIsReported runs the same case with the
    // default action.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.out, BANNER + "Error : Cannot write RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("app.rcb"), "old content");
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

// Tells two messages apart. A directory can be opened for reading but not read, so it gives
// "Cannot read". A dangling link cannot be opened and gives "Cannot open"; unlike a name that does
// not exist at all, it brings no offer of a default file.
TEST_F(Veltc, RclFileThatCannotBeReadOrOpened) {
  ASSERT_EQ(mkdir(dir.file("dir.rcl").c_str(), 0755), 0);
  auto r = run({"dir"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot read RCL file \"dir\".\n");
  EXPECT_EQ(r.exit_status, 255);

  ASSERT_EQ(symlink("nowhere", dir.file("gone.rcl").c_str()), 0);
  r = run({"gone"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot open RCL file \"gone\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_FALSE(path_exists(dir.file("gone.rcb")));
}

// A directory that has been removed takes no new file, even for root.
TEST_F(Veltc, DefaultFileThatCannotBeCreated) {
  // The setup step enters this directory and then removes it, so veltc starts in a directory that
  // no longer has a place in the file system.
  std::string gone = dir.file("gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  auto r = run({"app"}, "y\n", [gone] {
    // Status 99 marks a setup step that failed, so it cannot be taken for veltc's own 255.
    if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(99);
  });
  EXPECT_EQ(r.out, BANNER + "\nName of the RCL file       : app\n" + YN_PROMPT +
                       "\nCannot create RCL-file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
}

TEST_F(Veltc, OutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves a very large range of addresses at startup, far more than the limit
  // below allows.
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
  if (testsupport::programs_wrapped())
    GTEST_SKIP() << "the wrapper does not start under an address-space limit";
  std::string text = "debug :";
  // The source grows to at least 40 MiB while veltc gets 32 MiB of address space, so it cannot
  // hold the text whichever way it reads it. The limit is set in the setup step and does not touch
  // this process, which has to build the text.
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

namespace {

// A typed answer ends at its first NUL byte: no name that reaches the system
// holds one, and an answer empty up to its NUL is an empty answer.
TEST_F(Veltc, AnAnswerEndsAtItsFirstNul) {
  struct nul_case {
    std::string input;
    std::map<std::string, std::string> before;
    std::string out;  // after the banner
    int status;
    std::map<std::string, std::string> after;
  };
  // Two files tell a right name from a wrong one: "notes\0x" must lead to notes.rcl, which is
  // empty and gives EMPTY_RCB. If the path were cut at the NUL after the extension had been added,
  // the file "notes" would be compiled and its debug name would show.
  const std::map<std::string, std::string> notes = {{"notes", "debug : a\n"}, {"notes.rcl", ""}};
  // The explicit lengths keep the NUL bytes in the input. In the third row the answer "n\0y"
  // counts as "n" and gives the plain default. In the last row the NUL does not stand in for a
  // line end: "app\0" is still an unfinished line, and veltc stops.
  const nul_case cases[] = {
      {std::string("notes\0x\n", 8),
       notes,
       NAME_PROMPT + "DONE\n",
       0,
       {{"notes", "debug : a\n"}, {"notes.rcl", ""}, {"notes.rcb", EMPTY_RCB}}},
      {std::string("ab\0cd\ny\n", 8),
       {},
       NAME_PROMPT + YN_PROMPT + "\nDONE\n",
       0,
       {{"ab.rcl", FULL_DEFAULT}, {"ab.rcb", FULL_RCB}}},
      {std::string("ab\0\nn\0y\n", 8),
       {},
       NAME_PROMPT + YN_PROMPT + "\nDONE\n",
       0,
       {{"ab.rcl", PLAIN_DEFAULT}, {"ab.rcb", PLAIN_RCB}}},
      {std::string("\0app\n", 5), {{"app.rcl", ""}}, NAME_PROMPT, 255, {{"app.rcl", ""}}},
      {std::string("app\n\0y\n", 7), {}, NAME_PROMPT + YN_PROMPT, 255, {}},
      {std::string("app\0", 4), {{"app.rcl", ""}}, NAME_PROMPT, 255, {{"app.rcl", ""}}},
  };
  for (const nul_case& c : cases) {
    // The inputs hold NUL bytes and line ends, so the label shows them in hex.
    SCOPED_TRACE(testsupport::hex_dump(c.input));
    clear();
    plant(c.before);
    auto r = run({}, c.input);
    EXPECT_EQ(r.out, BANNER + c.out);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(tree(), c.after);
  }
}

// The file-size limit makes the write fail, reported, instead of killing veltc.
TEST_F(Veltc, FileSizeLimitIsReported) {
  std::string text = "debug :";
  for (int i = 0; i < 2000; i++) text += " n" + std::to_string(i);
  put("app.rcl", text);
  put("app.rcb", "old content");
  auto r = run({"app"}, "", [] {
    // The default action of SIGXFSZ ends the process. Setting it here, whatever the tests
    // inherited, means that veltc itself has to see to it that the write fails with an error.
    std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  // Checked first: 0 means that veltc ended by itself and was not killed by the signal.
  EXPECT_EQ(r.term_signal, 0);
  EXPECT_EQ(r.out, BANNER + "Error : Cannot write RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("app.rcb"), "old content");
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

// Standard output that cannot take the messages (closed, a full device, a
// pipe without a reader) leaves the old RCB file, no temporary, status 255.
TEST_F(Veltc, UnwritableStandardOutputChangesNoFile) {
  struct out_case {
    const char* what;
    std::vector<std::string> args;
    std::function<void()> setup;
  };
  const out_case cases[] = {
      {"closed", {"app"}, [] { close(1); }},
      {"closed, quiet", {"--quiet", "app"}, [] { close(1); }},
      {"full device",
       {"app"},
       [] {
         // The device /dev/full can be opened for writing, but each write to it fails for lack of
         // space.
         int fd = open("/dev/full", O_WRONLY);
         if (fd < 0 || dup2(fd, 1) < 0) _exit(99);
       }},
      {"pipe without a reader",
       {"app"},
       [] {
         int p[2];
         if (pipe(p) != 0 || dup2(p[1], 1) < 0) _exit(99);
         // With the one read end closed, a write to handle 1 raises SIGPIPE. Its default action
         // would kill veltc, so the zero term_signal below shows that veltc deals with it.
         close(p[0]);
         std::signal(SIGPIPE, SIG_DFL);
       }},
  };
  // A wrapper's own files would take a closed handle 1.
  const bool wrapped = testsupport::programs_wrapped();
  for (const out_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Skips the rows whose label begins with "closed"; rfind with position 0 is a test for a
    // prefix. The labels in the table are therefore part of the logic.
    if (wrapped && std::string(c.what).rfind("closed", 0) == 0) continue;
    clear();
    put("app.rcl", "debug : a\n");
    put("app.rcb", "old content");
    auto r = run(c.args, "", c.setup);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(file("app.rcb"), "old content");
    EXPECT_EQ(file("app.rcl"), "debug : a\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
  }
  // Nor is a default file written.
  if (wrapped) return;
  clear();
  // There is no app.rcl now and the answer is yes, so a default file would appear if veltc went on
  // after finding its output closed.
  auto r = run({"app"}, "y\n", [] { close(1); });
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_TRUE(entries().empty());
}

// Closed handles 0 and 2 get the null device: nothing opened later takes them.
TEST_F(Veltc, ClosedStandardInputOrErrorIsTheNullDevice) {
  put("app.rcl", "debug : a\n");
  // The input holds a name, but handle 0 is closed before veltc starts. It reads the end of input
  // instead, so the prompt is printed and the run stops.
  auto r = run({}, "app\n", [] { close(0); });
  EXPECT_EQ(r.out, BANNER + NAME_PROMPT);
  EXPECT_EQ(r.exit_status, 255);
  r = run({"app"}, "", [] { close(2); });
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file("app.rcb"), DEBUG_A_RCB);
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

// The default file is whole or not there, with the permissions 0666 less the umask.
TEST_F(Veltc, DefaultFileIsWholeOrNotThere) {
  // The limit would cut the messages too: they go to the null device.
  auto r = run({"app"}, "y\n", [] {
    // As above, the ignored signal turns passing the limit into a write error.
    std::signal(SIGXFSZ, SIG_IGN);
    int null_fd = open("/dev/null", O_WRONLY);
    // The file size limit applies to regular files, so messages sent to the null device cannot be
    // what fails.
    if (null_fd < 0 || dup2(null_fd, 1) < 0) _exit(99);
    // FULL_DEFAULT has 210 bytes, so the write would break off partway at 100. The empty directory
    // afterwards shows that no cut file is left under the real name or a temporary one.
    struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_TRUE(entries().empty());

  for (mode_t mask : {022, 027, 077}) {
    SCOPED_TRACE(mask);
    clear();
    r = run({"app"}, "n\n", [mask] { umask(mask); });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(file("app.rcl"), PLAIN_DEFAULT);
    struct stat st;
    ASSERT_EQ(stat(dir.file("app.rcl").c_str(), &st), 0);
    // The three masks give 0644, 0640 and 0600.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  }
}

// A link as the RCB path is followed only where the protected-symlinks rule
// would let this user follow it, whatever the machine's own setting: in a
// sticky, world-writable directory only a link owned by the user or by the
// directory's owner. A dangling link is replaced by the new file.
TEST_F(Veltc, RcbLinkIsFollowedOnlyWhereTheSystemWould) {
  const uid_t me = geteuid();
  // A user number that differs from the tests' own; no account has to exist for it, since root can
  // give a file to any number.
  const uid_t other = 4242;
  struct link_case {
    const char* what;
    mode_t dir_mode;
    uid_t dir_owner;
    uid_t link_owner;
    const char* link_target;  // from inside the directory
    bool followed;
  };
  // The directory's mode and owner and the link's owner decide together. With mode 01777,
  // another's link is refused in my directory but followed when the directory is that other user's
  // as well. Without the sticky bit or without write permission for all, the owner does not
  // matter. The "hop" row has my link lead to another's, so the rule must hold for each link on
  // the way and not just the first.
  const link_case cases[] = {
      {"sticky, world-writable, another's link", 01777, me, other, "../victim", false},
      {"sticky, world-writable, my link", 01777, me, me, "../victim", true},
      {"sticky, world-writable, the owner's link", 01777, other, other, "../victim", true},
      {"sticky, world-writable, another's link, another's directory", 01777, other, 4343,
       "../victim", false},
      {"sticky, not world-writable", 01755, me, other, "../victim", true},
      {"world-writable, not sticky", 0777, me, other, "../victim", true},
      {"sticky, world-writable, my link to another's link", 01777, me, me, "hop", false},
      {"absolute target", 01777, me, me, "", true},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only root can give a link to another user (the hop link is another's).
    bool hop = std::string(c.link_target) == "hop";
    // Without root these rows could not be set up at all; the remaining ones still run, with links
    // and a directory of the user's own.
    if ((c.dir_owner != me || c.link_owner != me || hop) && me != 0) {
      std::printf("skipped as not root: %s\n", c.what);
      continue;
    }
    clear();
    put("app.rcl", "debug : a\n");
    put("victim", "precious");
    ASSERT_EQ(mkdir(dir.file("drop").c_str(), 0700), 0);
    // An empty link_target stands for the full path of victim, which is not known when the table
    // is written.
    std::string target = *c.link_target ? c.link_target : dir.file("victim");
    ASSERT_EQ(symlink(target.c_str(), dir.file("drop/app.rcb").c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and change victim.
    ASSERT_EQ(lchown(dir.file("drop/app.rcb").c_str(), c.link_owner, c.link_owner), 0);
    // A second hop: another's link in the same directory.
    ASSERT_EQ(symlink("../victim", dir.file("drop/hop").c_str()), 0);
    if (me == 0) {
      ASSERT_EQ(lchown(dir.file("drop/hop").c_str(), other, other), 0);
    }
    // Owner and mode are set last, once the links are in place. The mode needs its own chmod
    // because the umask cuts the one given to mkdir.
    ASSERT_EQ(chown(dir.file("drop").c_str(), c.dir_owner, c.dir_owner), 0);
    ASSERT_EQ(chmod(dir.file("drop").c_str(), c.dir_mode), 0);
    auto r = run({"--rcb=drop/app.rcb", "app"});
    if (c.followed) {
      EXPECT_EQ(r.out, BANNER + "DONE\n");
      EXPECT_EQ(r.exit_status, 0);
      // Following the link means that the new content arrives at victim, the link's target, while
      // the link stays as it was; the checks after this branch confirm that for both outcomes.
      EXPECT_EQ(file("victim"), DEBUG_A_RCB);
    } else {
      EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(file("victim"), "precious");
    }
    struct stat st;
    ASSERT_EQ(lstat(dir.file("drop/app.rcb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(testsupport::list_dir(dir.file("drop")),
              (std::vector<std::string>{"app.rcb", "hop"}));
    // Takes off the sticky and world-writable bits, so that the system's own protected-symlinks
    // rule no longer applies when clear() walks through drop and its links in the next round.
    chmod(dir.file("drop").c_str(), 0700);
  }
}

// The same rule holds for the RCB file in the current directory, and a
// dangling link that may be followed is replaced by the new file, as before.
TEST_F(Veltc, RcbLinkInTheCurrentDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a link owned by another user";
  put("victim", "precious");
  ASSERT_EQ(mkdir(dir.file("drop").c_str(), 01777), 0);
  // Repeats the mode because the umask has most likely cut the write bits from the one given to
  // mkdir.
  ASSERT_EQ(chmod(dir.file("drop").c_str(), 01777), 0);
  put("drop/app.rcl", "debug : a\n");
  ASSERT_EQ(symlink("../victim", dir.file("drop/app.rcb").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("drop/app.rcb").c_str(), 4242, 4242), 0);
  std::string drop = dir.file("drop");
  // Runs veltc inside drop, so the RCB path is the bare "app.rcb" and the directory whose rule
  // counts is the current one.
  auto in_drop = [drop] {
    if (chdir(drop.c_str()) != 0) _exit(99);
  };
  auto r = run({"app"}, "", in_drop);
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("victim"), "precious");

  // Another's link is not followed even where it leads nowhere.
  ASSERT_EQ(unlink(dir.file("drop/app.rcb").c_str()), 0);
  ASSERT_EQ(symlink("../nowhere", dir.file("drop/app.rcb").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("drop/app.rcb").c_str(), 4242, 4242), 0);
  r = run({"app"}, "", in_drop);
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  // The link's target must not have been created either, which is what opening the link for
  // writing would do.
  EXPECT_FALSE(path_exists(dir.file("nowhere")));

  // The same dangling link now belongs to root, the user running the test, and may be followed. It
  // is replaced by a regular file in drop, and "../nowhere" is still not created.
  ASSERT_EQ(lchown(dir.file("drop/app.rcb").c_str(), 0, 0), 0);
  r = run({"app"}, "", in_drop);
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(file("drop/app.rcb"), DEBUG_A_RCB);
  EXPECT_FALSE(path_exists(dir.file("nowhere")));
  EXPECT_EQ(testsupport::list_dir(drop), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

}  // namespace

namespace {

// --diagnostics=gnu: each warning and error once, on standard error in the
// editors' form; standard output keeps the banner and DONE.
TEST_F(Veltc, GnuDiagnostics) {
  struct gnu_case {
    std::vector<std::string> args;
    std::string rcl;  // app.rcl's content, or none when empty
    std::string out;  // after the banner, without the option
    std::string err;
    int status;
  };
  // Columns count from 1 and a tab counts as one: in "\tthreshold : x" the x is in column 14. The
  // position is that of the offending token, so a number too large is reported at its first digit,
  // column 13 in "threshold : 4294967297". A fault of a whole file has no line or column, and one
  // without a path begins with "veltc". The "did you mean" notes appear in this form alone.
  const gnu_case cases[] = {
      {{"app"},
       "debug : a ?\n",
       "Lexical error in line 1 : Unrecognized symbol.\n",
       "app.rcl:1:11: error: Unrecognized symbol.\n",
       255},
      {{"app"},
       "debug : a\n\tthreshold : x\n",
       "Error in line 2 : Number expected after \"threshold\".\n",
       "app.rcl:2:14: error: Number expected after \"threshold\".\n",
       255},
      {{"app"},
       "threshold : 4294967297",
       "Error in line 1 : Number too large after \"threshold\".\n",
       "app.rcl:1:13: error: Number too large after \"threshold\".\n",
       255},
      {{"app"},
       "collect : maybe",
       "Error in line 1 : \"on\" or \"off\" expected after \"collect\".\n",
       "app.rcl:1:11: error: \"on\" or \"off\" expected after \"collect\".\n",
       255},
      {{"app"},
       "collect\n  off\n",
       "Warning in line 2 : \":\" expected after \"collect\" - inserted.\nDONE\n",
       "app.rcl:2:3: warning: \":\" expected after \"collect\" - inserted.\n",
       0},
      {{"app"},
       "debug : all\n  postcondtion : all\n",
       "Error in line 2 : Unexpected token \"postcondtion\".\n",
       "app.rcl:2:3: error: Unexpected token \"postcondtion\".\n"
       "app.rcl:2:3: note: did you mean \"postcondition\"?\n",
       255},
      {{"app"},
       "Chek : all",
       "Error in line 1 : Unexpected token \"chek\".\n",
       "app.rcl:1:1: error: Unexpected token \"chek\".\n"
       "app.rcl:1:1: note: did you mean \"check\"?\n",
       255},
      // No note for a literal string, a far identifier or another keyword.
      {{"app"},
       "\"postcondtion\" : all",
       "Error in line 1 : Unexpected token \"postcondtion\".\n",
       "app.rcl:1:1: error: Unexpected token \"postcondtion\".\n",
       255},
      {{"app"},
       "parser : all",
       "Error in line 1 : Unexpected token \"parser\".\n",
       "app.rcl:1:1: error: Unexpected token \"parser\".\n",
       255},
      {{"app"},
       "all",
       "Error in line 1 : Unexpected token \"all\".\n",
       "app.rcl:1:1: error: Unexpected token \"all\".\n",
       255},
      {{"--rcl=src/app.cfg"},
       "",
       "Error : Cannot open RCL file \"app\".\n",
       "src/app.cfg: error: Cannot open RCL file \"app\": No such file or directory\n",
       255},
      {{"app", "--rcb=gone/app.rcb"},
       "debug : a\n",
       "Error : Cannot create RCB file \"app\".\n",
       "gone/app.rcb: error: Cannot create RCB file \"app\": No such file or directory\n",
       255},
      {{"--batch"}, "", "Error : No RCL file named.\n", "veltc: error: No RCL file named.\n", 255},
      // A file fault names the path as given and the system's reason.
      {{"app", "--rcb=/dev/full"},
       "debug : a\n",
       "Error : Cannot write RCB file \"app\".\n",
       "/dev/full: error: Cannot write RCB file \"app\": No space left on device\n",
       255},
      {{"--rcl=/tmp", "--rcb=x.rcb"},
       "",
       "Error : Cannot read RCL file \"tmp\".\n",
       "/tmp: error: Cannot read RCL file \"tmp\": Is a directory\n",
       255},
      {{"app", "--rcb=./app.rcl"},
       "debug : a\n",
       "Error : The RCB file would replace the RCL file \"app\".\n",
       "./app.rcl: error: The RCB file would replace the RCL file \"app\".\n",
       255},
      {{"app"}, "debug : a\n", "DONE\n", "", 0},
  };
  for (const gnu_case& c : cases) {
    SCOPED_TRACE(c.rcl);
    clear();
    if (!c.rcl.empty()) put("app.rcl", c.rcl);
    std::vector<std::string> args = c.args;
    // Works on a copy, so that c.args can be run again below without the option.
    args.insert(args.begin(), "--diagnostics=gnu");
    auto r = run(args);
    // Standard output loses the messages but not DONE, which appears when the status is 0, after a
    // warning too.
    EXPECT_EQ(r.out, BANNER + (c.status == 0 ? "DONE\n" : ""));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_status, c.status);
    // Without the option, the messages on standard output and standard error empty.
    auto plain = run(c.args);
    EXPECT_EQ(plain.out, BANNER + c.out);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.exit_status, c.status);
  }
  // The default file that cannot be created.
  std::string gone = dir.file("gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  auto r = run({"--diagnostics=gnu", "app"}, "y\n", [gone] {
    // The directory is removed from under veltc, so creating the default file fails with "No such
    // file or directory", the reason expected in the line below.
    if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(99);
  });
  // (A wrapper may complain of the missing directory first.)
  const std::string line =
      "app.rcl: error: Cannot create RCL-file \"app\": No such file or directory\n";
  // Compares just the end of the output, as long as the expected line. Output shorter than that is
  // taken whole from position 0, which keeps the subtraction from wrapping around.
  EXPECT_EQ(r.err.substr(r.err.size() < line.size() ? 0 : r.err.size() - line.size()), line);
  EXPECT_EQ(r.exit_status, 255);
}

}  // namespace

// veltc's command line as scripts, build systems and editors use it: faults
// of the options under --batch, --check, and --diagnostics=gnu.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "le_words.h"
#include "run_program.h"
#include "veltc_expected.h"
#include "veltc_fixture.h"

namespace {

using testsupport::read_file;

using veltc_expected::BANNER;
using veltc_expected::DEBUG_A_RCB;

// Four errors, the last after a misspelt keyword that a list took as a name.
const char* const SEVERAL_ERRORS =
    "threshold : x\ntrace : a $ b\ncollect : maybe\ndebug : d\npostcondtion : y\n";

// Errors among the tokens a check skips, and a literal string left open.
const char* const SKIPPED_TOKENS =
    "check : 1 2 3\ntrace : $ x $\ndebug d ?\nthreshold : \"open\ndebug : 7\n";

using file_tree = std::map<std::string, std::string>;  // relative path -> content; "d/" a directory

class VeltcCli : public veltc_expected::veltc_run {
 protected:
  // Every file under the directory, as plant takes them.
  file_tree tree(const std::string& sub = "") {
    file_tree files;
    for (const std::string& name : testsupport::list_dir(dir.file(sub))) {
      std::string rel = sub + name;
      struct stat st;
      if (lstat(dir.file(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        files[rel + "/"] = "";
        for (const auto& entry : tree(rel + "/")) files.insert(entry);
      } else {
        files[rel] = read_file(dir.file(rel));
      }
    }
    return files;
  }
  // Empties the directory, then creates the files and directories given.
  void plant(const file_tree& files) {
    auto old = tree();
    for (auto it = old.rbegin(); it != old.rend(); ++it) remove(dir.file(it->first).c_str());
    for (const auto& [path, content] : files) {
      if (path.back() == '/')
        ASSERT_EQ(mkdir(dir.file(path).c_str(), 0755), 0) << path;
      else
        ASSERT_TRUE(testsupport::write_file(dir.file(path), content)) << path;
    }
  }
};

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "]";
  return s;
}

struct run_case {
  std::vector<std::string> args;
  file_tree before;
  std::string out;  // standard output after the banner
  int status;
  file_tree after;  // every file afterwards
};

const file_tree APP = {{"app.rcl", "debug : a\n"}};
const file_tree APP_BUILT = {{"app.rcl", "debug : a\n"}, {"app.rcb", DEBUG_A_RCB}};
const std::string DONE = "DONE\n";

// Under --batch a fault of the command line is an error before anything is
// read or written; without --batch the faulty argument is ignored.
TEST_F(VeltcCli, OptionFaultsUnderBatch) {
  const file_tree build = {{"app.rcl", "debug : a\n"}, {"build/", ""}};
  const file_tree two = {{"a.rcl", "debug : a\n"}, {"b.rcl", "debug : a\n"}};
  const run_case cases[] = {
      // The path as the next argument.
      {{"--batch", "--rcl=app.rcl", "--rcb", "build/x.rcb"},
       build,
       DONE,
       0,
       {{"app.rcl", "debug : a\n"}, {"build/", ""}, {"build/x.rcb", DEBUG_A_RCB}}},
      {{"--batch", "--rcl", "app.rcl", "--rcb", "build/x.rcb"},
       build,
       DONE,
       0,
       {{"app.rcl", "debug : a\n"}, {"build/", ""}, {"build/x.rcb", DEBUG_A_RCB}}},
      {{"--rcl", "-app.rcl"},
       {{"-app.rcl", "debug : a\n"}},
       DONE,
       0,
       {{"-app.rcl", "debug : a\n"}, {"-app.rcb", DEBUG_A_RCB}}},
      // Faults under --batch.
      {{"--batch", "--quite", "app"},
       APP,
       "Error : Unknown option \"--quite\"; did you mean \"--quiet\"?\n",
       255,
       APP},
      {{"--batch", "--diagnostics=json", "app"},
       APP,
       "Error : Unknown option \"--diagnostics=json\"; did you mean \"--diagnostics=gnu\"?\n",
       255,
       APP},
      {{"app", "--x", "--batch"}, APP, "Error : Unknown option \"--x\".\n", 255, APP},
      {{"--batch", "a", "b"},
       two,
       "Error : More than one RCL file named: \"a\" and \"b\".\n",
       255,
       two},
      {{"--batch", "--rcl=a.rcl", "b"},
       two,
       "Error : More than one RCL file named: \"a.rcl\" and \"b\".\n",
       255,
       two},
      {{"--batch", "app", "--rcb"}, APP, "Error : Option \"--rcb\" needs a path.\n", 255, APP},
      {{"--batch", "app", "--rcb="}, APP, "Error : Option \"--rcb\" needs a path.\n", 255, APP},
      {{"--batch", "--rcl="}, {}, "Error : Option \"--rcl\" needs a path.\n", 255, {}},
      // The fault comes before a missing file, a prompt and --help.
      {{"--batch", "--quiet", "--x", "nothing"}, {}, "Error : Unknown option \"--x\".\n", 255, {}},
      {{"--batch", "--help", "--x"}, {}, "Error : Unknown option \"--x\".\n", 255, {}},
      // Without --batch the faulty argument is ignored, as any argument veltc does not know.
      {{"--quite", "app"}, APP, DONE, 0, APP_BUILT},
      {{"--diagnostics=json", "app"}, APP, DONE, 0, APP_BUILT},
      {{"app", "--rcb"}, APP, DONE, 0, APP_BUILT},
      {{"app", "--rcb="}, APP, DONE, 0, APP_BUILT},
      {{"a", "b"},
       two,
       DONE,
       0,
       {{"a.rcl", "debug : a\n"}, {"b.rcl", "debug : a\n"}, {"b.rcb", DEBUG_A_RCB}}},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    plant(c.before);
    // Any answer would be wrong: nothing may be read under --batch.
    auto r = run(c.args, "app\ny\n");
    bool quiet = std::find(c.args.begin(), c.args.end(), "--quiet") != c.args.end();
    EXPECT_EQ(r.out, (quiet ? "" : BANNER) + c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(tree(), c.after);
  }
}

// --check compiles and reports as a run without it would, under --batch, and
// writes nothing: no RCB file wherever --rcb points, no default RCL file.
TEST_F(VeltcCli, CheckWritesNothing) {
  const file_tree old_rcb = {{"app.rcl", "debug : a\n"}, {"app.rcb", "old"}};
  const file_tree src = {{"src/", ""}, {"src/app.cfg", "debug : a\n"}};
  const run_case cases[] = {
      {{"--check", "app"}, APP, DONE, 0, APP},
      {{"--check", "app"}, old_rcb, DONE, 0, old_rcb},
      {{"--check", "--quiet", "app"}, APP, "", 0, APP},
      {{"app", "--rcb=out.rcb", "--check"}, APP, DONE, 0, APP},
      {{"--check", "--rcl=src/app.cfg", "--rcb=src/"}, src, DONE, 0, src},
      // --rcb is ignored: neither a missing path nor a second one is a fault.
      {{"--check", "app", "--rcb"}, APP, DONE, 0, APP},
      {{"--check", "--rcb=a.rcb", "--rcb=", "app"}, APP, DONE, 0, APP},
      {{"--check", "app"},
       {{"app.rcl", "collect\noff\n"}},
       "Warning in line 2 : \":\" expected after \"collect\" - inserted.\n" + DONE,
       0,
       {{"app.rcl", "collect\noff\n"}}},
      {{"--check", "app"},
       {{"app.rcl", "debug : a ?"}},
       "Lexical error in line 1 : Unrecognized symbol.\n",
       255,
       {{"app.rcl", "debug : a ?"}}},
      // Every error of the file, each offending token stepped over up to the
      // next statement; a run that writes stops at the first.
      {{"--check", "app"},
       {{"app.rcl", SEVERAL_ERRORS}},
       "Error in line 1 : Number expected after \"threshold\".\n"
       "Lexical error in line 2 : Unrecognized symbol.\n"
       "Error in line 3 : \"on\" or \"off\" expected after \"collect\".\n"
       "Error in line 5 : Unexpected token \"\".\n",
       255,
       {{"app.rcl", SEVERAL_ERRORS}}},
      // What it reports, as the manual says: for each statement what a run
      // reaching it would, the lexical errors of the tokens it skips, none of
      // those as a statement; an open literal ends the text.
      {{"--check", "app"},
       {{"app.rcl", SKIPPED_TOKENS}},
       "Error in line 1 : Unexpected token \"1\".\n"
       "Lexical error in line 2 : Unrecognized symbol.\n"
       "Lexical error in line 2 : Unrecognized symbol.\n"
       "Warning in line 3 : \":\" expected after \"debug\" - inserted.\n"
       "Lexical error in line 3 : Unrecognized symbol.\n"
       "Lexical error in line 4 : \"\"\" expected.\n"
       "Error in line 4 : Number expected after \"threshold\".\n",
       255,
       {{"app.rcl", SKIPPED_TOKENS}}},
      {{"--batch", "app"},
       {{"app.rcl", SEVERAL_ERRORS}},
       "Error in line 1 : Number expected after \"threshold\".\n",
       255,
       {{"app.rcl", SEVERAL_ERRORS}}},
      // As under --batch: no prompt, no default file, and faults are errors.
      {{"--check", "app"}, {}, "Error : Cannot open RCL file \"app\".\n", 255, {}},
      {{"--check"}, {}, "Error : No RCL file named.\n", 255, {}},
      {{"--check", "--quite", "app"},
       APP,
       "Error : Unknown option \"--quite\"; did you mean \"--quiet\"?\n",
       255,
       APP},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    plant(c.before);
    auto r = run(c.args, "app\ny\n");
    bool quiet = std::find(c.args.begin(), c.args.end(), "--quiet") != c.args.end();
    EXPECT_EQ(r.out, (quiet ? "" : BANNER) + c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(tree(), c.after);
  }
}

// --diagnostics=gnu: each message once, in the editors' form on standard
// error, its path and text escaped; standard output keeps the banner, the
// prompts and DONE.
TEST_F(VeltcCli, GnuDiagnosticsOnceOnStandardError) {
  struct gnu_case {
    std::vector<std::string> args;  // after --diagnostics=gnu
    file_tree before;
    std::string input;
    std::string out;  // after the banner
    std::string err;
    int status;
  };
  const std::string prompts = "\nEnter name of the RCL file : \nFull debugging mode (Y/N)  : \n";
  const gnu_case cases[] = {
      {{}, {}, "app\nn\n", prompts + DONE, "", 0},
      {{"app"},
       {{"app.rcl", "collect\noff"}},
       "",
       DONE,
       "app.rcl:2:1: warning: \":\" expected after \"collect\" - inserted.\n",
       0},
      {{"--batch", "--quite", "app"},
       APP,
       "",
       "",
       "veltc: error: Unknown option \"--quite\"; did you mean \"--quiet\"?\n",
       255},
      {{"--check", "app", "app"},
       APP,
       "",
       "",
       "veltc: error: More than one RCL file named: \"app\" and \"app\".\n",
       255},
      // A token without text is named; a misspelt keyword read as a name is noted.
      {{"app"},
       {{"app.rcl", "debug : a\npostcondtion : x"}},
       "",
       "",
       "app.rcl:2:14: error: Unexpected token \":\".\n"
       "app.rcl:2:1: note: \"postcondtion\" was read as a name of the debug list; did you mean "
       "\"postcondition\"?\n",
       255},
      {{"app"},
       {{"app.rcl", "debug"}},
       "",
       "",
       "app.rcl:1:6: warning: \":\" expected after \"debug\" - inserted.\n"
       "app.rcl:1:6: error: Unexpected end of file.\n",
       255},
      {{"--check", "app"},
       {{"app.rcl", SEVERAL_ERRORS}},
       "",
       "",
       "app.rcl:1:13: error: Number expected after \"threshold\".\n"
       "app.rcl:2:11: error: Unrecognized symbol.\n"
       "app.rcl:3:11: error: \"on\" or \"off\" expected after \"collect\".\n"
       "app.rcl:5:14: error: Unexpected token \":\".\n"
       "app.rcl:5:1: note: \"postcondtion\" was read as a name of the debug list; did you mean "
       "\"postcondition\"?\n",
       255},
      // A file name and a token text cannot forge a line or reach the terminal.
      {{"--rcl=a\nb:1:1: error: x\\.rcl"},
       {{"a\nb:1:1: error: x\\.rcl", "debug : ?"}},
       "",
       "",
       "a\\nb:1:1: error: x\\\\.rcl:1:9: error: Unrecognized symbol.\n",
       255},
      {{"app"},
       {{"app.rcl", "\"\x1b[2J\t\r\x7f\xc3\xa9\" : all"}},
       "",
       "",
       "app.rcl:1:1: error: Unexpected token \"\\x1b[2J\\t\\r\\x7f\xc3\xa9\".\n",
       255},
      {{"app"},
       {{"app.rcl", "\"x\napp.rcl:9:9: error: forged\" : all"}},
       "",
       "",
       "app.rcl:1:1: error: Unexpected token \"x\\napp.rcl:9:9: error: forged\".\n",
       255},
  };
  for (const gnu_case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    plant(c.before);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--diagnostics=gnu");
    auto r = run(args, c.input);
    EXPECT_EQ(r.out, BANNER + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_status, c.status);
  }
}

// A line feed inside a literal string is no line to the usual messages, which
// keep their count, and a line to the editors' form, which names the line an
// editor shows (every line feed counted) and the column in it.
TEST_F(VeltcCli, EditorsLinesCountTheLineFeedsOfLiterals) {
  struct lines_case {
    std::vector<std::string> args;  // after veltc (and --diagnostics=gnu)
    std::string rcl;
    std::string out;  // the usual lines, after the banner
    std::string err;  // the editors' form
  };
  const lines_case cases[] = {
      {{"app"},
       "debug : \"first\nsecond\"\nthreshold : x\n",
       "Error in line 2 : Number expected after \"threshold\".\n",
       "app.rcl:3:13: error: Number expected after \"threshold\".\n"},
      // The column counts from the line feed in the literal.
      {{"app"},
       "debug : \"a\nb\" ?",
       "Lexical error in line 1 : Unrecognized symbol.\n",
       "app.rcl:2:4: error: Unrecognized symbol.\n"},
      {{"app"},
       "debug : \"a\n\nb\" postcondtion : z",
       "Error in line 1 : Unexpected token \"\".\n",
       "app.rcl:3:17: error: Unexpected token \":\".\n"
       "app.rcl:3:4: note: \"postcondtion\" was read as a name of the debug list; did you mean "
       "\"postcondition\"?\n"},
      // The part of an over-long literal that is stepped over counts too.
      {{"--check", "app"},
       "trace : \"" + std::string(64, 'x') + "\nyy\n\" threshold : q\ncollect : x\n",
       "Lexical error in line 1 : Literal string too long.\n"
       "Error in line 1 : Number expected after \"threshold\".\n"
       "Error in line 2 : \"on\" or \"off\" expected after \"collect\".\n",
       "app.rcl:1:9: error: Literal string too long.\n"
       "app.rcl:3:15: error: Number expected after \"threshold\".\n"
       "app.rcl:4:11: error: \"on\" or \"off\" expected after \"collect\".\n"},
  };
  for (const lines_case& c : cases) {
    SCOPED_TRACE(c.rcl);
    plant({{"app.rcl", c.rcl}});
    auto plain = run(c.args);
    EXPECT_EQ(plain.out, BANNER + c.out);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.exit_status, 255);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--diagnostics=gnu");
    auto gnu = run(args);
    EXPECT_EQ(gnu.out, BANNER);
    EXPECT_EQ(gnu.err, c.err);
    EXPECT_EQ(gnu.exit_status, 255);
  }
}

// Standard error carries the messages under --diagnostics=gnu: when it
// cannot take them, no file is replaced, as for standard output without it.
TEST_F(VeltcCli, GnuDiagnosticsThatCannotBeWrittenChangeNoFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const file_tree before = {{"app.rcl", "collect\noff\n"}, {"app.rcb", "old"}};
  plant(before);
  auto full_stderr = [] {
    int fd = open("/dev/full", O_WRONLY);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(99);
  };
  auto r = run({"--diagnostics=gnu", "app"}, "", full_stderr);
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(tree(), before);
  // Without warnings, nothing is lost.
  plant({{"app.rcl", "collect : off\n"}, {"app.rcb", "old"}});
  r = run({"--diagnostics=gnu", "app"}, "", full_stderr);
  EXPECT_EQ(r.out, BANNER + DONE);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(read_file(dir.file("app.rcb")), "old");
}

// --rcl=- (and --rcl -) reads the RCL text from standard input: named
// "stdin" in veltc's messages and "<stdin>" in the editors' lines. The run
// is a batch run, since no prompt may read that input, and one that writes
// an RCB file must be told where with --rcb. A file named "-" is ./-.
TEST_F(VeltcCli, RclTextFromStandardInput) {
  struct stdin_case {
    std::vector<std::string> args;
    std::string input;
    std::string out;  // after the banner, unless --quiet
    std::string err;
    int status;
    file_tree after;  // with a file "-" of its own text planted before
  };
  const file_tree dash = {{"-", "trace : t\n"}};
  const std::string needs_rcb = "Error : Option \"--rcl=-\" needs \"--rcb=PATH\".\n";
  const stdin_case cases[] = {
      {{"--batch", "--quiet", "--rcl=-", "--rcb=x.rcb"},
       "debug : a\n",
       "",
       "",
       0,
       {{"-", "trace : t\n"}, {"x.rcb", DEBUG_A_RCB}}},
      {{"--rcl", "-", "--rcb", "x.rcb"},
       "debug : a\n",
       DONE,
       "",
       0,
       {{"-", "trace : t\n"}, {"x.rcb", DEBUG_A_RCB}}},
      // The file named "-" as a path.
      {{"--rcl=./-", "--rcb=x.rcb"},
       "debug : a\n",
       DONE,
       "",
       0,
       {{"-", "trace : t\n"},
        {"x.rcb", testsupport::le_words({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                                         0,   0, 0, 0, 0, 0, 1, 2, 0, 0, 0, -1, -1, -1, 1, 0}) +
                      std::string("t\0", 2)}}},
      // No RCB file named: refused, with or without --batch, before anything is read.
      {{"--rcl=-"}, "debug : a\n", needs_rcb, "", 255, dash},
      {{"--batch", "--rcl", "-"}, "debug : a\n", needs_rcb, "", 255, dash},
      // Under that implied --batch, a faulty argument is refused too.
      {{"--rcl=-", "--rcb=x.rcb", "--quite"},
       "debug : a\n",
       "Error : Unknown option \"--quite\"; did you mean \"--quiet\"?\n",
       "",
       255,
       dash},
      {{"--rcl=-", "app"},
       "debug : a\n",
       "Error : More than one RCL file named: \"-\" and \"app\".\n",
       "",
       255,
       dash},
      // A check, or an explanation, writes nothing and needs no --rcb.
      {{"--check", "--rcl=-"}, "debug : a\n", DONE, "", 0, dash},
      {{"--explain=a", "--rcl=-"},
       "debug : a\n",
       "precondition: not on\npostcondition: not on\ninvariant: not on\n"
       "loop_invariant: not on\nloop_variant: not on\ndebug: on: <stdin>:1: debug : a\n"
       "check: not on\ntrace: not on\ndebug_key: not on\n",
       "",
       0,
       dash},
      {{"--check", "--rcl=-"},
       "debug : a\ntrace : ?\n",
       "Lexical error in line 2 : Unrecognized symbol.\n",
       "",
       255,
       dash},
      {{"--check", "--diagnostics=gnu", "--rcl=-"},
       "debug : a\ntrace : ?\n",
       "",
       "<stdin>:2:9: error: Unrecognized symbol.\n",
       255,
       dash},
      // The RCB bytes on standard output, the messages on standard error.
      {{"--rcl=-", "--rcb=-"}, "debug : a\n", DEBUG_A_RCB, BANNER + DONE, 0, dash},
  };
  for (const stdin_case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    plant(dash);
    auto r = run(c.args, c.input);
    const bool quiet = std::find(c.args.begin(), c.args.end(), "--quiet") != c.args.end() ||
                       c.args[0].rfind("--explain", 0) == 0 || c.err.rfind(BANNER, 0) == 0;
    EXPECT_EQ(r.out, (quiet ? "" : BANNER) + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(tree(), c.after);
  }

  // The RCB file is never written over the file that standard input reads.
  plant({{"x.rcb", "debug : a\n"}});
  const std::string rcb = dir.file("x.rcb");
  auto r = run({"--rcl=-", "--rcb=x.rcb"}, "", [rcb] {
    int fd = open(rcb.c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0) _exit(99);
  });
  EXPECT_EQ(r.out, BANNER + "Error : The RCB file would replace the RCL file \"stdin\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(tree(), (file_tree{{"x.rcb", "debug : a\n"}}));

  // A closed standard input is not an empty text.
  if (testsupport::programs_wrapped()) return;  // a wrapper's files would take handle 0
  plant({});
  r = run({"--rcl=-", "--rcb=x.rcb", "--diagnostics=gnu"}, "", [] { close(0); });
  EXPECT_EQ(r.out, BANNER);
  EXPECT_EQ(r.err, "<stdin>: error: Cannot open RCL file \"stdin\": Bad file descriptor\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(tree(), file_tree{});
  r = run({"--rcl=-", "--rcb=x.rcb"}, "", [] { close(0); });
  EXPECT_EQ(r.out, BANNER + "Error : Cannot open RCL file \"stdin\".\n");
  EXPECT_EQ(r.exit_status, 255);
}

}  // namespace

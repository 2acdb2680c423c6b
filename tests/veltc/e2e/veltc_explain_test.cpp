// veltc --explain=NAME: for each list, whether NAME is on and the statement
// that decided it, printed after a check that writes no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

// Runs the real veltc with --explain and compares what it prints character for character. Its main
// part is a table: a row's rcl text becomes app.rcl in a new directory, veltc runs there with
// args, and out and status hold the whole standard output and the exit status expected. The later
// tests go outside the table for files with other paths and for --diagnostics=gnu, where errors
// move to standard error. lines() builds the expected answer from the deciding statements alone.
struct explain_case {
  const char* what;
  std::vector<std::string> args;
  const char* rcl;  // app.rcl's text, or null for no file
  std::string out;
  int status;
};

// The nine lines of a name that no statement decided, with line replaced
// for those given (by list keyword).
std::string lines(const std::vector<std::string>& decided) {
  // Must stay in the order veltc prints the lists, since the joined text is compared as one
  // string.
  const char* const lists[] = {"precondition",   "postcondition", "invariant",
                               "loop_invariant", "loop_variant",  "debug",
                               "check",          "trace",         "debug_key"};
  std::string text;
  for (const char* list : lists) {
    std::string line = std::string(list) + ": not on";
    // The comparison takes in the colon, so "debug: on..." replaces the line of debug but not that
    // of debug_key. An entry whose keyword matches no list is dropped without a word, and of two
    // for the same list the last wins.
    for (const std::string& d : decided)
      if (d.compare(0, std::string(list).size() + 1, std::string(list) + ":") == 0) line = d;
    text += line + "\n";
  }
  return text;
}

// One run shows four outcomes: on through all, on through a name, off through none, and six lists
// that no statement mentions. The failing rows use it too: the file is there and correct, so their
// errors come from the arguments alone.
const char* const ISSUE_RCL =
    "precondition : all\npostcondition : deposit\nloop_invariant : none\n";

TEST(VeltcExplain, PrintsTheDecidingStatementOfEachList) {
  // Expected both for an empty value after "--explain=" and for "--explain" as the last argument.
  const std::string needs_name = "Error : Option \"--explain\" needs a name.\n";
  const explain_case cases[] = {
      {"the issue's example, verbatim",
       {"--explain=deposit", "app"},
       ISSUE_RCL,
       "precondition: on: app.rcl:1: precondition : all\n"
       "postcondition: on: app.rcl:2: postcondition : deposit\n"
       "invariant: not on\n"
       "loop_invariant: not on: app.rcl:3: loop_invariant : none\n"
       "loop_variant: not on\n"
       "debug: not on\n"
       "check: not on\n"
       "trace: not on\n"
       "debug_key: not on\n",
       0},
      {"an unquoted name is folded as an identifier, and so are the file's",
       {"--explain", "DePosit", "--rcl=app.rcl"},
       "DEBUG : Deposit\n",
       lines({"debug: on: app.rcl:1: debug : deposit"}),
       0},
      {"a quoted name keeps its case: the literal, not the identifier",
       {"--explain=\"Parser\"", "app"},
       "trace : parser \"Parser\"\n",
       lines({"trace: on: app.rcl:1: trace : \"Parser\""}),
       0},
      {"the identifier, not the literal",
       {"--explain=PARSER", "app"},
       "trace : \"Parser\" Parser\n",
       lines({"trace: on: app.rcl:1: trace : parser"}),
       0},
      {"a postcondition's name is offered to the precondition list too",
       {"--explain=x", "app"},
       "invariant : x\n  postcondition : w x\n",
       lines({"precondition: on: app.rcl:2: postcondition : x",
              "postcondition: on: app.rcl:2: postcondition : x",
              "invariant: on: app.rcl:1: invariant : x"}),
       0},
      {"a later all overrides a name and a none",
       {"--explain=c", "app"},
       "check : c\ncheck : none\ncheck : all\ncheck : c\npostcondition : all\n",
       lines({"precondition: on: app.rcl:5: postcondition : all",
              "postcondition: on: app.rcl:5: postcondition : all",
              "check: on: app.rcl:3: check : all"}),
       0},
      {"a later none, and a statement without a value, clear it",
       {"--explain=c", "app"},
       "debug : all\ndebug : none\ntrace : c\ntrace :\ncollect : on\n",
       lines({"debug: not on: app.rcl:2: debug : none", "trace: not on: app.rcl:4: trace :"}),
       0},
      {"the line an editor shows: a literal's line feed counts",
       {"--explain=x", "app"},
       "debug : \"first\nsecond\"\ntrace : x\n",
       lines({"trace: on: app.rcl:3: trace : x"}),
       0},
      {"the path as given names the file",
       {"--explain=a", "--rcl=app.rcl"},
       "debug : a\n",
       lines({"debug: on: app.rcl:1: debug : a"}),
       0},
      {"a warning is printed before the lines",
       {"--explain=a", "app"},
       "debug\na\n",
       "Warning in line 2 : \":\" expected after \"debug\" - inserted.\n" +
           lines({"debug: on: app.rcl:1: debug : a"}),
       0},
      {"a broken file: every error, no lines",
       {"--explain=d", "app"},
       "threshold : x\ndebug : d ?\n",
       "Error in line 1 : Number expected after \"threshold\".\n"
       "Lexical error in line 2 : Unrecognized symbol.\n",
       255},
      {"a missing file",
       {"--explain=d", "app"},
       nullptr,
       "Error : Cannot open RCL file \"app\".\n",
       255},
      {"no file named", {"--explain=d"}, nullptr, "Error : No RCL file named.\n", 255},
      {"the name forgotten: the RCL file was taken as the name, and the hint says so",
       {"--explain", "app"},
       ISSUE_RCL,
       "Error : No RCL file named.\n"
       "Hint : \"app\" was taken as the name to explain; to explain NAME in app.rcl, write "
       "\"--explain=NAME app\".\n",
       255},
      {"no hint where the name was given with it",
       {"--explain=app"},
       ISSUE_RCL,
       "Error : No RCL file named.\n",
       255},
      {"a second name to explain, as a second RCL file",
       {"--explain=a", "app", "--explain", "b"},
       ISSUE_RCL,
       "Error : More than one name to explain: \"a\" and \"b\".\n",
       255},
      {"control bytes, DEL and the backslash of a literal are escaped",
       {"--explain=\"a\\b\x1b\x7f\"", "app"},
       "trace : \"a\\b\x1b\x7f\"\n",
       lines({"trace: on: app.rcl:1: trace : \"a\\\\b\\x1b\\x7f\""}),
       0},
      {"--explain= without a name", {"--explain=", "app"}, ISSUE_RCL, needs_name, 255},
      {"--explain without a name", {"app", "--explain"}, ISSUE_RCL, needs_name, 255},
      {"an unknown option is refused as under --check",
       {"--explain=d", "--quite", "app"},
       ISSUE_RCL,
       "Error : Unknown option \"--quite\"; did you mean \"--quiet\"?\n",
       255},
  };
  for (const explain_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made inside the loop, so that no file of an earlier row can satisfy or upset the directory
    // check at the end.
    testsupport::temp_dir dir;
    // Null leaves the directory empty, which is not the same as an empty RCL file.
    if (c.rcl) {
      // A failed ASSERT leaves the whole test, so the remaining rows do not run; the EXPECT checks
      // below let them go on.
      ASSERT_TRUE(testsupport::write_file(dir.file("app.rcl"), c.rcl));
    }
    std::vector<std::string> argv = {VELTC_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Any answer would be wrong: an explanation never prompts.
    testsupport::run_result r = testsupport::run_program(argv, dir.path(), "app\ny\n");
    // No row expects the banner or a prompt, so printing either fails here.
    EXPECT_EQ(r.out, c.out);
    // Holds for the failing rows too: without --diagnostics=gnu the errors are part of standard
    // output.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, c.status);
    // Nothing is written: no RCB file, no default RCL file.
    EXPECT_EQ(testsupport::list_dir(dir.path()),
              c.rcl ? std::vector<std::string>{"app.rcl"} : std::vector<std::string>{});
  }
}

// A file elsewhere is named as given; with --diagnostics=gnu the errors go
// to standard error in the editors' form and standard output stays empty.
TEST(VeltcExplain, NamesTheFileAsGiven) {
  testsupport::temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("src").c_str(), 0755), 0);
  // The ending is not .rcl, so the run passes only if the path given to --rcl is used as it
  // stands.
  ASSERT_TRUE(testsupport::write_file(dir.file("src/app.cfg"), "debug_key : k\n"));
  testsupport::run_result r =
      testsupport::run_program({VELTC_PATH, "--explain=k", "--rcl", "src/app.cfg"}, dir.path());
  EXPECT_EQ(r.out, lines({"debug_key: on: src/app.cfg:1: debug_key : k"}));
  EXPECT_EQ(r.exit_status, 0);
  // Takes the place of the good file. The "?" is the ninth character of the line, hence the 1:9
  // expected below.
  ASSERT_TRUE(testsupport::write_file(dir.file("src/app.cfg"), "debug : ?\n"));
  r = testsupport::run_program(
      {VELTC_PATH, "--explain=k", "--diagnostics=gnu", "--rcl=src/app.cfg"}, dir.path());
  // The error leaves no explanation behind, not even the lines of lists that the bad statement
  // does not touch.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "src/app.cfg:1:9: error: Unrecognized symbol.\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(testsupport::list_dir(dir.file("src")), std::vector<std::string>{"app.cfg"});

  // A path is written as the editors' lines write it: a line feed in it
  // cannot split a line, nor ESC reach the terminal.
  ASSERT_EQ(mkdir(dir.file("a\nb\x1b").c_str(), 0755), 0);
  // The "/" also ends the hex escape: C++ reads as many hex digits as follow \x, so a digit or a
  // letter from a to f in its place would change the byte.
  ASSERT_TRUE(testsupport::write_file(dir.file("a\nb\x1b/x\\y.rcl"), "debug_key : k\n"));
  r = testsupport::run_program({VELTC_PATH, "--explain=k", "--rcl=a\nb\x1b/x\\y.rcl"}, dir.path());
  // Once the C++ escapes are read, the expected path is a\nb\x1b/x\\y.rcl in plain characters. The
  // backslash is doubled so that a real one cannot be mistaken for the start of an escape.
  EXPECT_EQ(r.out, lines({"debug_key: on: a\\nb\\x1b/x\\\\y.rcl:1: debug_key : k"}));
  EXPECT_EQ(r.exit_status, 0);
}

// With --diagnostics=gnu the hint for a forgotten name is a note.
TEST(VeltcExplain, HintIsANoteInTheEditorsForm) {
  testsupport::temp_dir dir;
  // With app.rcl present, the run fails only because "app" was used up as the name.
  ASSERT_TRUE(testsupport::write_file(dir.file("app.rcl"), ISSUE_RCL));
  testsupport::run_result r = testsupport::run_program(
      {VELTC_PATH, "--diagnostics=gnu", "--explain", "app"}, dir.path(), "app\ny\n");
  EXPECT_EQ(r.out, "");
  // The prefix is the program's name, as there is no RCL file to point at. Unlike the Hint line of
  // the plain form, the note ends without a full stop.
  EXPECT_EQ(r.err,
            "veltc: error: No RCL file named.\n"
            "veltc: note: \"app\" was taken as the name to explain; to explain NAME in app.rcl, "
            "write \"--explain=NAME app\"\n");
  EXPECT_EQ(r.exit_status, 255);
}

}  // namespace

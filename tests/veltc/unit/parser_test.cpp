/*
 * Runs RCL texts through the compiler and compares the outcome with literal expectations: the
 * return value, the settings rendered as one line, and the messages character by character. The
 * two table tests for statements and faults share one helper that starts each case with fresh
 * settings and its own captured stream. A third table passes an extra sink and checks the messages
 * with file name, line and column instead. The last two tests go outside the tables: one drives
 * scanner and parser by hand to reach a huge line number, the other compiles twice in one process.
 */
#include "rcl/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_output.h"
#include "render_settings.h"
#include "veltc/report.h"
#include "veltc/run.h"

namespace {

// The settings text shows only what differs from the defaults, so an empty string means nothing
// was changed in the end: "collect : off collect : on" renders as "", while "collect : off"
// renders as "collect=0".
struct parse_case {
  std::string text;
  int result;            // of the compilation: 0 or -1
  std::string settings;  // rendered by render_settings
  std::string messages;  // exactly as printed
};

// Compiles without the optional last argument, so messages are expected in their usual form on the
// captured stream. The comparisons are EXPECTs: a wrong result still lets the settings and
// messages of the same case be reported, with the input text as trace.
void check(const parse_case& c) {
  SCOPED_TRACE(c.text);
  testsupport::captured_output out;
  rcl::settings s;
  EXPECT_EQ(veltc::compile(rcl::text_input(c.text), s, out.file()), c.result);
  EXPECT_EQ(testsupport::render_settings(s), c.settings);
  EXPECT_EQ(out.text(), c.messages);
}

// Lists grow across statements, keep the order of first appearance and drop duplicates; "all"
// absorbs later names and "none" empties the list. For "postcondition : all precondition : none
// postcondition : z", the first statement sets both lists to all, the second empties precondition,
// and the third adds z to both: precondition becomes [z], postcondition stays all.
TEST(Parser, Statements) {
  const parse_case cases[] = {
      {"", 0, "", ""},
      {"  \n\n ;, \n", 0, "", ""},
      {"precondition : all\npostcondition : none", 0, "precondition=all", ""},
      {"invariant: a b loop_invariant: c loop_variant: d", 0,
       "invariant=[a,b] loop_invariant=[c] loop_variant=[d]", ""},
      {"debug: a, b; check: \"X Y\" trace: t debug_key: k", 0,
       "debug=[a,b] check=[X Y] trace=[t] debug_key=[k]", ""},
      {"debug : a b\ndebug : b c", 0, "debug=[a,b,c]", ""},
      {"debug : all debug : x", 0, "debug=all", ""},
      {"debug : none debug : x", 0, "debug=[x]", ""},
      {"debug : a b debug : none", 0, "", ""},
      {"debug : \"all\" debug : all_", 0, "debug=[all,all_]", ""},
      {"debug : \"Abc\" abc ABC", 0, "debug=[Abc,abc]", ""},
      {"debug : \"\" \"\"", 0, "debug=[]", ""},
      // The postcondition statement carries over to the precondition list.
      {"precondition : a b postcondition : all", 0, "precondition=all postcondition=all", ""},
      {"postcondition : x y", 0, "precondition=[x,y] postcondition=[x,y]", ""},
      {"postcondition : x y postcondition : none", 0, "precondition=[x,y]", ""},
      {"postcondition : all precondition : none postcondition : z", 0,
       "precondition=[z] postcondition=all", ""},
      {"precondition : b postcondition : a b", 0, "precondition=[b,a] postcondition=[a,b]", ""},
      {"postcondition : a precondition : all postcondition : b", 0,
       "precondition=all postcondition=[a,b]", ""},
      {"postcondition : threshold : 1", 0, "threshold=1", ""},
      // A value that is no value leaves the list empty, and begins the next statement.
      {"debug : a debug : check : all", 0, "check=all", ""},
      {"debug : a debug :", 0, "", ""},
      {"threshold : 5 max_handles : 6 cache_size : 7", 0, "threshold=5 handles=6 cache=7", ""},
      {"threshold : 000123", 0, "threshold=123", ""},
      {"threshold : 2147483647", 0, "threshold=2147483647", ""},
      {"threshold : 0 threshold : 9", 0, "threshold=9", ""},
      {"collect : off sys_val_chk : on", 0, "collect=0 sysval=1", ""},
      {"collect : off collect : on sys_val_chk : on sys_val_chk : off", 0, "", ""},
      {"DEBUG : A ; Collect : OFF", 0, "debug=[a] collect=0", ""},
  };
  for (const parse_case& c : cases) check(c);
}

TEST(Parser, WarningsAndErrors) {
  // Two limits apply to numbers. The 15 digits of 999999999999999 pass the scanner and are refused
  // as too large for the setting, whereas the 16 digits of 1234567890123456 already give the
  // lexical error "Number too long", and the parser's own messages follow it.
  const parse_case cases[] = {
      {"threshold 5", 0, "threshold=5",
       "Warning in line 1 : \":\" expected after \"threshold\" - inserted.\n"},
      {"threshold\n\n5", 0, "threshold=5",
       "Warning in line 3 : \":\" expected after \"threshold\" - inserted.\n"},
      {"debug a b", 0, "debug=[a,b]",
       "Warning in line 1 : \":\" expected after \"debug\" - inserted.\n"},
      {"collect\noff", 0, "collect=0",
       "Warning in line 2 : \":\" expected after \"collect\" - inserted.\n"},
      {"sys_val_chk on", 0, "sysval=1",
       "Warning in line 1 : \":\" expected after \"sys_val_chk\" - inserted.\n"},
      {"debug", -1, "",
       "Warning in line 1 : \":\" expected after \"debug\" - inserted.\n"
       "Error in line 1 : Unexpected token \"\".\n"},
      {"threshold : 10 20", -1, "threshold=10", "Error in line 1 : Unexpected token \"20\".\n"},
      {"threshold : on", -1, "", "Error in line 1 : Number expected after \"threshold\".\n"},
      {"max_handles :\n", -1, "", "Error in line 2 : Number expected after \"max_handles\".\n"},
      {"collect : 1", -1, "", "Error in line 1 : \"on\" or \"off\" expected after \"collect\".\n"},
      {"sys_val_chk : all", -1, "",
       "Error in line 1 : \"on\" or \"off\" expected after \"sys_val_chk\".\n"},
      {"\n: debug : all", -1, "", "Error in line 2 : Unexpected token \"\".\n"},
      {"abc", -1, "", "Error in line 1 : Unexpected token \"abc\".\n"},
      {"on", -1, "", "Error in line 1 : Unexpected token \"on\".\n"},
      {"debug : a 7", -1, "debug=[a]", "Error in line 1 : Unexpected token \"7\".\n"},
      // Numbers beyond the 32-bit range are refused, not wrapped.
      {"threshold : 2147483648", -1, "",
       "Error in line 1 : Number too large after \"threshold\".\n"},
      {"cache_size : 7 cache_size :\n4294967297", -1, "cache=7",
       "Error in line 2 : Number too large after \"cache_size\".\n"},
      {"max_handles : 999999999999999", -1, "",
       "Error in line 1 : Number too large after \"max_handles\".\n"},
      // Lexical errors stop the parse where they happen.
      {"debug : a b ! c", -1, "debug=[a,b]", "Lexical error in line 1 : Unrecognized symbol.\n"},
      {"!", -1, "", "Lexical error in line 1 : Unrecognized symbol.\n"},
      {"debug : a debug !", -1, "",
       "Lexical error in line 1 : Unrecognized symbol.\n"
       "Warning in line 1 : \":\" expected after \"debug\" - inserted.\n"
       "Error in line 1 : Unexpected token \"\".\n"},
      {"threshold 1234567890123456", -1, "",
       "Lexical error in line 1 : Number too long.\n"
       "Warning in line 1 : \":\" expected after \"threshold\" - inserted.\n"
       "Error in line 1 : Number expected after \"threshold\".\n"
       "Error in line 1 : Unexpected token \"1234567890123456\".\n"},
      {"collect \"open", -1, "",
       "Lexical error in line 1 : \"\"\" expected.\n"
       "Warning in line 1 : \":\" expected after \"collect\" - inserted.\n"
       "Error in line 1 : \"on\" or \"off\" expected after \"collect\".\n"
       "Error in line 1 : Unexpected token \"open\".\n"},
      {"threshold : -1", -1, "",
       "Lexical error in line 1 : Unrecognized symbol.\n"
       "Error in line 1 : Number expected after \"threshold\".\n"},
  };
  for (const parse_case& c : cases) check(c);
}

// In the editors' form a token without text is named by what it is, and a
// colon behind a name close to a statement keyword notes what the name was
// read as. The usual lines stay as they are (above).
TEST(Parser, TheEditorsFormNamesWhatWasUnexpected) {
  struct gnu_case {
    std::string text;
    std::string lines;  // on the editors' stream
  };
  // Has to agree with the name given to the gnu_sink below, or every case fails.
  const std::string n = "app.rcl:";  // every line's opening
  // Columns count from 1, and end of file lies one past the last character, so "debug" ends at
  // 1:6. In the second line of the "postcondtion" case the name fills columns 3 to 14 and the
  // colon stands at 16: the error points at the colon, the note back at the name.
  const gnu_case cases[] = {
      {"\n: debug : all", n + "2:1: error: Unexpected token \":\".\n"},
      {"debug", n + "1:6: warning: \":\" expected after \"debug\" - inserted.\n" + n +
                    "1:6: error: Unexpected end of file.\n"},
      {"\"\" : all", n + "1:1: error: Unexpected token \"\"\"\".\n"},
      {"debug : a debug !", n + "1:17: error: Unrecognized symbol.\n" + n +
                                "1:17: warning: \":\" expected after \"debug\" - inserted.\n" + n +
                                "1:17: error: Unexpected token \"!\".\n"},
      {"debug \x7f", n + "1:7: error: Unrecognized symbol.\n" + n +
                         "1:7: warning: \":\" expected after \"debug\" - inserted.\n" + n +
                         "1:7: error: Unexpected token \"\\x7f\".\n"},
      {"collect \"", n + "1:9: error: \"\"\" expected.\n" + n +
                         "1:9: warning: \":\" expected after \"collect\" - inserted.\n" + n +
                         "1:9: error: \"on\" or \"off\" expected after \"collect\".\n" + n +
                         "1:9: error: Unexpected end of file.\n"},
      // Texts that are not empty stay.
      {"threshold : 10 20", n + "1:16: error: Unexpected token \"20\".\n"},
      // A misspelt keyword read as a name, shown by the colon behind it.
      {"debug : a\n  postcondtion : x",
       n + "2:16: error: Unexpected token \":\".\n" + n +
           "2:3: note: \"postcondtion\" was read as a name of the debug list; did you mean "
           "\"postcondition\"?\n"},
      {"trace : t\ntarce\n: all",
       n + "3:1: error: Unexpected token \":\".\n" + n +
           "2:1: note: \"tarce\" was read as a name of the trace list; did you mean \"trace\"?\n"},
      {"postcondition : a Chek : all",
       n + "1:24: error: Unexpected token \":\".\n" + n +
           "1:19: note: \"chek\" was read as a name of the postcondition list; did you mean "
           "\"check\"?\n"},
      // No note for a literal string, a far name, or a name that a colon does not follow.
      {"debug : a \"postcondtion\" : x", n + "1:26: error: Unexpected token \":\".\n"},
      {"debug : a parser : x", n + "1:18: error: Unexpected token \":\".\n"},
      {"debug : postcondtion threshold : 5 : x", n + "1:36: error: Unexpected token \":\".\n"},
      {"debug : postcondtion debug : : x", n + "1:30: error: Unexpected token \":\".\n"},
      {"Chek : all",
       n + "1:1: error: Unexpected token \"chek\".\n" + n + "1:1: note: did you mean \"check\"?\n"},
  };
  for (const gnu_case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::captured_output out, err;
    // Passed by address, so it must live until compile returns.
    const veltc::gnu_sink gnu{err.file(), "app.rcl"};
    rcl::settings s;
    veltc::compile(rcl::text_input(c.text), s, out.file(), &gnu);
    // With the sink given, messages move to its stream rather than being printed twice, so the
    // usual stream must stay empty.
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), c.lines);
  }
}

// Statement messages print the whole line number, past 2^31 lines too.
TEST(Parser, MessagesNameLinesBeyondThirtyTwoBits) {
  // Reaching this line by real newlines would take a text of over two billion characters, so the
  // steps are done by hand and the counter is set directly.
  testsupport::captured_output out;
  rcl::settings s;
  rcl::start_run(s);
  rcl::scanner sc;
  veltc::printing_sink sink(out.file());
  rcl::start_scanner(sc, "threshold 5\nabc", sink);
  // Must come after start_scanner and before the first token is read, so that the tokens count on
  // from here. The cast comes before the shift because 1 << 31 does not fit a 32-bit int.
  sc.tok_line = int64_t{1} << 31;
  // Loads "threshold" as the current token, which parse expects to find ready.
  rcl::advance(sc);
  rcl::parse(sc, s);
  // The 5 is still on the starting line, 2^31 = 2147483648; the newline before "abc" adds one.
  EXPECT_EQ(out.text(),
            "Warning in line 2147483648 : \":\" expected after \"threshold\" - inserted.\n"
            "Error in line 2147483649 : Unexpected token \"abc\".\n");
  // The inserted colon lets the statement take effect, although "abc" then ends the parse with an
  // error.
  EXPECT_EQ(s.threshold, 5);
}

// Two compilations in one process see nothing of each other.
TEST(Parser, RunsAreIndependent) {
  testsupport::captured_output out;
  rcl::settings first, second;
  // ASSERT, since comparing settings after a failed run would tell nothing.
  ASSERT_EQ(veltc::compile(rcl::text_input("debug : a threshold : 3"), first, out.file()), 0);
  ASSERT_EQ(veltc::compile(rcl::text_input("check : b"), second, out.file()), 0);
  // Rendered only after both runs, so a leak in either direction would show: "a" or the threshold
  // in the second, "b" in the first.
  EXPECT_EQ(testsupport::render_settings(first), "debug=[a] threshold=3");
  EXPECT_EQ(testsupport::render_settings(second), "check=[b]");
}

}  // namespace

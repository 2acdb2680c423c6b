// The core's diagnostic records, and its going on after an error when asked:
// the offending token stepped over (a symbol, the rest of an over-long
// number, identifier or literal string; an unclosed literal ends the text),
// then the tokens up to the next statement keyword skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rcl/compile.h"
#include "rcl/diagnostic.h"
#include "render_settings.h"
#include "run_program.h"

namespace {

// Keeps every record, as a language server would.
class collecting_sink : public rcl::diagnostic_sink {
 public:
  explicit collecting_sink(bool with_details) { details = with_details; }
  void report(const rcl::diagnostic& d) override { records.push_back(d); }
  std::vector<rcl::diagnostic> records;
};

// One record a line: "L:C code: text", a warning marked "warning", and any
// suggestion behind it: "[did you mean K]", or for the name before a colon
// "[NAME at L:C in LIST: did you mean K]".
std::string render(const std::vector<rcl::diagnostic>& records) {
  std::string text;
  for (const rcl::diagnostic& d : records) {
    text += std::to_string(d.line) + ":" + std::to_string(d.column) + " ";
    if (d.level == rcl::SEVERITY_WARNING) text += "warning ";
    text += std::string(rcl::code_name(d.code)) + ": " + d.text;
    if (d.suggestion) {
      text += " [";
      if (!d.before.text.empty())
        text += d.before.text + " at " + std::to_string(d.before.line) + ":" +
                std::to_string(d.before.column) + " in " + d.before.list + ": ";
      text += std::string("did you mean ") + d.suggestion + "]";
    }
    text += "\n";
  }
  return text;
}

struct recovery_case {
  std::string text;
  std::string records;   // rendered by render
  std::string settings;  // rendered by render_settings
};

struct outcome {
  rcl::compile_result result;
  std::string records;
  std::string settings;
};

outcome compile_in_memory(const std::string& text, rcl::error_mode mode, bool details) {
  collecting_sink sink(details);
  rcl::settings s;
  rcl::compile_result result = rcl::compile(rcl::text_input(text), s, sink, {mode});
  return {result, render(sink.records), testsupport::render_settings(s)};
}

outcome compile_from_file(const std::string& path, size_t piece, bool details) {
  collecting_sink sink(details);
  rcl::settings s;
  int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  rcl::compile_result result =
      rcl::compile(rcl::file_input(fd, piece), s, sink, {rcl::REPORT_EVERY_ERROR});
  close(fd);
  return {result, render(sink.records), testsupport::render_settings(s)};
}

TEST(Recovery, EveryErrorOfTheTextIsReported) {
  const std::string a70(70, 'a'), x64(64, 'x');
  const recovery_case cases[] = {
      // Lexical errors: what is left of the token is stepped over.
      {"debug : a !b c check : x", "1:11 unrecognized-symbol: Unrecognized symbol.\n",
       "debug=[a] check=[x]"},
      {"!! debug : d",
       "1:1 unrecognized-symbol: Unrecognized symbol.\n"
       "1:2 unrecognized-symbol: Unrecognized symbol.\n",
       "debug=[d]"},
      {"debug : " + a70 + " b threshold : 5", "1:9 name-too-long: Identifier too long.\n",
       "threshold=5"},
      {"threshold : 12345678901234567890 cache_size : 3",
       "1:13 number-too-long: Number too long.\n"
       "1:13 number-expected: Number expected after \"threshold\".\n",
       "cache=3"},
      // The rest of the literal, with the keywords in it, up to its closing quote.
      {"debug : \"" + x64 + " check : y\" trace : t",
       "1:9 literal-too-long: Literal string too long.\n", "trace=[t]"},
      {"debug : a\n\"open check : x", "2:1 quote-expected: \"\"\" expected.\n", "debug=[a]"},
      {"debug : \"" + x64 + " check : y", "1:9 literal-too-long: Literal string too long.\n", ""},
      // The parser's errors: the offending token is stepped over, unless it
      // begins a statement.
      {"threshold : on debug : d", "1:13 number-expected: Number expected after \"threshold\".\n",
       "debug=[d]"},
      {"threshold : debug : d", "1:13 number-expected: Number expected after \"threshold\".\n",
       "debug=[d]"},
      {"collect : 5 collect : off sys_val_chk : on",
       "1:11 on-off-expected: \"on\" or \"off\" expected after \"collect\".\n",
       "collect=0 sysval=1"},
      {"threshold : 99999999999 cache_size : 2",
       "1:13 number-too-large: Number too large after \"threshold\".\n", "cache=2"},
      {"abc def debug : d", "1:1 unexpected-token: Unexpected token \"abc\".\n", "debug=[d]"},
      {"threshold : x\ncache_size : y\nmax_handles : 7",
       "1:13 number-expected: Number expected after \"threshold\".\n"
       "2:14 number-expected: Number expected after \"cache_size\".\n",
       "handles=7"},
      // A lexical error met while skipping is an error of the text too.
      {"threshold : on ! check : c",
       "1:13 number-expected: Number expected after \"threshold\".\n"
       "1:16 unrecognized-symbol: Unrecognized symbol.\n",
       "check=[c]"},
      // One error's messages in their order, then the next statement.
      {"threshold ! debug : d",
       "1:11 unrecognized-symbol: Unrecognized symbol.\n"
       "1:11 warning colon-expected: \":\" expected after \"threshold\" - inserted.\n"
       "1:11 number-expected: Number expected after \"threshold\".\n"
       "1:11 unexpected-token: Unexpected token \"\".\n",
       "debug=[d]"},
      {"debug",
       "1:6 warning colon-expected: \":\" expected after \"debug\" - inserted.\n"
       "1:6 unexpected-token: Unexpected token \"\".\n",
       ""},
      // The suggestions, for a misspelt keyword and for the name before a colon.
      {"Chek : all debug : d",
       "1:1 unexpected-token: Unexpected token \"chek\". [did you mean check]\n", "debug=[d]"},
      {"debug : a postcondtion : all trace : t",
       "1:24 unexpected-token: Unexpected token \"\". [postcondtion at 1:11 in debug: did you "
       "mean postcondition]\n",
       "debug=[a,postcondtion] trace=[t]"},
      // The name before the colon is the last of a list's names however
      // they were read: in one loop behind others, across lines, behind a
      // literal string; a literal string suggests nothing.
      {"debug : a b\n  c postcondtion\n: all trace : t",
       "3:1 unexpected-token: Unexpected token \"\". [postcondtion at 2:5 in debug: did you "
       "mean postcondition]\n",
       "debug=[a,b,c,postcondtion] trace=[t]"},
      {"debug : \"q\" chek : x",
       "1:18 unexpected-token: Unexpected token \"\". [chek at 1:13 in debug: did you mean "
       "check]\n",
       "debug=[q,chek]"},
      {"debug : a \"postcondtion\" : all", "1:26 unexpected-token: Unexpected token \"\".\n",
       "debug=[a,postcondtion]"},
  };
  testsupport::temp_dir dir;
  for (const recovery_case& c : cases) {
    SCOPED_TRACE(c.text);
    outcome mem = compile_in_memory(c.text, rcl::REPORT_EVERY_ERROR, true);
    EXPECT_EQ(mem.result, rcl::NOT_COMPILED);
    EXPECT_EQ(mem.records, c.records);
    EXPECT_EQ(mem.settings, c.settings);
    // Read in pieces, the skipping crosses refills of the window.
    ASSERT_TRUE(testsupport::write_file(dir.file("t.rcl"), c.text));
    // From a file a list's names are read in one loop, with details or without.
    outcome plain = compile_in_memory(c.text, rcl::REPORT_EVERY_ERROR, false);
    for (size_t piece : {1, 7, 128, 65536}) {
      outcome file = compile_from_file(dir.file("t.rcl"), piece, true);
      EXPECT_EQ(file.result, mem.result) << piece;
      EXPECT_EQ(file.records, mem.records) << piece;
      EXPECT_EQ(file.settings, mem.settings) << piece;
      outcome without = compile_from_file(dir.file("t.rcl"), piece, false);
      EXPECT_EQ(without.result, plain.result) << piece;
      EXPECT_EQ(without.records, plain.records) << piece;
      EXPECT_EQ(without.settings, plain.settings) << piece;
    }
    // Without the request the first error ends the run, and its records are
    // those the run with it begins with.
    outcome first = compile_in_memory(c.text, rcl::STOP_AT_FIRST_ERROR, true);
    EXPECT_EQ(first.result, rcl::NOT_COMPILED);
    EXPECT_FALSE(first.records.empty());
    EXPECT_EQ(mem.records.compare(0, first.records.size(), first.records), 0) << first.records;
  }
}

// The records name the token and the editors' text; the name before a colon
// is kept only when the sink asks for details, since that costs a copy of
// a name.
TEST(Recovery, RecordsCarryTheEditorsTextAndTheToken) {
  collecting_sink plain(false);
  rcl::settings s;
  rcl::compile(rcl::text_input("debug : a postcondtion : all"), s, plain);
  ASSERT_EQ(plain.records.size(), 1u);
  const rcl::diagnostic& d = plain.records[0];
  EXPECT_EQ(d.tok, rcl::TOK_COLON);
  EXPECT_EQ(d.text, "Unexpected token \"\".");
  EXPECT_EQ(d.editor_text, "Unexpected token \":\".");
  EXPECT_EQ(d.suggestion, nullptr);

  collecting_sink end(false);
  rcl::compile(rcl::text_input("debug"), s, end);
  ASSERT_EQ(end.records.size(), 2u);
  EXPECT_EQ(end.records[1].editor_text, "Unexpected end of file.");
  EXPECT_EQ(end.records[1].tok, rcl::TOK_END);
}

// A text without errors gives the same settings either way, and only its warnings.
TEST(Recovery, ATextWithoutErrorsIsNotChanged) {
  const std::string text = "threshold 5 debug : a b postcondition : all";
  outcome every = compile_in_memory(text, rcl::REPORT_EVERY_ERROR, true);
  outcome first = compile_in_memory(text, rcl::STOP_AT_FIRST_ERROR, false);
  EXPECT_EQ(every.result, rcl::COMPILED);
  EXPECT_EQ(first.result, rcl::COMPILED);
  EXPECT_EQ(every.records,
            "1:11 warning colon-expected: \":\" expected after \"threshold\" - "
            "inserted.\n");
  EXPECT_EQ(every.records, first.records);
  EXPECT_EQ(every.settings, first.settings);
}

}  // namespace

#include "rcl/scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <string>

#include "captured_output.h"
#include "run_program.h"
#include "veltc/report.h"

namespace {

// The token codes' names, by their fixed numbers, spelled out here so that a
// changed number shows: a keyword's token as its keyword, any other as its
// enumerator.
const char* const TOKEN_NAMES[] = {
    nullptr,        "TOK_END",   "precondition", "postcondition", "invariant",   "loop_invariant",
    "loop_variant", "debug",     "debug_key",    "threshold",     "max_handles", "cache_size",
    "TOK_NAME",     "TOK_COLON", "check",        "TOK_NUMBER",    "collect",     "on",
    "off",          "none",      "all",          "sys_val_chk",   "trace"};

// The name of token code tok, or its number if it has none.
std::string token_name(int32_t tok) {
  if (tok > 0 && tok < static_cast<int32_t>(std::size(TOKEN_NAMES))) return TOKEN_NAMES[tok];
  return std::to_string(tok);
}

// Renders the token stream of a started scanner as "[line:name text]..." up
// to TOK_END, or up to a lexical error, which is rendered as "!message"
// followed by the state the error left: "(tok changed) 'tok_string'". A
// keyword's text is left out where it is the keyword itself: "[1:all]" is the
// keyword all, "[1:TOK_NAME all]" the name "all". With columns, each token's
// column follows its line: "[line.column:name text]".
std::string render_tokens(rcl::scanner& sc, testsupport::captured_output& out,
                          bool columns = false) {
  std::string rendered;
  for (int guard = 0; guard < 100; guard++) {
    int32_t before_tok = sc.tok;
    sc.consumed = 0;
    rcl::advance(sc);
    if (sc.error) {
      std::string message = out.text();
      if (!message.empty() && message.back() == '\n') message.pop_back();
      bool kept = sc.tok == before_tok && sc.consumed == 0;
      return rendered + "!" + message + (kept ? "" : " (tok changed)") + " '" + sc.tok_string + "'";
    }
    rendered += "[" + std::to_string(sc.tok_line);
    if (columns) rendered += "." + std::to_string(sc.tok_column);
    std::string name = token_name(sc.tok);
    rendered += ":" + name;
    bool keyword = name.compare(0, 4, "TOK_") != 0;
    if (sc.tok_string[0] && !(keyword && name == sc.tok_string))
      rendered += std::string(" ") + sc.tok_string;
    rendered += "]";
    if (sc.tok == rcl::TOK_END) {
      if (sc.consumed) rendered += "(consumed)";
      return rendered;
    }
  }
  return rendered + "...";
}

std::string render_tokens(const std::string& text, bool columns = false) {
  testsupport::captured_output out;
  rcl::scanner sc;
  veltc::printing_sink sink(out.file());
  rcl::start_scanner(sc, text.c_str(), sink);
  return render_tokens(sc, out, columns);
}

// The same, with text read from a file in reads of piece bytes.
std::string render_file_tokens(const std::string& text, size_t piece, bool columns = false) {
  testsupport::temp_dir dir;
  EXPECT_TRUE(testsupport::write_file(dir.file("t.rcl"), text));
  int fd = open(dir.file("t.rcl").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  testsupport::captured_output out;
  rcl::scanner sc;
  veltc::printing_sink sink(out.file());
  rcl::start_scanner(sc, fd, piece, sink);
  std::string rendered = render_tokens(sc, out, columns);
  close(fd);
  return rendered;
}

struct lex_case {
  std::string text;
  std::string tokens;
};

TEST(Scanner, TokenStreams) {
  const std::string d63(63, 'a'), d64(64, 'a');
  const lex_case cases[] = {
      {"", "[1:TOK_END]"},
      {" ,;\t\r\n,,;;\n", "[3:TOK_END]"},
      {"precondition:all", "[1:precondition][1:TOK_COLON][1:all][1:TOK_END]"},
      {"precondition,:;all", "[1:precondition][1:TOK_COLON][1:all][1:TOK_END]"},
      {"PreCondition : ALL", "[1:precondition][1:TOK_COLON][1:all][1:TOK_END]"},
      {"postcondition invariant loop_invariant loop_variant debug debug_key",
       "[1:postcondition][1:invariant][1:loop_invariant][1:loop_variant][1:debug]"
       "[1:debug_key][1:TOK_END]"},
      {"threshold max_handles cache_size check collect on off none sys_val_chk trace",
       "[1:threshold][1:max_handles][1:cache_size][1:check][1:collect][1:on]"
       "[1:off][1:none][1:sys_val_chk][1:trace][1:TOK_END]"},
      // Only whole keywords count; other identifiers are names, folded to lower case.
      {"debugx Debug_Key2 prec all_ Abc_9",
       "[1:TOK_NAME debugx][1:TOK_NAME debug_key2][1:TOK_NAME prec][1:TOK_NAME all_][1:TOK_NAME "
       "abc_9][1:TOK_END]"},
      {"\"Mixed Case\" \"all\" \"\"",
       "[1:TOK_NAME Mixed Case][1:TOK_NAME all][1:TOK_NAME][1:TOK_END]"},
      {"\"a\\n,;:\x80\" x", "[1:TOK_NAME a\\n,;:\x80][1:TOK_NAME x][1:TOK_END]"},
      {"\"two\nlines\" next", "[1:TOK_NAME two\nlines][1:TOK_NAME next][1:TOK_END]"},
      {"000123 123456789012345", "[1:TOK_NUMBER 000123][1:TOK_NUMBER 123456789012345][1:TOK_END]"},
      {"12abc", "[1:TOK_NUMBER 12][1:TOK_NAME abc][1:TOK_END]"},
      {"a\r\nb\r\n\nc", "[1:TOK_NAME a][2:TOK_NAME b][4:TOK_NAME c][4:TOK_END]"},
      {"a\x80\xff"
       "b",
       "[1:TOK_NAME a][1:TOK_NAME b][1:TOK_END]"},
      {"\x1a"
       "end",
       "[1:TOK_NAME end][1:TOK_END]"},
      {std::string("a\0b", 3), "[1:TOK_NAME a][1:TOK_END]"},
      {d63, "[1:TOK_NAME " + d63 + "][1:TOK_END]"},
      {"\"" + d63 + "\"", "[1:TOK_NAME " + d63 + "][1:TOK_END]"},
      // Errors: the message, then the token text the scanner had taken.
      {"-1", "!Lexical error in line 1 : Unrecognized symbol. ''"},
      {"a\n_b", "[1:TOK_NAME a]!Lexical error in line 2 : Unrecognized symbol. ''"},
      {"x.y", "[1:TOK_NAME x]!Lexical error in line 1 : Unrecognized symbol. ''"},
      {"{", "!Lexical error in line 1 : Unrecognized symbol. ''"},
      {"\x7f", "!Lexical error in line 1 : Unrecognized symbol. ''"},
      {"1234567890123456", "!Lexical error in line 1 : Number too long. '1234567890123456'"},
      {"1234567890123456789012345678901234567890",
       "!Lexical error in line 1 : Number too long. '1234567890123456'"},
      {d64, "!Lexical error in line 1 : Identifier too long. '" + d64 + "'"},
      {"X" + d64, "!Lexical error in line 1 : Identifier too long. 'x" + d63 + "'"},
      {"\"" + d64 + "\"", "!Lexical error in line 1 : Literal string too long. '" + d64 + "'"},
      {"\"" + d64, "!Lexical error in line 1 : Literal string too long. '" + d64 + "'"},
      {"x\n\"open\nstill",
       "[1:TOK_NAME x]!Lexical error in line 2 : \"\"\" expected. 'open\nstill'"},
  };
  for (const lex_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(render_tokens(c.text), c.tokens);
    // A file read in pieces, however small, gives the same tokens.
    for (size_t piece : {1, 3, 128})
      EXPECT_EQ(render_file_tokens(c.text, piece), c.tokens) << piece;
  }
}

// The column of a token is its first byte's place in its line, from 1, as an
// editor shows the line: it begins behind every line feed, one inside a
// literal too, which veltc's count of lines (rendered here) leaves out.
TEST(Scanner, TokenColumns) {
  const std::string blanks(300, ' ');
  const lex_case cases[] = {
      {"", "[1.1:TOK_END]"},
      {"debug:a", "[1.1:debug][1.6:TOK_COLON][1.7:TOK_NAME a][1.8:TOK_END]"},
      {"  a\n\tbb ,c\r\n:",
       "[1.3:TOK_NAME a][2.2:TOK_NAME bb][2.6:TOK_NAME c][3.1:TOK_COLON][3.2:TOK_END]"},
      {"\"x\ny\" z\nw", "[1.1:TOK_NAME x\ny][1.4:TOK_NAME z][2.1:TOK_NAME w][2.2:TOK_END]"},
      {"\x80\xff"
       "12 \"q\"",
       "[1.3:TOK_NUMBER 12][1.6:TOK_NAME q][1.9:TOK_END]"},
      {blanks + "a\n" + blanks + blanks + "b",
       "[1.301:TOK_NAME a][2.601:TOK_NAME b][2.602:TOK_END]"},
      {"a\n  !", "[1.1:TOK_NAME a]!Lexical error in line 2 : Unrecognized symbol. ''"},
  };
  for (const lex_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(render_tokens(c.text, true), c.tokens);
    for (size_t piece : {1, 7, 128})
      EXPECT_EQ(render_file_tokens(c.text, piece, true), c.tokens) << piece;
  }
  // A lexical error names the column where the failing token begins.
  testsupport::captured_output out;
  rcl::scanner sc;
  veltc::printing_sink sink(out.file());
  rcl::start_scanner(sc, "ab\n   \"open", sink);
  rcl::advance(sc);
  rcl::advance(sc);
  EXPECT_EQ(sc.error, 1);
  EXPECT_EQ(sc.tok_line, 2);
  EXPECT_EQ(sc.tok_column, 4);
}

// The line an editor shows counts every line feed, those inside a literal
// string too, also where the recovery after an over-long literal steps over
// them; each token's line, column and first byte, "L.C@S", then veltc's
// count of lines at the end.
std::string editor_places(rcl::scanner& sc) {
  std::string rendered;
  for (int guard = 0; guard < 100; guard++) {
    rcl::advance(sc);
    rendered += std::to_string(sc.tok_editor_line) + "." + std::to_string(sc.tok_column) + "@" +
                std::to_string(sc.tok_start) + (sc.error ? "! " : " ");
    if (sc.error) {
      rcl::skip_to_statement(sc);
      rendered += std::to_string(sc.tok_editor_line) + "." + std::to_string(sc.tok_column) + "@" +
                  std::to_string(sc.tok_start) + " ";
    }
    if (sc.tok == rcl::TOK_END) break;
  }
  return rendered + "line " + std::to_string(sc.tok_line);
}

TEST(Scanner, EditorLinesCountEveryLineFeed) {
  const lex_case cases[] = {
      {"\"a\nb\nc\" x\n y", "1.1@0 3.4@8 4.2@11 4.3@12 line 2"},
      {"debug \"" + std::string(64, 'x') + "\n\n\" trace", "1.1@0 1.7@6! 3.3@75 3.8@80 line 1"},
      {"\"\n\"\"\n\"\n", "1.1@0 2.2@3 4.1@7 line 2"},
  };
  for (const lex_case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::captured_output out;
    veltc::printing_sink sink(out.file());
    rcl::scanner sc;
    rcl::start_scanner(sc, c.text.c_str(), sink);
    EXPECT_EQ(editor_places(sc), c.tokens);
    testsupport::temp_dir dir;
    ASSERT_TRUE(testsupport::write_file(dir.file("t.rcl"), c.text));
    for (size_t piece : {1, 7, 128}) {
      int fd = open(dir.file("t.rcl").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      rcl::start_scanner(sc, fd, piece, sink);
      EXPECT_EQ(editor_places(sc), c.tokens) << piece;
      close(fd);
    }
  }
}

// Lines are counted in 64 bits: past 2^31 and 2^32 lines the whole number is printed.
TEST(Scanner, LineNumbersBeyondThirtyTwoBits) {
  testsupport::captured_output out;
  rcl::scanner sc;
  veltc::printing_sink sink(out.file());
  rcl::start_scanner(sc, "a\n\n\n!", sink);
  sc.tok_line = (int64_t{1} << 32) - 2;
  rcl::advance(sc);
  EXPECT_EQ(sc.tok_line, 4294967294);
  rcl::advance(sc);
  EXPECT_EQ(sc.tok_line, 4294967297);
  EXPECT_EQ(out.text(), "Lexical error in line 4294967297 : Unrecognized symbol.\n");
}

TEST(Scanner, EndOfInputIsFinalAndLeavesConsumed) {
  testsupport::captured_output out;
  rcl::scanner sc;
  const char* text = "a\n";
  veltc::printing_sink sink(out.file());
  rcl::start_scanner(sc, text, sink);
  rcl::advance(sc);
  EXPECT_EQ(sc.tok, rcl::TOK_NAME);
  sc.consumed = 0;
  for (int i = 0; i < 3; i++) {
    rcl::advance(sc);
    EXPECT_EQ(sc.tok, rcl::TOK_END);
    EXPECT_EQ(sc.tok_line, 2);
    EXPECT_EQ(sc.consumed, 0);
    EXPECT_EQ(sc.inpptr, reinterpret_cast<const unsigned char*>(text) + 2);
  }
  EXPECT_EQ(out.text(), "");
}

TEST(Scanner, ErrorLeavesReadPositionAsDocumented) {
  struct position_case {
    std::string text;
    size_t position;  // of inpptr after the error
  };
  const position_case cases[] = {
      {"  !", 2},
      {"12345678901234567", 16},
      {std::string(70, 'q'), 64},
      {"\"" + std::string(70, 'q') + "\"", 65},
      {"\"abc", 4},
  };
  for (const position_case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::captured_output out;
    rcl::scanner sc;
    veltc::printing_sink sink(out.file());
    rcl::start_scanner(sc, c.text.c_str(), sink);
    rcl::advance(sc);
    EXPECT_EQ(sc.error, 1);
    EXPECT_EQ(sc.tok, rcl::TOK_END);
    EXPECT_EQ(
        static_cast<size_t>(sc.inpptr - reinterpret_cast<const unsigned char*>(c.text.c_str())),
        c.position);
  }
}

}  // namespace

// A file's window is scanned 16 bytes at a time, a text in memory a byte at a
// time: both give the same tokens and errors for identifiers and literals of
// every length around the limit, with the byte that ends them at every place
// of a 16-byte piece and letters at the edges of the folded range.
TEST(Scanner, SixteenAtATimeMatchesByteAtATime) {
  const std::string letters = "AZaz09_@[`{Mm";  // '@', '[', '`', '{' end an identifier
  const std::string enders[] = {" ", "@", "[", "`", "{", "\x80", ".", "\"", std::string(1, '\0')};
  for (size_t length = 1; length <= 66; length++) {
    std::string identifier = "Q";
    while (identifier.size() < length) identifier += letters[identifier.size() % 7];  // no enders
    std::string literal;
    for (size_t i = 0; literal.size() < length; i++) {
      literal += letters[i % letters.size()];
      if (i % 5 == 0) literal += ',';
    }
    literal.resize(length);
    std::string texts[] = {"\"" + literal + "\" y", "\"" + literal, "\"" + literal + "\x80\"z"};
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      EXPECT_EQ(render_file_tokens(text, 1 << 16), render_tokens(text));
    }
    for (const std::string& ender : enders) {
      std::string text = identifier + ender + "x";
      SCOPED_TRACE(text);
      EXPECT_EQ(render_file_tokens(text, 1 << 16), render_tokens(text));
    }
  }
}

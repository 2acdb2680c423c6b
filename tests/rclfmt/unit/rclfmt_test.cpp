// The formatter: its layout, the texts it refuses, and its two promises on
// every text of the fuzz corpus: formatting twice changes nothing, and the
// formatted text compiles to the same RCB bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rcl/compile.h"
#include "rcl/rcb_writer.h"
#include "rclfmt/format.h"
#include "run_program.h"

namespace {

// Checks the formatter as a library call, first on small texts with their exact layout, then on
// the files of the fuzz corpus. For the corpus no expected text exists, so the compiler serves as
// the judge: rcb_of turns a text into RCB bytes, and the bytes before and after formatting are
// compared.
struct format_case {
  const char* text;
  const char* formatted;  // nullptr: refused
};

TEST(Rclfmt, LaysStatementsOut) {
  // The table keeps only a pointer into this string, so it must outlive the loop.
  const std::string long_names =
      "debug: aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff gggggggggg "
      "hhhhhhhhhh\n";
  // The keyword is padded to 15 columns and followed by a colon and a blank, so values start in
  // column 18. Bare words become lower case, while quoted literals keep their case and line feeds;
  // numbers keep their leading zeros and repeated names stay.
  const format_case cases[] = {
      {"", ""},
      {"  \n\n", ""},
      {"DEBUG a  B\n", "debug          : a b\n"},
      {"debug:all,check;none", "debug          : all\ncheck          : none\n"},
      {"threshold 0012 collect\noff", "threshold      : 0012\ncollect        : off\n"},
      {"trace : \"Mixed Case\" \"all\" x", "trace          : \"Mixed Case\" \"all\" x\n"},
      {"debug : check : a", "debug          :\ncheck          : a\n"},
      {"debug : a a", "debug          : a a\n"},
      {"precondition : \"a\nb\"", "precondition   : \"a\nb\"\n"},
      // Names of 10 behind 17 columns, a blank between: the sixth would end in column 82.
      {long_names.c_str(),
       "debug          : aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee\n"
       "                 ffffffffff gggggggggg hhhhhhhhhh\n"},
      {"debug : a $", nullptr},
      {"postcondtion : foo", nullptr},
      {"threshold : 99999999999", nullptr},
  };
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.text);
    rclfmt::format_result r = rclfmt::format_rcl(c.text);
    EXPECT_EQ(r.formatted, c.formatted != nullptr) << r.error;
    if (c.formatted) {
      EXPECT_EQ(r.text, c.formatted);
    }
  }
}

// The error starts with line and column and has no file name; the program puts that in front.
TEST(Rclfmt, RefusalNamesVeltcsFirstError) {
  rclfmt::format_result r = rclfmt::format_rcl("threshold : 5\npostcondtion : foo\n");
  EXPECT_FALSE(r.formatted);
  EXPECT_EQ(r.error, "2:1: error: Unexpected token \"postcondtion\".");
}

class quiet_sink : public rcl::diagnostic_sink {
 public:
  void report(const rcl::diagnostic&) override {}
};

// Starts from new settings on each call, so no text affects the next. A text that does not compile
// gives an empty vector.
std::vector<uint8_t> rcb_of(const std::string& text, bool& compiled) {
  rcl::settings s;
  quiet_sink quiet;
  compiled = rcl::compile(rcl::text_input(text), s, quiet) == rcl::COMPILED;
  return compiled ? rcl::rcb_image(s) : std::vector<uint8_t>{};
}

TEST(Rclfmt, FormattingKeepsTheBytesAndIsStableOverTheCorpus) {
  const std::string dir = FUZZ_CORPUS;
  const std::vector<std::string> names = testsupport::list_dir(dir);
  // An empty directory would let the loop below pass without checking anything.
  ASSERT_FALSE(names.empty()) << dir;
  int formatted = 0;
  for (const std::string& name : names) {
    const std::string text = testsupport::read_file(dir + "/" + name);
    SCOPED_TRACE(name);
    rclfmt::format_result once = rclfmt::format_rcl(text);
    bool compiled = false;
    std::vector<uint8_t> before = rcb_of(text, compiled);
    // The formatter must accept exactly the texts that compile.
    EXPECT_EQ(once.formatted, compiled);
    if (!once.formatted) continue;
    formatted++;
    bool again_compiled = false;
    // again_compiled needs no check of its own: a failed compile gives an empty vector, which
    // differs from the bytes of a compiled text.
    EXPECT_EQ(rcb_of(once.text, again_compiled), before);
    rclfmt::format_result twice = rclfmt::format_rcl(once.text);
    ASSERT_TRUE(twice.formatted);
    EXPECT_EQ(twice.text, once.text);
  }
  // Guards against a corpus of almost nothing but refused texts, which would skip the comparisons
  // above.
  EXPECT_GT(formatted, 10);
}

}  // namespace

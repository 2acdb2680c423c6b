// Where each message goes: the usual line on standard output, or with
// --diagnostics=gnu only the editors' form, escaped, on standard error.
#include "veltc/report.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_output.h"

namespace {

using testsupport::captured_output;

TEST(Report, EachMessageGoesOnceToOneStream) {
  captured_output out, err;
  const veltc::gnu_sink none{nullptr, "app.rcl"};
  const veltc::gnu_sink gnu{err.file(), "src/app.rcl"};

  veltc::report(out.file(), &none, veltc::WARNING, 2, 3, "\"%s\" - inserted.", "collect");
  veltc::report(out.file(), nullptr, veltc::LEXICAL_ERROR, 4, 1, "Unrecognized symbol.");
  veltc::report_failure(out.file(), &none, "Error : ", "Cannot open RCL file \"%s\".", "app");
  veltc::report_note(&none, 1, 1, "not printed");
  EXPECT_EQ(out.text(),
            "Warning in line 2 : \"collect\" - inserted.\n"
            "Lexical error in line 4 : Unrecognized symbol.\n"
            "Error : Cannot open RCL file \"app\".\n");
  EXPECT_EQ(err.text(), "");

  captured_output gnu_out;
  veltc::report(gnu_out.file(), &gnu, veltc::WARNING, 2, 3, "\"%s\" - inserted.", "collect");
  veltc::report(gnu_out.file(), &gnu, veltc::STATEMENT_ERROR, 12, 40, "Unexpected token \"x\".");
  veltc::report_note(&gnu, 12, 40, "did you mean \"%s\"?", "trace");
  veltc::report_failure(gnu_out.file(), &gnu, "", "Cannot create RCL-file \"%s\".", "app");
  EXPECT_EQ(gnu_out.text(), "");
  EXPECT_EQ(err.text(),
            "src/app.rcl:2:3: warning: \"collect\" - inserted.\n"
            "src/app.rcl:12:40: error: Unexpected token \"x\".\n"
            "src/app.rcl:12:40: note: did you mean \"trace\"?\n"
            "src/app.rcl: error: Cannot create RCL-file \"app\".\n");
}

// In the editors' form a control byte, DEL and the backslash are escaped, so
// that a name can neither begin a line of its own nor drive the terminal;
// bytes from 0x80 up stay as they are. The usual line keeps every byte.
TEST(Report, TheEditorsFormEscapesControlBytes) {
  struct escape_case {
    std::string raw;
    std::string escaped;
  };
  const escape_case cases[] = {
      {"plain \"text\": all", "plain \"text\": all"},
      {"a\nb", "a\\nb"},
      {"a\tb\rc", "a\\tb\\rc"},
      {"back\\slash", "back\\\\slash"},
      {"\x1b[2J\x07", "\\x1b[2J\\x07"},
      {std::string("\x01\x1f\x7f", 3), "\\x01\\x1f\\x7f"},
      {"caf\xc3\xa9 \x80\xff", "caf\xc3\xa9 \x80\xff"},
      {"x.rcl:1:1: error: forged\n", "x.rcl:1:1: error: forged\\n"},
  };
  for (const escape_case& c : cases) {
    SCOPED_TRACE(c.escaped);
    captured_output plain, out, err;
    const veltc::gnu_sink gnu{err.file(), "dir/" + c.raw + ".rcl"};
    veltc::report(plain.file(), nullptr, veltc::STATEMENT_ERROR, 1, 2, "Unexpected token \"%s\".",
                  c.raw.c_str());
    veltc::report(out.file(), &gnu, veltc::STATEMENT_ERROR, 1, 2, "Unexpected token \"%s\".",
                  c.raw.c_str());
    veltc::report_note(&gnu, 1, 2, "%s", c.raw.c_str());
    veltc::report_failure(out.file(), &gnu, "Error : ", "%s", c.raw.c_str());
    EXPECT_EQ(plain.text(), "Error in line 1 : Unexpected token \"" + c.raw + "\".\n");
    const std::string path = "dir/" + c.escaped + ".rcl";
    EXPECT_EQ(err.text(), path + ":1:2: error: Unexpected token \"" + c.escaped + "\".\n" + path +
                              ":1:2: note: " + c.escaped + "\n" + path + ": error: " + c.escaped +
                              "\n");
  }
}

}  // namespace

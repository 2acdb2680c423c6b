// rcbdump --explain=NAME FILE: whether each list of the RCB file enables
// NAME, and the same verdict as veltc --explain gives from the RCL file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

using testsupport::run_program;

struct explain_case {
  const char* what;
  const char* rcl;
  const char* name;  // as the command line gives it
  const char* out;
};

// The verdicts of veltc --explain's lines: each line up to its "on" or "not on".
std::string verdicts(const std::string& lines) {
  std::string out;
  for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const size_t verdict = lines.find(": ", start) + 2;
    const size_t length = lines.compare(verdict, 6, "not on") == 0 ? 6 : 2;
    out += lines.substr(start, verdict + length - start) + "\n";
  }
  return out;
}

// Drops ": all" and ": in the list" from rcbdump's lines.
std::string verdicts_of_rcbdump(std::string lines) {
  for (const char* tail : {": all\n", ": in the list\n"})
    for (size_t at; (at = lines.find(tail)) != std::string::npos;)
      lines.replace(at, std::string(tail).size(), "\n");
  return lines;
}

TEST(RcbdumpExplain, SaysWhetherEachListEnablesTheName) {
  const explain_case cases[] = {
      {"the issue's example",
       "precondition : all\npostcondition : deposit\nloop_invariant : none\n", "deposit",
       "precondition: on: all\n"
       "postcondition: on: in the list\n"
       "invariant: not on\n"
       "loop_invariant: not on\n"
       "loop_variant: not on\n"
       "debug: not on\n"
       "check: not on\n"
       "trace: not on\n"
       "debug_key: not on\n"},
      {"a postcondition's name is in the precondition list too; an unquoted name is folded",
       "postcondition : x\ndebug_key : all\n", "X",
       "precondition: on: in the list\n"
       "postcondition: on: in the list\n"
       "invariant: not on\n"
       "loop_invariant: not on\n"
       "loop_variant: not on\n"
       "debug: not on\n"
       "check: not on\n"
       "trace: not on\n"
       "debug_key: on: all\n"},
      {"a quoted name keeps its case", "trace : parser\ncheck : \"Parser\"\n", "\"Parser\"",
       "precondition: not on\n"
       "postcondition: not on\n"
       "invariant: not on\n"
       "loop_invariant: not on\n"
       "loop_variant: not on\n"
       "debug: not on\n"
       "check: on: in the list\n"
       "trace: not on\n"
       "debug_key: not on\n"},
      {"a later all overrides, a later none clears",
       "invariant : a\ninvariant : all\nloop_variant : a\nloop_variant : none\n", "a",
       "precondition: not on\n"
       "postcondition: not on\n"
       "invariant: on: all\n"
       "loop_invariant: not on\n"
       "loop_variant: not on\n"
       "debug: not on\n"
       "check: not on\n"
       "trace: not on\n"
       "debug_key: not on\n"},
  };
  for (const explain_case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::temp_dir dir;
    ASSERT_TRUE(testsupport::write_file(dir.file("app.rcl"), c.rcl));
    ASSERT_EQ(run_program({VELTC_PATH, "app"}, dir.path()).exit_status, 0);
    const std::string option = std::string("--explain=") + c.name;
    testsupport::run_result r = run_program({RCBDUMP_PATH, option, "app.rcb"}, dir.path());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    // The blank form, from standard input.
    r = run_program({RCBDUMP_PATH, "--explain", c.name, "-"}, dir.path(),
                    testsupport::read_file(dir.file("app.rcb")));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_status, 0);
    // The file and the text it came from agree.
    testsupport::run_result from_rcl = run_program({VELTC_PATH, option, "app"}, dir.path());
    EXPECT_EQ(verdicts(from_rcl.out), verdicts_of_rcbdump(c.out));
  }
}

}  // namespace

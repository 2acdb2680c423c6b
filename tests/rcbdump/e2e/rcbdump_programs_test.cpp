// veltc, then rcbdump, then veltc again, as a user runs them: the second RCB
// file is byte for byte the first.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

using testsupport::run_program;

// Gives each test its own directory, in which compile turns base.rcl into base.rcb. The base name
// keeps the files of one step apart from those of another. The caller has to check the returned
// exit status before it relies on the RCB file, since compile checks only that the text was
// written.
class RcbdumpPrograms : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;

  // Compiles text as base.rcl with veltc; returns what veltc printed.
  testsupport::run_result compile(const std::string& base, const std::string& text) {
    EXPECT_TRUE(testsupport::write_file(dir.file(base + ".rcl"), text));
    return run_program({VELTC_PATH, base}, dir.path());
  }
};

// The postcondition line stands before the precondition line, unlike in the JSON. veltc puts a
// postcondition's names into the precondition list as well, so the precondition line has to come
// later to settle that list when the text is compiled back.
const char* const APP_TEXT =
    "postcondition  : account_open deposit withdraw\n"
    "precondition   : all\n"
    "invariant      : all\n"
    "loop_invariant : none\n"
    "loop_variant   : none\n"
    "debug          : \"Parser\" scan_token\n"
    "check          : all\n"
    "trace          : none\n"
    "debug_key      : verbose\n"
    "threshold      : 100\n"
    "max_handles    : 20\n"
    "cache_size     : 4096\n"
    "collect        : on\n"
    "sys_val_chk    : off\n";

TEST_F(RcbdumpPrograms, PrintsTheShippedExample) {
  std::string example = testsupport::read_file(EXAMPLES_DIR "/app.rcl");
  // Guards against an example that is empty, which veltc would also compile with status 0.
  ASSERT_NE(example, "");
  ASSERT_EQ(compile("app", example).exit_status, 0);
  testsupport::run_result r = run_program({RCBDUMP_PATH, dir.file("app.rcb")}, dir.path());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, APP_TEXT);
}

// The text is a std::string because some cases are put together at run time, from many_names or
// repeated characters.
struct round_trip_case {
  const char* what;
  std::string rcl;
};

// many_names(3, "n") gives " n1 n2 n3". The leading blank lets the result follow a colon directly,
// and an n of 0 gives an empty string.
std::string many_names(int n, const char* stem) {
  std::string text;
  for (int i = 1; i <= n; i++) text += std::string(" ") + stem + std::to_string(i);
  return text;
}

TEST_F(RcbdumpPrograms, RoundTripGivesTheSameBytes) {
  // Many cases differ only in statement order, because a later all, none or name acts on what
  // earlier statements left in the list. The 20000 names n1 to n20000 come to 128,894 characters,
  // counting one blank for each.
  const round_trip_case cases[] = {
      {"an empty file", ""},
      {"the full-debugging default",
       "precondition   : all\npostcondition  : all\ninvariant      : all\n"
       "loop_invariant : all\nloop_variant   : all\ndebug          : all\n"
       "check          : all\ndebug_key      : all\ntrace          : none\ncollect        : on\n"},
      {"the plain default",
       "precondition   : all\npostcondition  : none\ninvariant      : none\n"
       "loop_invariant : none\nloop_variant   : none\ndebug          : none\n"
       "check          : none\ndebug_key      : none\ntrace          : none\ncollect        : "
       "on\n"},
      {"pre names, then post all", "precondition : a b\npostcondition : all\n"},
      {"post all, pre none, post z", "postcondition : all precondition : none postcondition : z"},
      {"post x y, then post none", "postcondition : x y\npostcondition : none\n"},
      {"pre and post names overlapping", "precondition : b a\npostcondition : a c\n"},
      {"pre all, post names", "precondition : all\npostcondition : x y\n"},
      {"post names, pre none", "postcondition : p q\nprecondition : none\n"},
      {"post all, pre none, pre names", "postcondition: all precondition: none precondition: a b"},
      {"post all, then pre names (kept all)", "postcondition : all\nprecondition : a b\n"},
      {"post names, then pre all", "postcondition : x\nprecondition : all\n"},
      {"quoted names: capitals, blanks, keywords, empty",
       "debug : \"Parser\" \"two words\" \"all\" \"none\" \"debug_key\" \"\" \"x:y\" \"a,b;c\" "
       "\"123\" \"_lead\" \"back\\slash\"\n"},
      {"a quoted name in capitals beside its identifier", "check : \"ABC\" abc ABC Abc\n"},
      {"names with line feeds, tabs, carriage returns and high bytes",
       "trace : \"two\nlines\" \"tab\there\" \"cr\r\" \"caf\xc3\xa9\" \"\x1a\"\n"},
      {"the longest identifier and literal",
       "debug_key : " + std::string(63, 'i') + " \"" + std::string(63, 'L') + "\"\n"},
      {"numbers", "threshold : 0 max_handles : 2147483647 cache_size : 000123\n"},
      {"a number set twice", "threshold : 5\nthreshold : 7\n"},
      {"switches", "collect : off\nsys_val_chk : on\n"},
      {"a switch set twice", "collect : off collect : on sys_val_chk : on sys_val_chk : off"},
      {"a list longer than one read of the file", "debug :" + many_names(20000, "n") + "\n"},
      {"lists past 16 names",
       "invariant :" + many_names(17, "inv_") + "\nloop_variant :" + many_names(40, "lv") + "\n"},
      {"names added over two statements", "debug : a b\ndebug : b c\n"},
      {"all, then names (stays all)", "debug : all\ndebug : x\n"},
      {"none, then names", "debug : none\ndebug : x\n"},
      {"a list ended by the next keyword", "debug : check : all\n"},
      {"missing colons", "debug alpha\nthreshold 5\ncollect\noff\n"},
      {"commas and semicolons as separators", "loop_invariant:a,b;c,,;d\n"},
      {"keywords in mixed case", "PreCondition : ALL\nDEBUG : Alpha\nCollect : Off\n"},
      {"names that begin with keywords", "loop_invariant : debug_keys alls nonesuch on_off\n"},
      {"every list with names",
       "precondition: p postcondition: q invariant: i loop_invariant: li loop_variant: lv "
       "debug: d check: c trace: t debug_key: k"},
  };
  // Records what veltc prints for text it has nothing to say about. Later output is compared with
  // this, so the test doesn't depend on the wording.
  testsupport::run_result clean = compile("clean", "");
  ASSERT_EQ(clean.exit_status, 0);
  for (const round_trip_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses the names first and second, so files of the case before may still be
    // there. The exit status checks are what show that a compile succeeded this time.
    ASSERT_EQ(compile("first", c.rcl).exit_status, 0);
    testsupport::run_result dump = run_program({RCBDUMP_PATH, "first.rcb"}, dir.path());
    // Without a dump there is nothing to compile back, so this ends the whole test, the remaining
    // cases included. The EXPECT checks below let the next case run.
    ASSERT_EQ(dump.exit_status, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    testsupport::run_result again = compile("second", dump.out);
    EXPECT_EQ(again.exit_status, 0);
    // Only the second compile has to be silent. The first may be given loose input, such as text
    // with missing colons, and just its status is checked.
    EXPECT_EQ(again.out, clean.out) << "no message when the text is compiled back";
    std::string first = testsupport::read_file(dir.file("first.rcb"));
    std::string second = testsupport::read_file(dir.file("second.rcb"));
    // The files are binary, so a failure shows the dumped text and both files in hex.
    EXPECT_EQ(second, first) << dump.out << "\nfirst:\n"
                             << testsupport::hex_dump(first) << "second:\n"
                             << testsupport::hex_dump(second);
    // The printed text has to be stable as well: dumping the recompiled file gives the same text
    // again, though the file has another name. This is still checked when the bytes differ.
    testsupport::run_result redump = run_program({RCBDUMP_PATH, "second.rcb"}, dir.path());
    EXPECT_EQ(redump.out, dump.out);
  }
}

}  // namespace

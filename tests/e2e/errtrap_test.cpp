// errtrap as a user runs it: its command line, its exit status, which streams it
// redirects, and how each mode opens a redirection file.
#include "errtrap_fixture.h"
#include "velt_version.h"

namespace errtrap_test {
namespace {

// Expected on standard error with status 255, unlike HELP, which is expected on standard output
// with status 0.
const char USAGE[] = "usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n";

// The line errtrap writes to the command's standard error when it cannot start it.
std::string cannot_run(const std::string& program, const std::string& reason) {
  // The program stands in quotes just as it was given: "./d" with "Permission denied" gives
  // errtrap: cannot run "./d": Permission denied. The reasons passed in are the system's own error
  // texts.
  return "errtrap: cannot run \"" + program + "\": " + reason + "\n";
}

// The command writes one line to each stream; "-" modes let them through to errtrap's own.
const char BOTH_LINES[] = "echo out; echo err >&2";

using ErrtrapCommandLine = errtrap_fixture;
using ErrtrapStatus = errtrap_fixture;
using ErrtrapStreams = errtrap_fixture;
using ErrtrapModes = errtrap_fixture;

// A row holds its name, the arguments, the files before the run, the exit status, the files after
// it, and what standard output and standard error receive. In "four naming a program", touch would
// create the file ran if errtrap started it with too few arguments, so the empty file list shows
// that it did not. In the last row mode w would empty e and o, so their old contents show that the
// arguments are counted before a file is opened.
TEST_F(ErrtrapCommandLine, FewerThanFiveArgumentsPrintUsageAndRunNothing) {
  // clang-format off
  check({
      {"none", {}, {}, 255, {}, "", USAGE},
      {"one", {"e"}, {}, 255, {}, "", USAGE},
      {"two", {"e", "w"}, {}, 255, {}, "", USAGE},
      {"three", {"e", "w", "o"}, {}, 255, {}, "", USAGE},
      {"four", {"e", "w", "o", "w"}, {}, 255, {}, "", USAGE},
      {"four naming a program", {"e", "w", "/bin/touch", "ran"}, {}, 255, {}, "", USAGE},
      {"existing files untouched", {"e", "w", "o", "w"}, {{"e", "x"}, {"o", "y"}}, 255,
       {{"e", "x"}, {"o", "y"}}, "", USAGE},
  });
  // clang-format on
}

const char HELP[] =
    "Usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n"
    "  --help     print this help and exit (as the only argument)\n"
    "  --version  print the version and exit (as the only argument)\n";

// The last row has seven arguments, so --help is the error file and --version the output file.
// Both are opened before the command starts, which is why ls finds them and writes their names
// into --version. The command has to end with exit 1, since after a success both files would be
// removed and there would be nothing to compare.
TEST_F(ErrtrapCommandLine, HelpAndVersionOnlyAsTheOnlyArgument) {
  // clang-format off
  check({
      {"--help", {"--help"}, {}, 0, {}, HELP},
      {"--version", {"--version"}, {}, 0, {}, "errtrap " VELT_VERSION "\n"},
      {"with another argument", {"--help", "--version"}, {}, 255, {}, "", USAGE},
      {"single dash", {"-help"}, {}, 255, {}, "", USAGE},
      {"another long option", {"--helpme"}, {}, 255, {}, "", USAGE},
      {"in a full command line: a file name",
       {"--help", "w", "--version", "w", "/bin/sh", "-c", "ls; exit 1"}, {}, 255,
       {{"--help", ""}, {"--version", "--help\n--version\n"}}},
  });
  // clang-format on
}

// Status 0 of the command gives 0 and removes the files; any other end, a signal included, gives
// 255 and keeps them, even when they are empty. The empty e after exit 127 shows that errtrap does
// not take that status for a failed start. When the start does fail, the message follows the
// redirection: into e with mode w, to errtrap's own standard error with "-", and nowhere when the
// re-open failed.
TEST_F(ErrtrapStatus, FollowsTheCommandAloneAndDecidesTheFiles) {
  // clang-format off
  check({
      {"success removes both files", sh_run("e", "w", "o", "w", BOTH_LINES), {}, 0, {}},
      {"silent success", sh_run("e", "w", "o", "w", "exit 0"), {}, 0, {}},
      {"exit 1 keeps both files", sh_run("e", "w", "o", "w", "echo out; echo err >&2; exit 1"),
       {}, 255, {{"e", "err\n"}, {"o", "out\n"}}},
      {"exit 3 is not passed on", sh_run("e", "w", "o", "w", "exit 3"), {}, 255,
       {{"e", ""}, {"o", ""}}},
      {"exit 255", sh_run("e", "w", "o", "w", "exit 255"), {}, 255, {{"e", ""}, {"o", ""}}},
      {"exit 127 is the command's own: no line", sh_run("e", "w", "o", "w", "exit 127"), {}, 255,
       {{"e", ""}, {"o", ""}}},
      {"killed by SIGKILL", sh_run("e", "w", "o", "w", "echo x >&2; kill -9 $$"), {}, 255,
       {{"e", "x\n"}, {"o", ""}}},
      {"killed by SIGTERM", sh_run("e", "w", "o", "w", "echo y; kill -TERM $$"), {}, 255,
       {{"e", ""}, {"o", "y\n"}}},
      {"program that does not exist", {"e", "w", "o", "w", "./no-such-program"}, {}, 255,
       {{"e", cannot_run("./no-such-program", "No such file or directory")}, {"o", ""}}},
      {"program that is not executable", {"e", "w", "o", "w", "./data"}, {{"data", "x\n"}}, 255,
       {{"data", "x\n"}, {"e", cannot_run("./data", "Permission denied")}, {"o", ""}}},
      {"program that is a directory", {"e", "w", "o", "w", "./d"}, {{"d/", ""}}, 255,
       {{"d/", ""}, {"e", cannot_run("./d", "Permission denied")}, {"o", ""}}},
      {"not started, standard error left alone", {"e", "-", "o", "w", "./no-such-program"}, {},
       255, {{"o", ""}}, "", cannot_run("./no-such-program", "No such file or directory")},
      {"not started, standard error on a failed re-open: lost", {"e", "x", "o", "w", "./nothing"},
       {}, 255, {{"o", ""}}},
  });
  // clang-format on
}

// A dash mode takes its file name out of use entirely: existing files keep their contents even
// after a success, which would otherwise remove them, and an empty name does no harm. "-w" counts
// as a dash mode, not as w. The mixed rows show that the two streams are decided separately, so a
// failure keeps only the file that was opened. BOTH_LINES is a character array, so a std::string
// is needed on one side of the + that extends it.
TEST_F(ErrtrapStreams, AModeBeginningWithDashLeavesItsStreamAlone) {
  // clang-format off
  check({
      {"both alone, success", sh_run("e", "-", "o", "-", BOTH_LINES), {}, 0, {}, "out\n",
       "err\n"},
      {"both alone, failure", sh_run("e", "-", "o", "-", BOTH_LINES + std::string("; exit 2")),
       {}, 255, {}, "out\n", "err\n"},
      {"files named for dash modes are neither opened nor removed",
       sh_run("e", "-", "o", "-", BOTH_LINES), {{"e", "keep e"}, {"o", "keep o"}}, 0,
       {{"e", "keep e"}, {"o", "keep o"}}, "out\n", "err\n"},
      {"only the first letter counts", sh_run("e", "-w", "o", "--", BOTH_LINES), {}, 0, {},
       "out\n", "err\n"},
      {"empty names beside dash modes", sh_run("", "-", "", "-", BOTH_LINES), {}, 0, {}, "out\n",
       "err\n"},
      {"only standard error, success", sh_run("e", "w", "o", "-", BOTH_LINES), {}, 0, {},
       "out\n"},
      {"only standard error, failure",
       sh_run("e", "w", "o", "-", BOTH_LINES + std::string("; false")), {}, 255,
       {{"e", "err\n"}}, "out\n"},
      {"only standard output, success", sh_run("e", "-", "o", "w", BOTH_LINES), {}, 0, {}, "",
       "err\n"},
      {"only standard output, failure",
       sh_run("e", "-", "o", "w", BOTH_LINES + std::string("; false")), {}, 255,
       {{"o", "out\n"}}, "", "err\n"},
  });
  // clang-format on
}

// The command writes "new" to standard error and fails, so the file shows what it got.
std::vector<std::string> write_new(const std::string& mode) {
  // The failing exit keeps e for the comparison, and standard output is left alone so that no
  // second file appears. printf writes no line end, so exactly three bytes arrive.
  return sh_run("e", mode, "o", "-", "printf new >&2; exit 1");
}

// With the old contents "old\n", w leaves "new" and a leaves "old\nnew". r+ writes over the first
// three bytes only, so the old line end remains and the file reads "new\n". With r the command's
// write fails and "old\n" stays. The last three rows succeed instead: the file is then removed
// whatever mode opened it, even though it was there before the run.
TEST_F(ErrtrapModes, OpenTheFileAsTheModeSays) {
  // One byte longer than "new", so that emptying, appending and writing over the start leave three
  // different results.
  const file_map old{{"e", "old\n"}};
  // clang-format off
  check({
      {"w empties an existing file", write_new("w"), old, 255, {{"e", "new"}}},
      {"w creates a missing file", write_new("w"), {}, 255, {{"e", "new"}}},
      {"w+", write_new("w+"), old, 255, {{"e", "new"}}},
      {"wb", write_new("wb"), old, 255, {{"e", "new"}}},
      {"wt", write_new("wt"), old, 255, {{"e", "new"}}},
      {"wc", write_new("wc"), old, 255, {{"e", "new"}}},
      {"wn", write_new("wn"), old, 255, {{"e", "new"}}},
      {"w+bn", write_new("w+bn"), old, 255, {{"e", "new"}}},
      {"a appends for the command too", write_new("a"), old, 255, {{"e", "old\nnew"}}},
      {"a+", write_new("a+"), old, 255, {{"e", "old\nnew"}}},
      {"at", write_new("at"), old, 255, {{"e", "old\nnew"}}},
      {"a creates a missing file", write_new("a"), {}, 255, {{"e", "new"}}},
      {"r opens read only", write_new("r"), old, 255, {{"e", "old\n"}}},
      {"rb", write_new("rb"), old, 255, {{"e", "old\n"}}},
      {"r+ writes over the start", write_new("r+"), old, 255, {{"e", "new\n"}}},
      {"rb+", write_new("rb+"), old, 255, {{"e", "new\n"}}},
      {"standard output with a", sh_run("e", "-", "o", "a", "printf new; exit 1"),
       {{"o", "old\n"}}, 255, {{"o", "old\nnew"}}},
      {"a file kept by a: removed after a success", sh_run("e", "a", "o", "-", "exit 0"), old, 0,
       {}},
      {"a file opened by r: removed after a success", sh_run("e", "r", "o", "-", "exit 0"), old,
       0, {}},
      {"a file opened by r+: removed after a success", sh_run("e", "r+", "o", "-", "exit 0"), old,
       0, {}},
  });
  // clang-format on
}

// The command prints where its standard error leads, and succeeds.
std::vector<std::string> show_err(const std::string& name, const std::string& mode) {
  // $$ is the shell's own process number, so the link shows the descriptor errtrap handed to the
  // command; this needs Linux's /proc. Standard output has mode "-" so that the answer can be
  // seen.
  return sh_run(name, mode, "o", "-", "readlink /proc/$$/fd/2");
}

// "we", "wx", "rw" and "a " begin with a valid letter and still fail, so the whole mode counts.
// When standard output is the lost stream, the answer is stored in seen first and then written to
// standard error; inside $( ) the number $$ still means the outer shell, not the substitution's
// pipe. When both are lost, the answer goes to a file, and the links are read before that
// redirection changes descriptor 1.
TEST_F(ErrtrapModes, AFailedReopenLeavesTheNullDeviceAndTheCommandRuns) {
  // Expected unchanged after the refused modes: the file is neither emptied nor, although the
  // command succeeds, removed as an opened one would be.
  const file_map old{{"e", "old\n"}};
  // clang-format off
  check({
      {"empty mode", show_err("e", ""), {}, 0, {}, "/dev/null\n"},
      {"unknown first letter", show_err("e", "x"), {}, 0, {}, "/dev/null\n"},
      {"upper case", show_err("e", "W"), {}, 0, {}, "/dev/null\n"},
      {"close-on-exec letter", show_err("e", "we"), old, 0, old, "/dev/null\n"},
      {"exclusive letter", show_err("e", "wx"), old, 0, old, "/dev/null\n"},
      {"second mode letter", show_err("e", "rw"), old, 0, old, "/dev/null\n"},
      {"blank after the letter", show_err("e", "a "), old, 0, old, "/dev/null\n"},
      {"plus alone", show_err("e", "+"), {}, 0, {}, "/dev/null\n"},
      {"r on a missing file", show_err("e", "r"), {}, 0, {}, "/dev/null\n"},
      {"w on a directory", show_err("d", "w"), {{"d/", ""}}, 0, {{"d/", ""}}, "/dev/null\n"},
      {"a on a directory", show_err("d", "a"), {{"d/", ""}}, 0, {{"d/", ""}}, "/dev/null\n"},
      {"r on a directory", show_err("d", "r"), {{"d/", ""}}, 0, {{"d/", ""}}, "/dev/null\n"},
      {"missing directory", show_err("nodir/e", "w"), {}, 0, {}, "/dev/null\n"},
      {"a file as directory", show_err("f/e", "w"), {{"f", "x"}}, 0, {{"f", "x"}}, "/dev/null\n"},
      {"standard output",
       sh_run("e", "-", "o", "x", "seen=$(readlink /proc/$$/fd/1); echo \"$seen\" >&2"), {}, 0,
       {}, "", "/dev/null\n"},
      {"both fail, the command's own status counts",
       sh_run("e", "", "o", "",
              "seen=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$seen\" >seen; exit 3"),
       {}, 255, {{"seen", "/dev/null\n/dev/null\n"}}},
      {"one fails, the other is redirected",
       sh_run("e", "x", "o", "w", "readlink /proc/$$/fd/1 /proc/$$/fd/2; exit 1"), {}, 255,
       {{"o", "@/o\n/dev/null\n"}}},
  });
  // clang-format on
}

}  // namespace
}  // namespace errtrap_test

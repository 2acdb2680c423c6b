// errtrap as a user runs it: its command line, its exit status, which streams it
// redirects, and how each mode opens a redirection file.
#include "errtrap_fixture.h"
#include "velt_version.h"

namespace errtrap_test {
namespace {

// Expected on standard error together with status 255, while standard output stays empty. HELP is
// a separate text with a capital "Usage:", expected on standard output with status 0, so neither
// string can stand in for the other.
const char USAGE[] = "usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n";

// The line errtrap writes to the command's standard error when it cannot start it.
std::string cannot_run(const std::string& program, const std::string& reason) {
  // The program name is quoted exactly as it was given on the command line. For "./data" and
  // "Permission denied" the result is: errtrap: cannot run "./data": Permission denied.
  return "errtrap: cannot run \"" + program + "\": " + reason + "\n";
}

// The line errtrap writes on its own standard error when a redirection file cannot
// be opened.
std::string cannot_open(const std::string& name, const std::string& reason) {
  // Takes the name as typed too, so "nodir/./f" and "nodir/f" give two different lines although
  // both name one file.
  return "errtrap: cannot open \"" + name + "\": " + reason + "\n";
}

// A rejected mode is reported in the same form as a failed open, with the mode as part of the
// reason. Name "e" and mode "x" give: errtrap: cannot open "e": invalid mode "x". An empty mode
// shows as a pair of quotes with nothing between them.
std::string invalid_mode(const std::string& name, const std::string& mode) {
  return cannot_open(name, "invalid mode \"" + mode + "\"");
}

// The system's English text for ENOENT, so these expectations hold only where errtrap reports
// errors in that wording.
const char NO_FILE[] = "No such file or directory";

// The command writes one line to each stream; "-" modes let them through to errtrap's own.
const char BOTH_LINES[] = "echo out; echo err >&2";

using ErrtrapCommandLine = errtrap_fixture;
using ErrtrapStatus = errtrap_fixture;
using ErrtrapStreams = errtrap_fixture;
using ErrtrapModes = errtrap_fixture;

// Each row gives a label, the arguments, the files before the run, the exit status, the files
// after it, then standard output and standard error. The row naming /bin/touch would leave a file
// "ran" behind if four arguments were enough to start something. The last row uses mode "w" on
// files with content: they survive only because the arguments are counted before any file is
// opened.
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

// Unlike USAGE, this goes to standard output with status 0, because the user asked for it.
const char HELP[] =
    "Usage: errtrap err_file err_mode out_file out_mode program [argument ...]\n"
    "  --help     print this help and exit (as the only argument)\n"
    "  --version  print the version and exit (as the only argument)\n";

// With five or more arguments, "--help" and "--version" are plain file names. In the last row they
// are the error and the output file. Both are created before the command starts, so ls lists both,
// and its listing lands in "--version". The "exit 1" is needed to look at them afterwards, since a
// success would remove them.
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

// Two results are possible here: status 0 with the redirection files removed, whatever was written
// to them, or 255 with them kept, even when empty. A command's 3, 127 or death by signal all
// become 255. The 127 row keeps a shell's own status apart from a program that could not be
// started, which alone adds the cannot_run line. That line goes wherever the command's standard
// error leads: into "e", through to errtrap's own stream for "-", or to the null device after a
// failed re-open, where only the invalid mode line is seen.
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
       {}, 255, {{"o", ""}}, "", invalid_mode("e", "x")},
  });
  // clang-format on
}

// The row with "keep e" and "keep o" ends in success on purpose, as that is when redirection files
// are removed: files whose mode starts with "-" must survive it. Modes "-w" and "--" act like "-",
// and the names beside them are never used, so even empty ones are accepted. Where one stream is
// redirected, success discards its text with the file while the other stream still passes through.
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
  // The text has no newline, so that the ways of opening can be told apart. Over an existing
  // "old\n", truncating leaves "new", appending leaves "old\nnew", and writing from the start
  // leaves "new\n", with the old newline still in place.
  return sh_run("e", mode, "o", "-", "printf new >&2; exit 1");
}

// The letters b, t, c and n after the first are accepted without changing the result, and the plus
// may come before or after b. With "r" the command's write fails and the file keeps its content.
// The last three rows show that removal depends on the status alone: a file that existed before
// the run, even one opened read only, is gone after a success.
TEST_F(ErrtrapModes, OpenTheFileAsTheModeSays) {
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
  // $$ is the shell's own process id, so the link read is the shell's standard error and not one
  // readlink was given. The answer goes out through the "-" mode of standard output.
  return sh_run(name, mode, "o", "-", "readlink /proc/$$/fd/2");
}

// A failed re-open doesn't stop the command, whose status still decides the result. Since show_err
// succeeds, a file that had been opened would be removed, so "old" surviving shows that modes such
// as "we" and "rw" are refused before the file is touched. When both fail, the error file's line
// comes first.
TEST_F(ErrtrapModes, AFailedReopenIsToldAndLeavesTheNullDevice) {
  const file_map old{{"e", "old\n"}};
  // Opening a directory read only succeeds on POSIX systems, so the "r" row passes only if errtrap
  // refuses directories itself.
  const std::string is_dir = "Is a directory";
  // clang-format off
  check({
      {"empty mode", show_err("e", ""), {}, 0, {}, "/dev/null\n", invalid_mode("e", "")},
      {"unknown first letter", show_err("e", "x"), {}, 0, {}, "/dev/null\n",
       invalid_mode("e", "x")},
      {"upper case", show_err("e", "W"), {}, 0, {}, "/dev/null\n", invalid_mode("e", "W")},
      {"close-on-exec letter", show_err("e", "we"), old, 0, old, "/dev/null\n",
       invalid_mode("e", "we")},
      {"exclusive letter", show_err("e", "wx"), old, 0, old, "/dev/null\n",
       invalid_mode("e", "wx")},
      {"second mode letter", show_err("e", "rw"), old, 0, old, "/dev/null\n",
       invalid_mode("e", "rw")},
      {"blank after the letter", show_err("e", "a "), old, 0, old, "/dev/null\n",
       invalid_mode("e", "a ")},
      {"plus alone", show_err("e", "+"), {}, 0, {}, "/dev/null\n", invalid_mode("e", "+")},
      {"r on a missing file", show_err("e", "r"), {}, 0, {}, "/dev/null\n",
       cannot_open("e", NO_FILE)},
      {"w on a directory", show_err("d", "w"), {{"d/", ""}}, 0, {{"d/", ""}}, "/dev/null\n",
       cannot_open("d", is_dir)},
      {"a on a directory", show_err("d", "a"), {{"d/", ""}}, 0, {{"d/", ""}}, "/dev/null\n",
       cannot_open("d", is_dir)},
      {"r on a directory", show_err("d", "r"), {{"d/", ""}}, 0, {{"d/", ""}}, "/dev/null\n",
       cannot_open("d", is_dir)},
      {"a name ending in a slash", show_err("d/", "w"), {{"d/", ""}}, 0, {{"d/", ""}},
       "/dev/null\n", cannot_open("d/", is_dir)},
      {"missing directory", show_err("nodir/e", "w"), {}, 0, {}, "/dev/null\n",
       cannot_open("nodir/e", NO_FILE)},
      {"a file as directory", show_err("f/e", "w"), {{"f", "x"}}, 0, {{"f", "x"}}, "/dev/null\n",
       cannot_open("f/e", "Not a directory")},
      {"standard output",
       sh_run("e", "-", "o", "x", "seen=$(readlink /proc/$$/fd/1); echo \"$seen\" >&2"), {}, 0,
       {}, "", invalid_mode("o", "x") + "/dev/null\n"},
      {"both fail, the command's own status counts",
       sh_run("e", "", "o", "",
              "seen=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$seen\" >seen; exit 3"),
       {}, 255, {{"seen", "/dev/null\n/dev/null\n"}}, "",
       invalid_mode("e", "") + invalid_mode("o", "")},
      {"one fails, the other is redirected",
       sh_run("e", "x", "o", "w", "readlink /proc/$$/fd/1 /proc/$$/fd/2; exit 1"), {}, 255,
       {{"o", "@/o\n/dev/null\n"}}, "", invalid_mode("e", "x")},
  });
  // clang-format on
}

// The line goes to the standard error errtrap was started with, even when that has
// already been re-opened onto the error file, and before the command runs.
TEST_F(ErrtrapModes, AFailedReopenIsToldOnErrtrapsOwnStandardError) {
  // clang-format off
  check({
      {"both in a missing directory",
       sh_run("nodir/x.err", "w", "nodir/x.out", "w", "echo out; echo err >&2"), {}, 0, {}, "",
       cannot_open("nodir/x.err", NO_FILE) + cannot_open("nodir/x.out", NO_FILE)},
      {"the error file opened, the output file not",
       sh_run("e", "w", "nodir/o", "w", "echo out; echo err >&2; exit 1"), {}, 255,
       {{"e", "err\n"}}, "", cannot_open("nodir/o", NO_FILE)},
      {"the output file opened, the error file not",
       sh_run("nodir/e", "w", "o", "w", "echo out; echo err >&2; exit 1"), {}, 255,
       {{"o", "out\n"}}, "", cannot_open("nodir/e", NO_FILE)},
      {"standard error left alone: the line, then the command's",
       sh_run("e", "-", "nodir/o", "w", "echo err >&2"), {}, 0, {}, "",
       cannot_open("nodir/o", NO_FILE) + "err\n"},
      {"one file for both: told for each name",
       sh_run("nodir/f", "w", "nodir/./f", "a", "echo err >&2"), {}, 0, {}, "",
       cannot_open("nodir/f", NO_FILE) + cannot_open("nodir/./f", NO_FILE)},
      {"one file for both, r on a missing file",
       sh_run("f", "r", "./f", "r", "echo err >&2"), {}, 0, {}, "",
       cannot_open("f", NO_FILE) + cannot_open("./f", NO_FILE)},
      {"and a program that cannot be started", {"nodir/e", "w", "o", "w", "./nothing"}, {}, 255,
       {{"o", ""}}, "", cannot_open("nodir/e", NO_FILE)},
  });
  // clang-format on
}

// A handle errtrap was started without gets the null device before any file
// is opened, so that neither the directory handle nor a redirection file
// lands on it and takes output meant for another stream.
TEST_F(ErrtrapStreams, AClosedStandardHandleGetsTheNullDevice) {
  if (testsupport::programs_wrapped()) GTEST_SKIP() << "a wrapper's own files take the handle";
  // A new file takes the lowest free handle. With handle 1 left closed, "e" could land there and
  // receive "out" as well, so the row expects "err\n" alone. In the input row, cat meets the end
  // of the null device at once and adds nothing to either file. The final "exit 1" keeps the files
  // for comparison.
  const std::string script = "echo out; echo err >&2; exit 1";
  // clang-format off
  check({
      {"output closed, error to a file", sh_run("e", "w", "o", "-", script), {}, 255,
       {{"e", "err\n"}}, "", "", [] { close(1); }},
      {"error closed, output to a file", sh_run("e", "-", "o", "w", script), {}, 255,
       {{"o", "out\n"}}, "", "", [] { close(2); }},
      {"input closed, both to files", sh_run("e", "w", "o", "w", "cat; " + script), {}, 255,
       {{"e", "err\n"}, {"o", "out\n"}}, "", "", [] { close(0); }},
  });
  // clang-format on
}

}  // namespace
}  // namespace errtrap_test

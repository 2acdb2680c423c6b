// errtrap's clean-up: one file named for both streams, and removing after a success
// only the regular file that was opened, under the name it still has.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "errtrap_fixture.h"

namespace errtrap_test {
namespace {

// Output, error, output again: one shared file holds all three in order.
const char INTERLEAVED[] = "printf out; printf err >&2; printf out2";

std::string failing(const char* script) { return std::string(script) + "; exit 1"; }

using ErrtrapSameFile = errtrap_fixture;
using ErrtrapCleanUp = errtrap_fixture;

TEST_F(ErrtrapSameFile, BothStreamsShareOneOpenFile) {
  // clang-format off
  check({
      {"same name", sh_run("f", "w", "f", "w", failing(INTERLEAVED)), {}, 255,
       {{"f", "outerrout2"}}},
      {"two spellings of one name", sh_run("f", "w", "./f", "w", failing(INTERLEAVED)), {}, 255,
       {{"f", "outerrout2"}}},
      {"absolute and relative", sh_run("@/f", "w", "f", "w", failing(INTERLEAVED)), {}, 255,
       {{"f", "outerrout2"}}},
      {"removed once after a success", sh_run("f", "w", "./f", "w", INTERLEAVED), {}, 0, {}},
      {"through another directory", sh_run("f", "w", "d/../f", "w", failing(INTERLEAVED)),
       {{"d/", ""}}, 255, {{"d/", ""}, {"f", "outerrout2"}}},
      {"a and w: emptied", sh_run("f", "a", "f", "w", failing(INTERLEAVED)), {{"f", "old\n"}},
       255, {{"f", "outerrout2"}}},
      {"w and a: emptied", sh_run("f", "w", "f", "a", failing(INTERLEAVED)), {{"f", "old\n"}},
       255, {{"f", "outerrout2"}}},
      {"r and a: kept and appended", sh_run("f", "r", "f", "a", failing(INTERLEAVED)),
       {{"f", "old\n"}}, 255, {{"f", "old\nouterrout2"}}},
      {"r and w: writable for both", sh_run("f", "r", "f", "w", failing(INTERLEAVED)),
       {{"f", "old\n"}}, 255, {{"f", "outerrout2"}}},
      {"w and r: writable for both", sh_run("f", "w", "f", "r", failing(INTERLEAVED)),
       {{"f", "old\n"}}, 255, {{"f", "outerrout2"}}},
      {"r and r+: written from the start", sh_run("f", "r", "f", "r+", failing(INTERLEAVED)),
       {{"f", "old text here\n"}}, 255, {{"f", "outerrout2ere\n"}}},
      {"r and r: read only for both", sh_run("f", "r", "f", "r", failing(INTERLEAVED)),
       {{"f", "old\n"}}, 255, {{"f", "old\n"}}},
      {"r on a missing file, w on another spelling: made by w",
       sh_run("f", "r", "./f", "w", failing(INTERLEAVED)), {}, 255, {{"f", "outerrout2"}}},
      {"r on a missing file, a on another spelling: made by a",
       sh_run("./f", "r", "f", "a", failing(INTERLEAVED)), {}, 255, {{"f", "outerrout2"}}},
      {"r on a missing file for both: not made", sh_run("f", "r", "./f", "r", failing(INTERLEAVED)),
       {}, 255, {}, "",
       "errtrap: cannot open \"f\": No such file or directory\n"
       "errtrap: cannot open \"./f\": No such file or directory\n"},
      {"error stream left alone", sh_run("f", "-", "f", "w", failing(INTERLEAVED)), {}, 255,
       {{"f", "outout2"}}, "", "err"},
      {"error re-open failed", sh_run("f", "x", "f", "w", failing(INTERLEAVED)), {}, 255,
       {{"f", "outout2"}}, "", "errtrap: cannot open \"f\": invalid mode \"x\"\n"},
      {"different files", sh_run("f", "w", "g", "w", failing(INTERLEAVED)), {}, 255,
       {{"f", "err"}, {"g", "outout2"}}},
  });
  // clang-format on
}

TEST_F(ErrtrapSameFile, TwoLinksOfOneFileAreSharedAndBothRemoved) {
  struct link_case {
    const char* script;
    int status;
    file_map after;
  };
  const link_case rows[] = {
      {"exit 1", 255, {{"f", "outerrout2"}, {"g", "outerrout2"}}},
      {"exit 0", 0, {}},
  };
  for (const link_case& row : rows) {
    SCOPED_TRACE(row.script);
    unlink(dir.file("f").c_str());
    unlink(dir.file("g").c_str());
    ASSERT_TRUE(testsupport::write_file(dir.file("f"), "old\n"));
    ASSERT_EQ(link(dir.file("f").c_str(), dir.file("g").c_str()), 0);
    testsupport::run_result result =
        run(sh_run("f", "w", "g", "a", INTERLEAVED + std::string("; ") + row.script));
    EXPECT_EQ(result.exit_status, row.status);
    EXPECT_EQ(contents(), row.after);
  }
}

// A name and a symbolic link to it, the file made by the first open: both streams
// share that open file, and after a success both names go, never a link's target.
TEST_F(ErrtrapSameFile, ANameAndALinkToItShareOneOpenFile) {
  const file_map link{{"l", "-> f"}};
  const file_map two_links{{"a", "-> t"}, {"b", "-> t"}};
  // clang-format off
  check({
      {"the name first", sh_run("f", "w", "l", "w", failing(INTERLEAVED)), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}}},
      {"the link first", sh_run("l", "w", "f", "w", failing(INTERLEAVED)), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}}},
      {"lines of both streams",
       sh_run("f", "w", "l", "w", "echo line-from-stdout; echo err >&2; exit 1"), link, 255,
       {{"f", "line-from-stdout\nerr\n"}, {"l", "-> f"}}},
      {"the name first, success removes both", sh_run("f", "w", "l", "w", INTERLEAVED), link, 0,
       {}},
      {"the link first, success removes both", sh_run("l", "w", "f", "w", INTERLEAVED), link, 0,
       {}},
      {"an existing file, the link first: both removed", sh_run("l", "w", "f", "a", INTERLEAVED),
       {{"f", "old\n"}, {"l", "-> f"}}, 0, {}},
      {"a link into a directory", sh_run("d/f", "w", "l", "w", failing(INTERLEAVED)),
       {{"d/", ""}, {"l", "-> d/f"}}, 255, {{"d/", ""}, {"d/f", "outerrout2"}, {"l", "-> d/f"}}},
      {"two links to one file", sh_run("a", "w", "b", "w", failing(INTERLEAVED)), two_links, 255,
       {{"a", "-> t"}, {"b", "-> t"}, {"t", "outerrout2"}}},
      {"two links to one file, success: the links go, the file stays",
       sh_run("a", "w", "b", "w", INTERLEAVED), two_links, 0, {{"t", "outerrout2"}}},
      {"a link to another file is another file", sh_run("f", "w", "l", "w", failing(INTERLEAVED)),
       {{"l", "-> g"}}, 255, {{"f", "err"}, {"g", "outout2"}, {"l", "-> g"}}},
  });
  // clang-format on
}

// Writes how the shell's handles 2 and 1 are open ("2 rw append", say) to the file
// "modes", then the interleaved lines, and fails. The loop runs in a command
// substitution, so that no redirection of the shell's own shows in the handles.
const char REPORT_MODES[] =
    "modes=$(for fd in 2 1; do"
    "  flags=$(sed -n 's/^flags:[[:space:]]*//p' /proc/$$/fdinfo/$fd);"
    "  case $((flags & 3)) in 0) access=r;; 1) access=w;; *) access=rw;; esac;"
    "  [ $(((flags >> 10) & 1)) = 1 ] && access=\"$access append\";"
    "  echo \"$fd $access\";"
    "done); echo \"$modes\" >modes; printf out; printf err >&2; printf out2; exit 1";

// One file reached through a name and a link to it gets what both modes ask: the
// second mode's appending, emptying and access are added to the open file the
// first made, as one open with both modes would have made it.
TEST_F(ErrtrapSameFile, ANameAndALinkToItGetWhatBothModesAsk) {
  const file_map link{{"l", "-> f"}};
  const file_map old{{"f", "old\n"}, {"l", "-> f"}};
  // clang-format off
  check({
      {"w and a: appending", sh_run("f", "w", "l", "a", REPORT_MODES), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}, {"modes", "2 w append\n1 w append\n"}}},
      {"a and w: appending", sh_run("l", "a", "f", "w", REPORT_MODES), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}, {"modes", "2 w append\n1 w append\n"}}},
      {"w and w", sh_run("f", "w", "l", "w", REPORT_MODES), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}, {"modes", "2 w\n1 w\n"}}},
      {"w and r: readable for both", sh_run("f", "w", "l", "r", REPORT_MODES), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}, {"modes", "2 rw\n1 rw\n"}}},
      {"a and w+: readable and appending", sh_run("f", "a", "l", "w+", REPORT_MODES), link, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}, {"modes", "2 rw append\n1 rw append\n"}}},
      {"existing, r and a: kept and appended", sh_run("f", "r", "l", "a", REPORT_MODES), old,
       255, {{"f", "old\nouterrout2"}, {"l", "-> f"}, {"modes", "2 rw append\n1 rw append\n"}}},
      {"existing, a and w: emptied", sh_run("l", "a", "f", "w", REPORT_MODES), old, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}, {"modes", "2 w append\n1 w append\n"}}},
      {"existing, r and r: read only", sh_run("f", "r", "l", "r", REPORT_MODES), old, 255,
       {{"f", "old\n"}, {"l", "-> f"}, {"modes", "2 r\n1 r\n"}}},
  });
  // clang-format on
}

// Puts the calling process in a mount namespace of its own with an empty tmpfs
// over /proc, so that /proc/self/fd is missing; false where that is refused (not
// root, no namespaces, a sandbox).
bool hide_proc() {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("none", "/proc", "tmpfs", 0, "size=4k") == 0;
}

// True when a child may hide /proc from itself (the test's own /proc is untouched).
bool can_hide_proc() {
  pid_t pid = fork();
  if (pid == 0) _exit(hide_proc() ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Without /proc a second mode that asks more than the first open file has (the
// output writable where the error file was opened for reading) still shares the
// file: it is re-opened through its name, checked to be the same file. With the
// modes alike nothing is re-opened.
TEST_F(ErrtrapSameFile, ANameAndALinkToItAreSharedWithoutProc) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' run-time in errtrap reads /proc";
#endif
  if (!can_hide_proc()) GTEST_SKIP() << "no mount namespace with /proc hidden here";
  const auto no_proc = [] {
    if (!hide_proc()) _exit(99);
  };
  const file_map old{{"f", "old\n"}, {"l", "-> f"}};
  // clang-format off
  check({
      {"r and w: writable for both, emptied", sh_run("f", "r", "l", "w", failing(INTERLEAVED)),
       old, 255, {{"f", "outerrout2"}, {"l", "-> f"}}, "", "", no_proc},
      {"r and a: kept and appended", sh_run("f", "r", "l", "a", failing(INTERLEAVED)), old, 255,
       {{"f", "old\nouterrout2"}, {"l", "-> f"}}, "", "", no_proc},
      {"the link first, r and w", sh_run("l", "r", "f", "w", failing(INTERLEAVED)), old, 255,
       {{"f", "outerrout2"}, {"l", "-> f"}}, "", "", no_proc},
      {"r and w, success: both names go", sh_run("f", "r", "l", "w", INTERLEAVED), old, 0, {},
       "", "", no_proc},
      {"w and w: no re-open", sh_run("f", "w", "l", "w", failing(INTERLEAVED)), {{"l", "-> f"}},
       255, {{"f", "outerrout2"}, {"l", "-> f"}}, "", "", no_proc},
  });
  // clang-format on
}

TEST_F(ErrtrapCleanUp, RemovesOnlyTheFileThatWasOpened) {
  // clang-format off
  check({
      {"renamed by the command", sh_run("e", "w", "o", "w", "echo moved >&2; mv e moved"), {}, 0,
       {{"moved", "moved\n"}}},
      {"replaced by the command", sh_run("e", "w", "o", "w", "echo new >tmp && mv tmp e"), {}, 0,
       {{"e", "new\n"}}},
      {"deleted by the command", sh_run("e", "w", "o", "w", "rm e"), {}, 0, {}},
      {"both deleted", sh_run("e", "w", "o", "w", "rm e o"), {}, 0, {}},
      {"deleted and made again", sh_run("e", "w", "o", "w", "rm e && echo again >e"), {}, 0,
       {{"e", "again\n"}}},
      {"output replaced by a directory", sh_run("e", "w", "o", "w", "rm o && mkdir o"), {}, 0,
       {{"o/", ""}}},
      {"moved into a directory", sh_run("e", "w", "o", "w", "mkdir d && mv o d/"), {}, 0,
       {{"d/", ""}, {"d/o", ""}}},
      {"a relative name in another directory", sh_run("d/e", "w", "o", "w", "echo x >&2"),
       {{"d/", ""}}, 0, {{"d/", ""}}},
  });
  // clang-format on
}

// A redirection name that is a symbolic link: after a success the link goes, as the
// name would, when it still leads to the file that was opened; the file it led to is
// the user's own and keeps what was written.
TEST_F(ErrtrapCleanUp, RemovesASymbolicLinkThatStillLeadsToTheFile) {
  struct link_case {
    const char* name;
    const char* target;  // what the link e points to, relative to the directory
    const char* script;
    int status;
    file_map after;
  };
  // clang-format off
  const link_case rows[] = {
      {"a link to a file", "target", "echo via link >&2", 0, {{"target", "via link\n"}}},
      {"a link into another directory", "d/target", "echo via link >&2", 0,
       {{"d/", ""}, {"d/target", "via link\n"}}},
      {"a dangling link: the file is made through it", "made", "echo made >&2", 0,
       {{"made", "made\n"}}},
      {"a failure keeps the link", "target", "echo kept >&2; exit 1", 255,
       {{"e", "-> target"}, {"target", "kept\n"}}},
      {"a link the command pointed elsewhere stays", "target",
       "echo x >&2; ln -sf d/target e", 0,
       {{"e", "-> d/target"}, {"d/", ""}, {"d/target", ""}, {"target", "x\n"}}},
      {"a link the command replaced by a file stays", "target", "echo x >&2; rm e; echo new >e",
       0, {{"e", "new\n"}, {"target", "x\n"}}},
  };
  // clang-format on
  for (const link_case& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::run_program({"/bin/rm", "-rf", "e", "d", "target", "made"}, dir.path());
    ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::write_file(dir.file("d/target"), ""));
    if (std::string(row.target) != "made") {
      ASSERT_TRUE(testsupport::write_file(dir.file(row.target), ""));
    }
    ASSERT_EQ(symlink(row.target, dir.file("e").c_str()), 0);
    testsupport::run_result result = run(sh_run("e", "w", "o", "-", row.script));
    EXPECT_EQ(result.exit_status, row.status);
    file_map expected = row.after;
    expected["d/"] = "";
    if (expected.count("d/target") == 0) expected["d/target"] = "";
    EXPECT_EQ(contents(), expected);
  }
}

TEST_F(ErrtrapCleanUp, KeepsAFifo) {
  ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0644), 0);
  // r+ opens a FIFO on Linux without waiting for a reader.
  testsupport::run_result result = run(sh_run("p", "r+", "o", "w", "exit 0"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(contents(), (file_map{{"p", "<special>"}}));
}

// An append-only directory lets errtrap create its file there but not remove it,
// even as root.
TEST_F(ErrtrapCleanUp, ARemovalThatFailsStillCountsAsSuccess) {
  ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
  if (testsupport::run_program({"/usr/bin/chattr", "+a", "d"}, dir.path()).exit_status != 0) {
    GTEST_SKIP() << "cannot make a directory append-only here";
  }
  testsupport::run_result result = run(sh_run("d/e", "w", "o", "w", "echo kept >&2"));
  ASSERT_EQ(testsupport::run_program({"/usr/bin/chattr", "-a", "d"}, dir.path()).exit_status, 0);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(contents(), (file_map{{"d/", ""}, {"d/e", "kept\n"}}));
}

// A device node of the null device made in the test directory stands in for
// /dev/null itself, so that a fault cannot harm the machine.
TEST_F(ErrtrapCleanUp, KeepsADevice) {
  if (mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here";
  }
  testsupport::run_result result = run(sh_run("null", "w", "o", "-", "readlink /proc/$$/fd/2"));
  if (result.out == "/dev/null\n") GTEST_SKIP() << "device nodes cannot be opened here (nodev)";
  EXPECT_EQ(result.out, dir.file("null") + "\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(contents(), (file_map{{"null", "<special>"}}));
}

}  // namespace
}  // namespace errtrap_test

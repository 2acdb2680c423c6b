// How errtrap starts the command: finding the program, its arguments and standard
// input, the signals around the wait, the handles and the environment it inherits.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "errtrap_fixture.h"

namespace errtrap_test {
namespace {

// errtrap's arguments for a command whose two outputs reach errtrap's own.
std::vector<std::string> pass_through(std::vector<std::string> command) {
  command.insert(command.begin(), {"e", "-", "o", "-"});
  return command;
}

// A script that writes where each of the shell's handles fds leads, one line each,
// with the redirection to, and fails so that the files stay. The links are read in
// a command substitution, so that no redirection of the shell's own shows in them.
std::string report_handles(const std::string& fds, const std::string& to = ">&2") {
  std::string links;
  for (char fd : fds) links += " /proc/$$/fd/" + std::string(1, fd);
  return "seen=$(readlink" + links + "); echo \"$seen\" " + to + "; exit 1";
}

// The line errtrap writes to the command's standard error when it cannot start it.
std::string cannot_run(const std::string& program, const std::string& reason) {
  return "errtrap: cannot run \"" + program + "\": " + reason + "\n";
}

// Runs in the child before errtrap starts: no core files, whatever signal ends a command.
void no_core() {
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// Closes every handle from 3 on that the test process left open.
void close_from_3() {
  for (int fd = 3; fd < 1024; fd++) close(fd);
}

class errtrap_start : public errtrap_fixture {
 protected:
  void SetUp() override {
    create({{"bin/", ""}, {"bin/sub/", ""}, {"bin2/", ""}});
    create_script("bin/tool", "#!/bin/sh\necho \"tool $#\" >&2\n");
    create_script("bin/plain", "echo \"plain $0 $*\" >&2\n");
    create_script("bin/sub/tool", "#!/bin/sh\necho sub >&2\n");
    create_script("bin/noexec", "#!/bin/sh\necho bin >&2\n", 0644);
    create_script("bin2/noexec", "#!/bin/sh\necho bin2 >&2\n");
    create_script("bin/both", "#!/bin/sh\necho bin >&2\n");
    create_script("bin2/both", "#!/bin/sh\necho bin2 >&2\n");
    create_script("plain", "echo \"here $0 $*\" >&2\n");
    create_script("failing", "echo failing >&2\nexit 4\n");
    create_script("count", "printf '%s:' \"$#\" >&2\nfor a; do printf '[%s]' \"$a\" >&2; done\n");
    fixed = contents();
  }

  // A setup that gives errtrap the search path value (through at_dir), or none.
  std::function<void()> with_path(const char* value) const {
    if (value == nullptr) return [] { unsetenv("PATH"); };
    std::string path = at_dir(value);
    return [path] { setenv("PATH", path.c_str(), 1); };
  }
};

using ErrtrapLookup = errtrap_start;
using ErrtrapArguments = errtrap_start;
using ErrtrapSignals = errtrap_start;
using ErrtrapHandles = errtrap_start;
using ErrtrapEnvironment = errtrap_start;

TEST_F(ErrtrapLookup, FindsTheProgramAsExecvpDoes) {
  const std::string long_dir_path = "/" + std::string(5000, 'x') + ":@/bin";
  // clang-format off
  check({
      {"on PATH", pass_through({"tool"}), {}, 0, {}, "", "tool 0\n", with_path("@/bin")},
      {"first directory of PATH wins", pass_through({"both"}), {}, 0, {}, "", "bin\n",
       with_path("@/bin:@/bin2")},
      {"PATH in its order", pass_through({"both"}), {}, 0, {}, "", "bin2\n",
       with_path("@/bin2:@/bin")},
      {"past a directory without it", pass_through({"tool"}), {}, 0, {}, "", "tool 0\n",
       with_path("/nonexistent:@/bin2:@/bin")},
      {"past a file that is not executable", pass_through({"noexec"}), {}, 0, {}, "", "bin2\n",
       with_path("@/bin:@/bin2")},
      {"only a file that is not executable", pass_through({"noexec"}), {}, 255, {}, "", cannot_run("noexec", "Permission denied"),
       with_path("@/bin")},
      {"not on PATH", pass_through({"missing"}), {}, 255, {}, "", cannot_run("missing", "No such file or directory"), with_path("@/bin:@/bin2")},
      {"without #! on PATH: through /bin/sh", pass_through({"plain", "a"}), {}, 0, {}, "",
       "plain @/bin/plain a\n", with_path("@/bin")},
      {"without #! with a directory part", pass_through({"./plain", "b"}), {}, 0, {}, "",
       "here ./plain b\n", with_path("@/bin")},
      {"empty PATH entry: current directory", pass_through({"plain"}), {}, 0, {}, "",
       "here plain \n", with_path("/nonexistent:")},
      {"directory part: PATH not searched", pass_through({"sub/tool"}), {}, 255, {}, "", cannot_run("sub/tool", "No such file or directory"),
       with_path("@/bin")},
      {"directory part: relative to the working directory", pass_through({"bin/sub/tool"}), {},
       0, {}, "", "sub\n", with_path("/nonexistent")},
      {"absolute name", pass_through({"@/bin/tool", "x"}), {}, 0, {}, "", "tool 1\n",
       with_path("/nonexistent")},
      {"a directory on PATH", pass_through({"bin"}), {}, 255, {}, "", cannot_run("bin", "Permission denied"), with_path("@")},
      {"empty name", pass_through({""}), {}, 255, {}, "", cannot_run("", "No such file or directory"), with_path("@:@/bin")},
      {"no PATH: /bin and /usr/bin", pass_through({"true"}), {}, 0, {}, "", "", with_path(nullptr)},
      {"past a directory name too long for a path", pass_through({"tool"}), {}, 0, {}, "",
       "tool 0\n", with_path(long_dir_path.c_str())},
      {"past a directory that is a file", pass_through({"tool"}), {}, 0, {}, "", "tool 0\n",
       with_path("@/plain:@/bin")},
      {"a failing script counts as failing", pass_through({"./failing"}), {}, 255, {}, "",
       "failing\n", with_path("@/bin")},
      {"redirected, not found: the files stay", {"e", "w", "o", "w", "sub/tool"}, {}, 255,
       {{"e", cannot_run("sub/tool", "No such file or directory")}, {"o", ""}}, "", "", with_path("@/bin")},
  });
  // clang-format on
}

TEST_F(ErrtrapArguments, ReachTheCommandUnchanged) {
  std::vector<std::string> many{"./count"};
  std::string expected_many = "100:";
  for (int i = 0; i < 100; i++) {
    many.push_back(std::string(20, static_cast<char>('a' + i % 26)));
    expected_many += "[" + many.back() + "]";
  }
  // clang-format off
  check({
      {"exactly five arguments: none for the command", pass_through({"./count"}), {}, 0, {}, "",
       "0:"},
      {"blanks, tabs, quotes and empty ones stay as given",
       pass_through({"./count", "a b", "", "c\td", "\"q\"", "*", "$HOME"}), {}, 0, {}, "",
       "6:[a b][][c\td][\"q\"][*][$HOME]"},
      {"far more than 125 characters", pass_through(many), {}, 0, {}, "", expected_many},
      {"standard input passes unchanged", pass_through({"/bin/sh", "-c", "cat >&2"}), {}, 0, {},
       "", "in\nput", nullptr, "in\nput"},
  });
  // clang-format on
}

TEST_F(ErrtrapSignals, InterruptsEndTheCommandNotErrtrap) {
  auto in_own_group = [] {
    no_core();
    setpgid(0, 0);
  };
  auto ignoring = [](int sig) {
    return [sig] {
      no_core();
      signal(sig, SIG_IGN);
    };
  };
  auto blocking = [](int sig) {
    return [sig] {
      no_core();
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, sig);
      sigprocmask(SIG_BLOCK, &set, nullptr);
    };
  };
  const file_map empty_files{{"e", ""}, {"o", ""}};
  // clang-format off
  check({
      {"SIGINT to errtrap while it waits", sh_run("e", "w", "o", "w", "kill -INT $PPID; exit 0"),
       {}, 0, {}, "", "", no_core},
      {"SIGQUIT to errtrap while it waits",
       sh_run("e", "w", "o", "w", "kill -QUIT $PPID; exit 0"), {}, 0, {}, "", "", no_core},
      {"SIGINT to the process group", sh_run("e", "w", "o", "w", "kill -INT 0; exit 0"), {}, 255,
       empty_files, "", "", in_own_group},
      {"SIGQUIT to the process group", sh_run("e", "w", "o", "w", "kill -QUIT 0; exit 0"), {},
       255, empty_files, "", "", in_own_group},
      {"an ignored SIGINT stays ignored for the command",
       sh_run("e", "w", "o", "w", "kill -INT $$; exit 0"), {}, 0, {}, "", "", ignoring(SIGINT)},
      {"an ignored SIGQUIT stays ignored for the command",
       sh_run("e", "w", "o", "w", "kill -QUIT $$; exit 0"), {}, 0, {}, "", "",
       ignoring(SIGQUIT)},
      {"a blocked signal stays blocked for the command",
       sh_run("e", "w", "o", "w", "kill -USR1 $$; exit 0"), {}, 0, {}, "", "",
       blocking(SIGUSR1)},
      {"an ignored SIGCHLD: success is still seen", sh_run("e", "w", "o", "w", "exit 0"), {}, 0,
       {}, "", "", ignoring(SIGCHLD)},
      {"an ignored SIGCHLD: failure is still seen", sh_run("e", "w", "o", "w", "exit 4"), {}, 255,
       empty_files, "", "", ignoring(SIGCHLD)},
  });
  // clang-format on
}

// The signals below SIGRTMIN that the C library keeps for itself and that the
// test process ignores (make starts its children so): no program can reset
// them, so errtrap and the command inherit them as they are. A bit mask, as
// /proc shows SigIgn.
unsigned long long reserved_and_ignored() {
  unsigned long long ignored = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "SigIgn: %llx", &ignored) == 1) break;
    std::fclose(status);
  }
  unsigned long long reserved = 0;
  for (int sig = 32; sig < SIGRTMIN; sig++) reserved |= 1ull << (sig - 1);
  return ignored & reserved;
}

// The command's dispositions and mask, as /proc shows them for /bin/grep (which
// changes neither): SigBlk is the mask, SigIgn the ignored signals, as bit masks
// in hexadecimal (bit n-1 for signal n).
TEST_F(ErrtrapSignals, TheCommandGetsTheDispositionsAndMaskErrtrapWasStartedWith) {
  // Starts errtrap from all defaults and an empty mask, then ignores and blocks
  // the signals given.
  auto starting_with = [](std::vector<int> ignored, std::vector<int> blocked) {
    return [ignored, blocked] {
      for (int sig = 1; sig < NSIG; sig++) signal(sig, SIG_DFL);
      for (int sig : ignored) signal(sig, SIG_IGN);
      sigset_t set;
      sigemptyset(&set);
      for (int sig : blocked) sigaddset(&set, sig);
      sigprocmask(SIG_SETMASK, &set, nullptr);
    };
  };
  const std::vector<std::string> show{
      "e", "w", "o", "-", "/bin/grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"};
  auto shown = [](const char* blocked, const char* ignored) {
    char also_ignored[17];
    std::snprintf(also_ignored, sizeof also_ignored, "%016llx",
                  std::strtoull(ignored, nullptr, 16) | reserved_and_ignored());
    return std::string("SigBlk:\t") + blocked + "\nSigIgn:\t" + also_ignored + "\n";
  };
  const char* none = "0000000000000000";
  // clang-format off
  check({
      {"all default", show, {}, 0, {}, shown(none, none), "", starting_with({}, {})},
      {"SIGINT and SIGQUIT ignored, as a shell starts a command with &", show, {}, 0, {},
       shown(none, "0000000000000006"), "", starting_with({SIGINT, SIGQUIT}, {})},
      {"only SIGQUIT ignored", show, {}, 0, {}, shown(none, "0000000000000004"), "",
       starting_with({SIGQUIT}, {})},
      {"SIGHUP ignored, as under nohup", show, {}, 0, {}, shown(none, "0000000000000001"), "",
       starting_with({SIGHUP}, {})},
      {"SIGTERM and SIGUSR2 ignored", show, {}, 0, {}, shown(none, "0000000000004800"), "",
       starting_with({SIGTERM, SIGUSR2}, {})},
      {"an ignored SIGCHLD is default", show, {}, 0, {}, shown(none, none), "",
       starting_with({SIGCHLD}, {})},
      {"the mask errtrap was started with", show, {}, 0, {}, shown("0000000000004201", none), "",
       starting_with({}, {SIGHUP, SIGUSR1, SIGTERM})},
      {"ignored and blocked", show, {}, 0, {}, shown("0000000000000202", "0000000000000002"), "",
       starting_with({SIGINT}, {SIGINT, SIGUSR1})},
  });
  // clang-format on
}

// SIGTERM and SIGHUP sent to errtrap alone reach the command, which here ends
// cleanly on them; errtrap waits for it, keeps its files and fails.
TEST_F(ErrtrapSignals, TerminationSignalsArePassedOnToTheCommand) {
  auto passing = [](const char* sig) {
    return sh_run("e", "w", "o", "w",
                  std::string("trap 'echo got ") + sig + " >&2; kill $! 2>/dev/null; exit 0' " +
                      sig + "; kill -" + sig + " $PPID; sleep 10 & wait");
  };
  auto ignoring = [](int sig) {
    return [sig] {
      no_core();
      signal(sig, SIG_IGN);
    };
  };
  // clang-format off
  check({
      {"SIGTERM", passing("TERM"), {}, 255, {{"e", "got TERM\n"}, {"o", ""}}, "", "", no_core},
      {"SIGHUP", passing("HUP"), {}, 255, {{"e", "got HUP\n"}, {"o", ""}}, "", "", no_core},
      {"SIGTERM ignored at the start: neither caught nor passed on",
       sh_run("e", "w", "o", "w", "kill -TERM $PPID; kill -TERM $$; exit 0"), {}, 0, {}, "", "",
       ignoring(SIGTERM)},
      {"SIGHUP ignored at the start: neither caught nor passed on",
       sh_run("e", "w", "o", "w", "kill -HUP $PPID; kill -HUP $$; exit 0"), {}, 0, {}, "", "",
       ignoring(SIGHUP)},
      {"a command that ignores it: errtrap still waits and fails",
       sh_run("e", "w", "o", "w", "trap '' TERM; kill -TERM $PPID; echo after >&2; exit 0"), {},
       255, {{"e", "after\n"}, {"o", ""}}, "", "", no_core},
  });
  // clang-format on
}

TEST_F(ErrtrapHandles, MissingStandardHandlesBecomeTheNullDevice) {
  auto closing = [](std::vector<int> fds) {
    return [fds] {
      for (int fd : fds) close(fd);
    };
  };
  // clang-format off
  check({
      {"no standard input", sh_run("e", "w", "o", "w", report_handles("0")), {}, 255,
       {{"e", "/dev/null\n"}, {"o", ""}}, "", "", closing({0})},
      {"no standard output, left alone", sh_run("e", "w", "o", "-", report_handles("1")), {}, 255,
       {{"e", "/dev/null\n"}}, "", "", closing({1})},
      {"no standard error, left alone", sh_run("e", "-", "o", "w", report_handles("2", "")),
       {}, 255, {{"o", "/dev/null\n"}}, "", "", closing({2})},
      {"no standard output or error, both redirected",
       sh_run("e", "w", "o", "w", report_handles("12")), {}, 255,
       {{"e", "@/o\n@/e\n"}, {"o", ""}}, "", "", closing({1, 2})},
      {"none of the three, both redirected", sh_run("e", "w", "o", "w", report_handles("012")),
       {}, 255, {{"e", "/dev/null\n@/o\n@/e\n"}, {"o", ""}}, "", "", closing({0, 1, 2})},
  });
  // clang-format on
}

TEST_F(ErrtrapHandles, OtherHandlesPassAndErrtrapKeepsItsOwn) {
  std::string inherited = dir.file("inherited");
  auto with_handle_7 = [inherited] {
    close_from_3();
    int fd = open(inherited.c_str(), O_RDONLY);
    if (fd >= 0 && fd != 7) {
      dup2(fd, 7);
      close(fd);
    }
  };
  // ls opens its own directory handle as the lowest free one, 3.
  // clang-format off
  check({
      {"errtrap redirecting both", {"e", "w", "o", "-", "/bin/ls", "/proc/self/fd"},
       {{"inherited", ""}}, 0, {{"inherited", ""}}, "0\n1\n2\n3\n7\n", "", with_handle_7},
      {"a failed re-open", {"e", "x", "o", "-", "/bin/ls", "/proc/self/fd"},
       {{"inherited", ""}}, 0, {{"inherited", ""}}, "0\n1\n2\n3\n7\n",
       "errtrap: cannot open \"e\": invalid mode \"x\"\n", with_handle_7},
      {"a re-open that failed in a missing directory",
       {"nodir/e", "w", "o", "-", "/bin/ls", "/proc/self/fd"}, {{"inherited", ""}}, 0,
       {{"inherited", ""}}, "0\n1\n2\n3\n7\n",
       "errtrap: cannot open \"nodir/e\": No such file or directory\n", with_handle_7},
      {"the handle is the inherited file", sh_run("e", "-", "o", "-", "readlink /proc/$$/fd/7"),
       {{"inherited", ""}}, 0, {{"inherited", ""}}, "@/inherited\n", "", with_handle_7},
  });
  // clang-format on
}

TEST_F(ErrtrapEnvironment, PassesUnchangedButForCFileInfo) {
  auto with_environment = [](std::vector<std::pair<const char*, const char*>> entries) {
    return [entries] {
      clearenv();
      for (const auto& [name, value] : entries) setenv(name, value, 1);
    };
  };
  // clang-format off
  check({
      {"entries whose name begins with _C_FILE_INFO are dropped",
       pass_through({"/usr/bin/env"}), {}, 0, {},
       "A=1\n_C_FILE_INF=shown\nX_C_FILE_INFO=shown\nB=x=y\n", "",
       with_environment({{"A", "1"},
                         {"_C_FILE_INFO", "hidden"},
                         {"_C_FILE_INF", "shown"},
                         {"_C_FILE_INFOX", "hidden"},
                         {"X_C_FILE_INFO", "shown"},
                         {"B", "x=y"}})},
      {"an empty environment stays empty", pass_through({"/usr/bin/env"}), {}, 0, {}, "", "",
       with_environment({})},
  });
  // clang-format on
}

}  // namespace
}  // namespace errtrap_test

// Where veltc's RCB file may go: never over its own RCL file, never over a
// device, a pipe or a socket (those are written or refused), standard output
// with --rcb=-, and with the permission bits a new or replaced file should get.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "run_program.h"
#include "veltc_expected.h"
#include "veltc_fixture.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;
using namespace veltc_expected;

class VeltcTargets : public veltc_expected::veltc_run {
 protected:
  void make_link(const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), dir.file(name).c_str()), 0);
  }
  bool is_link(const std::string& name) {
    struct stat st;
    return lstat(dir.file(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  std::vector<std::string> entries() { return testsupport::list_dir(dir.path()); }
  void clear() {
    for (const std::string& name : entries()) {
      std::string path = dir.file(name);
      if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
  }
};

// Everything a pipe holds once its writers are gone.
std::string drain(int fd) {
  std::string bytes;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  return bytes;
}

// The RCB file is never written over the RCL file that was read, however the
// two paths name it; nothing is written, and the RCL file keeps its text.
TEST_F(VeltcTargets, RcbFileThatIsTheRclFileIsRefused) {
  struct same_case {
    const char* what;
    std::vector<std::string> args;
    const char* symlink_to_rcl;   // a symbolic link to a.rcl of this name, if any
    const char* hardlink_to_rcl;  // a hard link to a.rcl of this name, if any
  };
  const same_case cases[] = {
      {"the same path", {"--batch", "--rcl=a.rcl", "--rcb=a.rcl"}, nullptr, nullptr},
      {"another spelling", {"--batch", "--rcl=a.rcl", "--rcb=./a.rcl"}, nullptr, nullptr},
      {"a link to it", {"--batch", "--rcl=a.rcl", "--rcb=l.rcb"}, "l.rcb", nullptr},
      {"a hard link to it", {"--rcl=a.rcl", "--rcb=h.rcb"}, nullptr, "h.rcb"},
      {"the name and --rcb", {"a", "--rcb=a.rcl"}, nullptr, nullptr},
      {"no option: a.rcb links to a.rcl", {"a"}, "a.rcb", nullptr},
  };
  for (const same_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    put("a.rcl", "debug : a\n");
    if (c.symlink_to_rcl) make_link("a.rcl", c.symlink_to_rcl);
    if (c.hardlink_to_rcl) {
      ASSERT_EQ(link(dir.file("a.rcl").c_str(), dir.file(c.hardlink_to_rcl).c_str()), 0);
    }
    std::vector<std::string> before = entries();
    auto r = run(c.args);
    EXPECT_EQ(r.out, BANNER + "Error : The RCB file would replace the RCL file \"a\".\n");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(file("a.rcl"), "debug : a\n");
    EXPECT_EQ(entries(), before);
  }
}

// A character device or a FIFO gets the file in one write and stays what it
// is; a socket is never written.
TEST_F(VeltcTargets, DevicesFifosAndSocketsAreNotReplaced) {
  put("app.rcl", "debug : a\n");
  auto r = run({"--rcb=/dev/null", "app"});
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.exit_status, 0);

  r = run({"--rcb=/dev/full", "app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot write RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);

  // A reader that is already there: veltc's open does not wait.
  ASSERT_EQ(mkfifo(dir.file("fifo.rcb").c_str(), 0600), 0);
  int reader = open(dir.file("fifo.rcb").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  r = run({"--rcb=fifo.rcb", "app"});
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(drain(reader), DEBUG_A_RCB);
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(dir.file("fifo.rcb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = dir.file("sock.rcb");
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  r = run({"--rcb=sock.rcb", "app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  close(sock);
  ASSERT_EQ(lstat(dir.file("sock.rcb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcl", "fifo.rcb", "sock.rcb"}));
}

// A link that leads through /proc/self/fd to an open file that has no path
// (a pipe, a socket, a removed file) is never replaced: a pipe is written,
// the others refused. Tested through a link of the test's own, never through
// /dev/stdout, which a fault here would replace.
TEST_F(VeltcTargets, LinksToOpenFilesWithoutAPath) {
  put("app.rcl", "debug : a\n");
  make_link("/proc/self/fd/9", "app.rcb");
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  auto r = run({"app"}, "", [p] {
    if (dup2(p[1], 9) < 0) _exit(99);
  });
  close(p[1]);
  EXPECT_EQ(r.out, BANNER + "DONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(drain(p[0]), DEBUG_A_RCB);
  close(p[0]);
  EXPECT_TRUE(is_link("app.rcb"));

  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s), 0);
  r = run({"app"}, "", [s] {
    if (dup2(s[1], 9) < 0) _exit(99);
  });
  close(s[0]);
  close(s[1]);
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_TRUE(is_link("app.rcb"));

  // Standard output here is a removed temporary file.
  ASSERT_EQ(unlink(dir.file("app.rcb").c_str()), 0);
  make_link("/proc/self/fd/1", "app.rcb");
  r = run({"app"});
  EXPECT_EQ(r.out, BANNER + "Error : Cannot create RCB file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_TRUE(is_link("app.rcb"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
}

// --rcb=-, or an --rcb path that is standard output's own file: the RCB bytes
// and nothing else on standard output, every message and prompt on standard
// error.
TEST_F(VeltcTargets, RcbOnStandardOutput) {
  struct stdout_case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string rcl;  // app.rcl's content; none when empty
    std::string out;
    std::string err;
    int status;
  };
  const stdout_case cases[] = {
      {"--rcb=-", {"--rcb=-", "app"}, "", "debug : a\n", DEBUG_A_RCB, BANNER + "DONE\n", 0},
      {"quiet", {"--quiet", "--rcb=-", "app"}, "", "debug : a\n", DEBUG_A_RCB, "", 0},
      {"a link to /proc/self/fd/1",
       {"--rcb=out.rcb", "app"},
       "",
       "debug : a\n",
       DEBUG_A_RCB,
       BANNER + "DONE\n",
       0},
      {"the name prompt",
       {"--rcb=-"},
       "app\n",
       "debug : a\n",
       DEBUG_A_RCB,
       BANNER + NAME_PROMPT + "DONE\n",
       0},
      {"the default file",
       {"--rcb=-", "app"},
       "y\n",
       "",
       FULL_RCB,
       BANNER + "\nName of the RCL file       : app\n" + YN_PROMPT + "\nDONE\n",
       0},
      {"an error",
       {"--rcb=-", "app"},
       "",
       "debug : ?",
       "",
       BANNER + "Lexical error in line 1 : Unrecognized symbol.\n",
       255},
  };
  for (const stdout_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    if (!c.rcl.empty()) put("app.rcl", c.rcl);
    make_link("/proc/self/fd/1", "out.rcb");
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_status, c.status);
    // The link stays a link, whatever it was used for.
    EXPECT_TRUE(is_link("out.rcb"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcl", "out.rcb"}));
  }

  // Standard output a pipe, reached through a link.
  clear();
  put("app.rcl", "debug : a\n");
  make_link("/proc/self/fd/1", "out.rcb");
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  auto r = run({"--rcb=out.rcb", "app"}, "", [p] {
    if (dup2(p[1], 1) < 0) _exit(99);
  });
  close(p[1]);
  EXPECT_EQ(drain(p[0]), DEBUG_A_RCB);
  close(p[0]);
  EXPECT_EQ(r.err, BANNER + "DONE\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(is_link("out.rcb"));

  // Standard output that is the RCL file itself.
  r = run({"--rcb=-", "app"}, "", [] {
    int fd = open("app.rcl", O_WRONLY | O_APPEND);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(99);
  });
  EXPECT_EQ(r.err, BANNER + "Error : The RCB file would replace the RCL file \"app\".\n");
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(file("app.rcl"), "debug : a\n");
}

// A terminal or a closed standard output takes no RCB bytes: refused before
// anything is read (no prompt, no default file), saying which it was: a line
// of its own after the message, or the reason in the editors' line.
TEST_F(VeltcTargets, RcbOnAStandardOutputThatCannotTakeIt) {
  const std::string refused = BANNER + "Error : Cannot write RCB file \"app\".\n";
  struct refusal_case {
    std::vector<std::string> args;
    std::string err;
  };
  const refusal_case on_terminal[] = {
      {{"--rcb=-", "app"}, refused + "Standard output is a terminal.\n"},
      {{"--rcb=-", "app", "--diagnostics=gnu"},
       BANNER + "-: error: Cannot write RCB file \"app\": standard output is a terminal\n"},
      {{"--rcb", "/dev/stdout", "--rcl=-", "--quiet"},
       "Error : Cannot write RCB file \"stdin\".\nStandard output is a terminal.\n"},
  };
  int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0) {
    std::string name = ptsname(terminal);
    for (const refusal_case& c : on_terminal) {
      std::string args;
      for (const std::string& a : c.args) args += a + " ";
      SCOPED_TRACE(args);
      auto r = run(c.args, "y\n", [name] {
        int fd = open(name.c_str(), O_WRONLY | O_NOCTTY);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(99);
      });
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_TRUE(entries().empty());
    }
  } else {
    std::printf("skipped: no pseudo-terminal\n");
  }
  if (terminal >= 0) close(terminal);

  if (testsupport::programs_wrapped()) return;  // a wrapper's files would take handle 1
  const refusal_case closed[] = {
      {{"--rcb=-", "app"}, refused + "Standard output is closed.\n"},
      {{"--rcb=-", "--diagnostics=gnu", "app"},
       BANNER + "-: error: Cannot write RCB file \"app\": standard output is closed\n"},
  };
  for (const refusal_case& c : closed) {
    SCOPED_TRACE(c.args[1]);
    auto r = run(c.args, "y\n", [] { close(1); });
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(entries().empty());
  }
}

// A new RCB file gets 0600 less the umask; a replaced one keeps its bits,
// the set-ID bits only while its owner and group stay.
TEST_F(VeltcTargets, PermissionBits) {
  struct mode_case {
    mode_t umask;
    mode_t old_mode;  // 0: no earlier file
    uid_t old_owner;  // as root only: another owner
    mode_t expected;
  };
  const uid_t me = geteuid();
  const mode_case cases[] = {
      {022, 0, me, 0600},        {0277, 0, me, 0400},       {0, 0, me, 0600},
      {0237, 0, me, 0400},       {0277, 0640, me, 0640},    {022, 06755, me, 06755},
      {022, 06755, 4242, 00755}, {022, 02750, 4242, 00750},
  };
  for (const mode_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.old_mode) + " " +
                 std::to_string(c.old_owner));
    if (c.old_owner != me && me != 0) {
      std::printf("skipped as not root: a file of another owner\n");
      continue;
    }
    clear();
    put("app.rcl", "");
    if (c.old_mode) {
      put("app.rcb", "old");
      ASSERT_EQ(chown(dir.file("app.rcb").c_str(), c.old_owner, c.old_owner), 0);
      ASSERT_EQ(chmod(dir.file("app.rcb").c_str(), c.old_mode), 0);
    }
    mode_t mask = c.umask;
    auto r = run({"app"}, "", [mask] { umask(mask); });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(file("app.rcb"), EMPTY_RCB);
    struct stat st;
    ASSERT_EQ(stat(dir.file("app.rcb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(st.st_uid, me);
  }
}

}  // namespace

// librcb on pipes and FIFOs: read up to the size the header announces and no
// further, so a writer that stays open costs no wait; and a read or an open
// broken by a signal comes back as EINTR. Each test here would wait for good
// on a fault: CTest gives them a short timeout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include "handmade_rcb.h"
#include "rcb.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

// Writes prefix, then zeros until the reader closes its end.
struct endless_pipe {
  int fds[2];
  std::thread writer;
  explicit endless_pipe(const std::string& prefix) {
    EXPECT_EQ(pipe(fds), 0);
    writer = std::thread([this, prefix] {
      std::string block = prefix;
      size_t at = 0;
      for (;;) {
        ssize_t n = write(fds[1], block.data() + at, block.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
        if (at == block.size()) {
          block.assign(65536, '\0');
          at = 0;
        }
      }
      close(fds[1]);
    });
  }
  ~endless_pipe() {
    close(fds[0]);
    writer.join();
  }
};

// A pipe holding bytes whose writing end stays open until the pipe goes.
struct open_pipe {
  int fds[2];
  explicit open_pipe(const std::string& bytes) {
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ~open_pipe() {
    close(fds[0]);
    close(fds[1]);
  }
};

std::string many_names(int n) {
  std::string block;
  for (int i = 0; i < n; i++) block += "name_" + std::to_string(i) + '\0';
  return block;
}

TEST(RcbPipe, ReadsAPipeUpToTheAnnouncedSize) {
  std::signal(SIGPIPE, SIG_IGN);
  // More input after a whole image is not seen: endless zeros, and a writer
  // that stays open after the image.
  {
    endless_pipe p(image().names(RCB_DEBUG, {"a", "bc"}).bytes());
    rcb_file* f = nullptr;
    rcb_error err;
    ASSERT_EQ(rcb_open_fd(p.fds[0], "-", &f, &err), RCB_OK) << err.message;
    EXPECT_EQ(rcb_count(f, RCB_DEBUG), 2u);
    EXPECT_EQ(rcb_enabled(f, RCB_DEBUG, "bc", 2), 1);
    rcb_close(f);
  }
  {
    open_pipe p(image().names(RCB_CHECK, {"x", "yz"}).bytes());
    rcb_file* f = nullptr;
    rcb_error err;
    ASSERT_EQ(rcb_open_fd(p.fds[0], "in", &f, &err), RCB_OK) << err.message;
    EXPECT_EQ(rcb_enabled(f, RCB_CHECK, "yz", 2), 1);
    rcb_close(f);
  }
  // Names in many reads, split across them, with endless zeros after.
  {
    const int NAMES = 300000;
    std::string block = many_names(NAMES);
    endless_pipe p(image()
                       .set(rcb_word_count(RCB_TRACE), NAMES)
                       .set(rcb_word_bytes(RCB_TRACE), static_cast<int32_t>(block.size()))
                       .append(block)
                       .names(RCB_DEBUG_KEY, {"k"})
                       .bytes());
    rcb_file* f = nullptr;
    rcb_error err;
    ASSERT_EQ(rcb_open_fd(p.fds[0], "-", &f, &err), RCB_OK) << err.message;
    int found = 0;
    for (int i = 0; i < NAMES; i++) {
      std::string name = "name_" + std::to_string(i);
      found += rcb_enabled(f, RCB_TRACE, name.data(), name.size());
    }
    EXPECT_EQ(found, NAMES);
    EXPECT_EQ(rcb_enabled(f, RCB_TRACE, "name_", 5), 0);
    EXPECT_EQ(rcb_enabled(f, RCB_DEBUG_KEY, "k", 1), 1);
    rcb_close(f);
  }
  // An input that ends early is refused by its length.
  std::string bytes = image().names(RCB_CHECK, {"x", "yz"}).bytes();
  bytes.pop_back();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  rcb_file* f = nullptr;
  rcb_error err;
  EXPECT_EQ(rcb_open_fd(fds[0], "in", &f, &err), RCB_ERROR_FORMAT);
  close(fds[0]);
  EXPECT_STREQ(err.message,
               "in: the header and the byte sizes of the name blocks add up to 137 bytes, "
               "but the file is 136 bytes long");
}

extern "C" void take_alarm(int) {}

// SIGALRM every 10 ms, its handler installed without SA_RESTART, as a caller
// that wants to break in does: a repeating timer, so that a signal that comes
// before the read waits is followed by one that finds it waiting.
struct interrupting_timer {
  struct sigaction old_action;
  interrupting_timer() {
    struct sigaction action = {};
    action.sa_handler = take_alarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGALRM, &action, &old_action);
    struct itimerval every = {{0, 10000}, {0, 10000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~interrupting_timer() {
    struct itimerval stop = {};
    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &old_action, nullptr);
  }
};

struct interrupted_case {
  const char* what;
  const char* name;  // in the test's directory when by_path
  bool by_path;
  int (*open)(const std::string& name, rcb_file** file, rcb_error* err);
  const char* fault;  // after the name
};

TEST(RcbPipe, AnInterruptedReadOrOpenComesBackAsEINTR) {
  static const std::string HEADER =
      image().set(rcb_word_count(RCB_DEBUG), 1).set(rcb_word_bytes(RCB_DEBUG), 4).bytes();
  const interrupted_case cases[] = {
      {"a pipe with half a header", "in", false,
       [](const std::string& name, rcb_file** file, rcb_error* err) {
         open_pipe p(HEADER.substr(0, 60));
         return rcb_open_fd(p.fds[0], name.c_str(), file, err);
       },
       "cannot read the file: Interrupted system call"},
      {"a pipe with a header and part of its name block", "in", false,
       [](const std::string& name, rcb_file** file, rcb_error* err) {
         open_pipe p(HEADER + "ab");
         return rcb_open_fd(p.fds[0], name.c_str(), file, err);
       },
       "cannot read the file: Interrupted system call"},
      {"a FIFO whose writer stays open", "writer.rcb", true,
       [](const std::string& path, rcb_file** file, rcb_error* err) {
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         // Opened to read and write, it neither waits nor leaves the FIFO
         // without a writer.
         int writer = open(path.c_str(), O_RDWR);
         EXPECT_GE(writer, 0);
         EXPECT_EQ(write(writer, HEADER.data(), 100), 100);
         int code = rcb_open(path.c_str(), file, err);
         close(writer);
         return code;
       },
       "cannot read the file: Interrupted system call"},
      {"a FIFO without a writer", "lonely.rcb", true,
       [](const std::string& path, rcb_file** file, rcb_error* err) {
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return rcb_open(path.c_str(), file, err);
       },
       "cannot open the file: Interrupted system call"},
  };
  for (const interrupted_case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::temp_dir dir;
    std::string name = c.by_path ? dir.file(c.name) : c.name;
    rcb_file* f = reinterpret_cast<rcb_file*>(1);
    rcb_error err;
    int code;
    {
      interrupting_timer timer;
      code = c.open(name, &f, &err);
    }
    EXPECT_EQ(code, RCB_ERROR_SYSTEM);
    EXPECT_EQ(err.code, RCB_ERROR_SYSTEM);
    EXPECT_EQ(err.system_errno, EINTR);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(err.message, name + ": " + c.fault);
  }
}

}  // namespace

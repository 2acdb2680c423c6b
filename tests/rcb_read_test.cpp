// librcb reading files: by path and from a descriptor, with every refusal as
// a file of its own, and reads bounded by what the header announces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include "rcb.h"
#include "rcb_refusals.h"
#include "rcbdump_image.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

// Opens path, expecting a refusal with code; returns the message.
std::string refusal(const std::string& path, int code) {
  rcb_file* f = reinterpret_cast<rcb_file*>(1);
  rcb_error err;
  EXPECT_EQ(rcb_open(path.c_str(), &f, &err), code);
  EXPECT_EQ(err.code, code);
  EXPECT_EQ(f, nullptr);
  return err.message;
}

TEST(RcbRead, RefusesEachFaultInAFileOfItsOwn) {
  testsupport::temp_dir dir;
  for (const refusal_case& c : refusal_cases()) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("bad.rcb");
    ASSERT_TRUE(testsupport::write_file(path, c.bytes));
    EXPECT_EQ(refusal(path, RCB_ERROR_FORMAT), path + ": " + c.message);
  }
}

TEST(RcbRead, NamesAFileItCannotOpenOrRead) {
  testsupport::temp_dir dir;
  // A directory opens but cannot be read, for root as well.
  ASSERT_EQ(mkdir(dir.file("dir.rcb").c_str(), 0700), 0);
  EXPECT_EQ(refusal(dir.file("missing.rcb"), RCB_ERROR_SYSTEM),
            dir.file("missing.rcb") + ": cannot open the file: No such file or directory");
  rcb_file* f = nullptr;
  rcb_error err;
  EXPECT_EQ(rcb_open(dir.file("dir.rcb").c_str(), &f, &err), RCB_ERROR_SYSTEM);
  EXPECT_EQ(err.system_errno, EISDIR);
  EXPECT_EQ(std::string(err.message),
            dir.file("dir.rcb") + ": cannot read the file: Is a directory");
}

// An endless device is refused after the header: its magic number is 0.
TEST(RcbRead, ReadsOnlyTheHeaderOfAnEndlessDevice) {
  EXPECT_EQ(refusal("/dev/zero", RCB_ERROR_FORMAT),
            "/dev/zero: the magic number is 0, not 823: this is no RCB file");
}

// A regular file whose size is not the announced one is refused from its
// size: here a sparse file far larger than memory.
TEST(RcbRead, RefusesARegularFileOfTheWrongSizeUnread) {
  testsupport::temp_dir dir;
  std::string path = dir.file("sparse.rcb");
  ASSERT_TRUE(testsupport::write_file(path, image().names(L_DB, {"a"}).bytes()));
  ASSERT_EQ(truncate(path.c_str(), int64_t{1} << 40), 0);
  EXPECT_EQ(refusal(path, RCB_ERROR_FORMAT),
            path +
                ": the header and the byte sizes of the name blocks add up to 134 bytes, "
                "but the file is 1099511627776 bytes long");
}

// Writes prefix, then zeros until the reader closes its end.
struct endless_pipe {
  int fds[2];
  std::thread writer;
  explicit endless_pipe(const std::string& prefix) {
    EXPECT_EQ(pipe(fds), 0);
    writer = std::thread([this, prefix] {
      std::string block = prefix;
      while (write(fds[1], block.data(), block.size()) > 0) block.assign(65536, '\0');
      close(fds[1]);
    });
  }
  ~endless_pipe() {
    close(fds[0]);
    writer.join();
  }
};

TEST(RcbRead, ReadsAPipeUpToTheAnnouncedSizeAndOneByteMore) {
  std::signal(SIGPIPE, SIG_IGN);
  {
    endless_pipe p(image().set(w_count(L_DB), 1).set(w_bytes(L_DB), 3000000).bytes());
    rcb_file* f = nullptr;
    rcb_error err;
    EXPECT_EQ(rcb_open_fd(p.fds[0], "-", &f, &err), RCB_ERROR_FORMAT);
    EXPECT_STREQ(err.message,
                 "-: the header and the byte sizes of the name blocks add up to 3000132 bytes, "
                 "but the file is longer");
  }
  // A whole file through a pipe, and one cut short.
  for (bool whole : {true, false}) {
    std::string bytes = image().names(L_CHK, {"x", "yz"}).bytes();
    if (!whole) bytes.pop_back();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    rcb_file* f = nullptr;
    rcb_error err;
    int code = rcb_open_fd(fds[0], "in", &f, &err);
    close(fds[0]);
    if (whole) {
      ASSERT_EQ(code, RCB_OK) << err.message;
      EXPECT_EQ(rcb_enabled(f, RCB_CHECK, "yz", 2), 1);
    } else {
      EXPECT_STREQ(err.message,
                   "in: the header and the byte sizes of the name blocks add up to 137 bytes, "
                   "but the file is 136 bytes long");
    }
    rcb_close(f);
  }
}

// A descriptor is read from where it stands, and its size counted from there.
TEST(RcbRead, ReadsADescriptorFromItsOffset) {
  testsupport::temp_dir dir;
  std::string path = dir.file("offset.rcb");
  ASSERT_TRUE(testsupport::write_file(path, "junk" + image().names(L_KEY, {"k"}).bytes()));
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
  rcb_file* f = nullptr;
  rcb_error err;
  ASSERT_EQ(rcb_open_fd(fd, "offset.rcb", &f, &err), RCB_OK) << err.message;
  close(fd);
  EXPECT_EQ(rcb_enabled(f, RCB_DEBUG_KEY, "k", 1), 1);
  rcb_close(f);
}

}  // namespace

// librcb reading files: by path and from a descriptor, with every refusal as
// a file of its own, and reads bounded by what the header announces and by
// the first fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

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
  ASSERT_TRUE(testsupport::write_file(path, image().names(RCB_DEBUG, {"a"}).bytes()));
  ASSERT_EQ(truncate(path.c_str(), int64_t{1} << 40), 0);
  EXPECT_EQ(refusal(path, RCB_ERROR_FORMAT),
            path +
                ": the header and the byte sizes of the name blocks add up to 134 bytes, "
                "but the file is 1099511627776 bytes long");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Opens path in a child whose address space is limited to 64 MiB (not under
// the address sanitizer, which cannot run so); returns the child's message.
std::string refusal_in_little_memory(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!SANITIZED) {
      struct rlimit limit = {64u << 20, 64u << 20};
      setrlimit(RLIMIT_AS, &limit);
    }
    rcb_file* f = nullptr;
    rcb_error err;
    int code = rcb_open(path.c_str(), &f, &err);
    std::string said = std::to_string(code) + " " + err.message;
    ssize_t written = write(fds[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string said;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return said;
}

// A sparse file of 2 GiB whose header announces a block of as many empty
// names: the second one is a repeat, refused once it has arrived, without
// reading on or making room for the names announced.
TEST(RcbRead, RefusesARepeatOnceItArrives) {
  testsupport::temp_dir dir;
  std::string path = dir.file("empty.rcb");
  const int32_t names = INT32_MAX;
  ASSERT_TRUE(testsupport::write_file(path, image()
                                                .set(rcb_word_count(RCB_PRECONDITION), names)
                                                .set(rcb_word_bytes(RCB_PRECONDITION), names)
                                                .bytes()));
  ASSERT_EQ(truncate(path.c_str(), 132 + int64_t{names}), 0);
  EXPECT_EQ(refusal_in_little_memory(path),
            std::to_string(RCB_ERROR_FORMAT) + " " + path +
                ": name 2 of the precondition list repeats an earlier name of that list");
}

// A descriptor is read from where it stands, and its size counted from there.
TEST(RcbRead, ReadsADescriptorFromItsOffset) {
  testsupport::temp_dir dir;
  std::string path = dir.file("offset.rcb");
  ASSERT_TRUE(testsupport::write_file(path, "junk" + image().names(RCB_DEBUG_KEY, {"k"}).bytes()));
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

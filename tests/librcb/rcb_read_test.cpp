// librcb reading files: by path and from a descriptor, with every refusal as
// a file of its own, and reads bounded by what the header announces and by
// the first fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "address_limit.h"
#include "handmade_rcb.h"
#include "rcb.h"
#include "rcb_refusals.h"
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

// Opens an RCB file in a child whose address space is limited to 64 MiB (not
// under the address sanitizer, which cannot run so), by path or, when path is
// empty, from a pipe into which the parent writes bytes and then zeros up to
// total bytes, or until the child stops reading; returns the child's code and
// message. The child must end by itself: not killed, not out of memory.
std::string refusal_in_little_memory(const std::string& path, const std::string& bytes = "",
                                     int64_t total = 0) {
  int said_fds[2], input[2] = {-1, -1};
  if (pipe(said_fds) != 0 || (path.empty() && pipe(input) != 0)) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(said_fds[0]);
    if (path.empty()) close(input[1]);
    if (!testsupport::ADDRESS_SANITIZED) {
      testsupport::limit_address_space(64u << 20);
    }
    rcb_file* f = nullptr;
    rcb_error err;
    int code =
        path.empty() ? rcb_open_fd(input[0], "-", &f, &err) : rcb_open(path.c_str(), &f, &err);
    std::string said = std::to_string(code) + " " + err.message;
    ssize_t written = write(said_fds[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(said_fds[1]);
  if (path.empty()) {
    close(input[0]);
    std::signal(SIGPIPE, SIG_IGN);
    std::string chunk = bytes;
    for (int64_t sent = 0; sent < total;) {
      if (chunk.empty())
        chunk.assign(static_cast<size_t>(std::min<int64_t>(total - sent, 65536)), '\0');
      ssize_t n = write(input[1], chunk.data(), chunk.size());
      if (n <= 0) break;
      sent += n;
      chunk.erase(0, static_cast<size_t>(n));
    }
    close(input[1]);
  }
  std::string said;
  char buffer[4096];
  ssize_t n;
  while ((n = read(said_fds[0], buffer, sizeof buffer)) > 0)
    said.append(buffer, static_cast<size_t>(n));
  close(said_fds[0]);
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

// A block of 2 GiB whose first bytes hold a fault, then zeros: each is
// refused once the fault has arrived, from a sparse file and from a pipe,
// without reading the rest of the block or making room for it. A name past
// the count, and a name of more than 63 bytes whose end has not arrived, are
// faults already.
TEST(RcbRead, RefusesAFaultInABigBlockOnceItArrives) {
  const std::string run(2u << 20, 'n');  // more than the first read of a block
  struct big_block_case {
    const char* what;
    int32_t count;
    std::string first_bytes;
    const char* message;
  };
  const big_block_case cases[] = {
      {"a name past the count", 1, "",
       "the debug name block holds more than 1 NUL-ended names, but its count is 1"},
      {"a name past the count, after one", 1, std::string("a\0", 2),
       "the debug name block holds more than 1 NUL-ended names, but its count is 1"},
      {"a name past the count and no NUL byte", 1, std::string("a\0", 2) + run,
       "name 2 of the debug list is more than 63 bytes long; RCL names have at most 63"},
      {"a long name within the count", 3, std::string("x\0", 2) + run,
       "name 2 of the debug list is more than 63 bytes long; RCL names have at most 63"},
      {"a long name with a double quote", 3, std::string("x\0say\"", 6) + run,
       "name 2 of the debug list holds a double quote, which RCL cannot express"},
  };
  testsupport::temp_dir dir;
  for (const big_block_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = image()
                            .set(rcb_word_count(RCB_DEBUG), c.count)
                            .set(rcb_word_bytes(RCB_DEBUG), INT32_MAX)
                            .bytes() +
                        c.first_bytes;
    int64_t total = 132 + int64_t{INT32_MAX};
    std::string path = dir.file("big.rcb");
    ASSERT_TRUE(testsupport::write_file(path, bytes));
    ASSERT_EQ(truncate(path.c_str(), total), 0);
    std::string code = std::to_string(RCB_ERROR_FORMAT) + " ";
    EXPECT_EQ(refusal_in_little_memory(path), code + path + ": " + c.message);
    EXPECT_EQ(refusal_in_little_memory("", bytes, total), code + "-: " + c.message);
  }
}

// The first read of a block (1 MiB of the image) ends where the last name
// that it holds has its 63 bytes but not its NUL byte: a name that may yet
// end well is waited for, by path and from a pipe.
TEST(RcbRead, WaitsForTheNulOfALongestNameCutByARead) {
  // Name 0 of 60 bytes, then names of 63: the NUL of name 16381 is the first
  // byte past 1 MiB, 132 + 61 + 64 * 16380 + 63 bytes in.
  std::string block = std::string(60, 'a') + '\0';
  const int32_t names = 20000;
  char name[RCB_MAX_NAME + 1];
  for (int32_t i = 1; i < names; i++) {
    snprintf(name, sizeof name, "%063d", static_cast<int>(i));
    block.append(name, RCB_MAX_NAME + 1);
  }
  ASSERT_EQ(block[(1u << 20) - 132], '\0');
  ASSERT_NE(block[(1u << 20) - 133], '\0');
  std::string bytes = image()
                          .set(rcb_word_count(RCB_TRACE), names)
                          .set(rcb_word_bytes(RCB_TRACE), static_cast<int32_t>(block.size()))
                          .append(block)
                          .bytes();
  testsupport::temp_dir dir;
  std::string path = dir.file("longest.rcb");
  ASSERT_TRUE(testsupport::write_file(path, bytes));
  EXPECT_EQ(refusal_in_little_memory(path), "0 ");
  EXPECT_EQ(refusal_in_little_memory("", bytes, static_cast<int64_t>(bytes.size())), "0 ");
}

// A regular file of 1 MiB is read whole in one read, one byte more in parts:
// either way every name arrives, at the block's end too.
TEST(RcbRead, OpensAFileEitherSideOfTheWholeReadsBound) {
  testsupport::temp_dir dir;
  for (size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1}) {
    SCOPED_TRACE(size);
    std::string block;
    size_t count = 0;
    for (; size - RCB_HEADER_BYTES - block.size() >= 22; count++) {
      char name[16];
      std::snprintf(name, sizeof name, "n%09zu", count);
      block += std::string(name) + '\0';
    }
    std::string last = "z" + std::string(size - RCB_HEADER_BYTES - block.size() - 2, 'x');
    block += last + '\0';
    count++;
    image img;
    img.set(rcb_word_count(RCB_DEBUG), static_cast<int32_t>(count))
        .set(rcb_word_bytes(RCB_DEBUG), static_cast<int32_t>(block.size()))
        .append(block);
    std::string path = dir.file("bound.rcb");
    ASSERT_TRUE(testsupport::write_file(path, img.bytes()));
    ASSERT_EQ(img.bytes().size(), size);
    rcb_file* f = nullptr;
    rcb_error err;
    ASSERT_EQ(rcb_open(path.c_str(), &f, &err), RCB_OK) << err.message;
    EXPECT_EQ(rcb_count(f, RCB_DEBUG), count);
    EXPECT_EQ(rcb_enabled(f, RCB_DEBUG, "n000000000", 10), 1);
    EXPECT_EQ(rcb_enabled(f, RCB_DEBUG, last.data(), last.size()), 1);
    EXPECT_EQ(rcb_enabled(f, RCB_DEBUG, "n", 1), 0);
    rcb_close(f);
  }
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

#include "rcl/text_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "run_program.h"

namespace {

// Every byte in hand from src to the end of the input, read window by window.
std::string read_all(rcl::text_source& src, const unsigned char* p) {
  std::string seen;
  for (;;) {
    seen.append(reinterpret_cast<const char*>(p), static_cast<size_t>(src.limit - p));
    p = src.limit;
    if (src.at_end) return seen;
    rcl::refill(src, p);
  }
}

// The size a regular file had when it was opened is no promise of its end,
// nor is a short read: what was appended while it was read is read too.
TEST(TextSource, ARegularFileThatGrowsDuringTheReadIsReadWhole) {
  testsupport::temp_dir dir;
  const std::string path = dir.file("t.rcl");
  const std::string first(300, 'a'), later(100, 'b');
  ASSERT_TRUE(testsupport::write_file(path, first));
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  rcl::text_source src;
  const unsigned char* p = rcl::open_file(src, fd, 256);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(src.at_end);
  int out = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(out, 0);
  ASSERT_EQ(write(out, later.data(), later.size()), static_cast<ssize_t>(later.size()));
  close(out);
  EXPECT_EQ(read_all(src, p), first + later);
  EXPECT_FALSE(src.failed);
  close(fd);
}

}  // namespace

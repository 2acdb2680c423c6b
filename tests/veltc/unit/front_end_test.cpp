// The prompts' answers: an answer too long for memory is a result, not an
// exception that ends the program before its message.
#include "veltc/front_end.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "address_limit.h"

namespace {

// A stream of 'a's without end and without a line end.
ssize_t endless_line(void*, char* buf, size_t size) {
  std::memset(buf, 'a', size);
  return static_cast<ssize_t>(size);
}

struct answer_case {
  std::string input;
  veltc::answer_result result;
  const char* answer;
};

}  // namespace

TEST(ReadString, TakesOneLineUpToItsNulAndLineEnd) {
  const answer_case cases[] = {
      {"app\n", veltc::ANSWER_READ, "app"},
      {"app\r\nmore\n", veltc::ANSWER_READ, "app"},
      {std::string("ap\0p\n", 5), veltc::ANSWER_READ, "ap"},
      {"\n", veltc::ANSWER_NONE, ""},
      {"app", veltc::ANSWER_NONE, ""},
      {"", veltc::ANSWER_NONE, ""},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string bytes = c.input;
    FILE* in = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "r");
    FILE* out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    veltc::console con{in, out};
    std::string answer;
    EXPECT_EQ(veltc::read_string(answer, con), c.result);
    if (c.result == veltc::ANSWER_READ) {
      EXPECT_EQ(answer, c.answer);
    }
    std::fclose(in);
    std::fclose(out);
  }
}

// In a child whose address space has 32 MiB of room, an endless answer runs
// out of memory: read_string says so, and does not throw.
TEST(ReadString, AnAnswerTooLongForMemoryIsAResult) {
  if (testsupport::ADDRESS_SANITIZED)
    GTEST_SKIP() << "the address sanitizer cannot run under RLIMIT_AS";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* in =
        fopencookie(nullptr, "r", cookie_io_functions_t{endless_line, nullptr, nullptr, nullptr});
    FILE* out = std::fopen("/dev/null", "w");
    if (!in || !out) _exit(3);
    testsupport::limit_address_space(testsupport::mapped_bytes() + (32u << 20));
    veltc::console con{in, out};
    std::string answer;
    try {
      _exit(veltc::read_string(answer, con) == veltc::ANSWER_NO_MEMORY ? 0 : 1);
    } catch (...) {
      _exit(2);  // thrown: the fault this test is for
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

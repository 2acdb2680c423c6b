#include "rcl/compile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "captured_output.h"
#include "rcl/rcb_writer.h"
#include "render_settings.h"
#include "run_program.h"
#include "veltc/run.h"

namespace {

struct outcome {
  int result;
  std::string settings;
  std::string messages;
  std::vector<uint8_t> image;
};

outcome from_input(const rcl::compile_input& input) {
  testsupport::captured_output out;
  rcl::settings s;
  int result = veltc::compile(input, s, out.file());
  return {result, testsupport::render_settings(s), out.text(), rcl::rcb_image(s)};
}

outcome from_text(const std::string& text) { return from_input(rcl::text_input(text)); }

outcome from_file(const std::string& path, size_t piece) {
  testsupport::captured_output out;
  rcl::settings s;
  int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  int result = veltc::compile(rcl::file_input(fd, piece), s, out.file());
  close(fd);
  return {result, testsupport::render_settings(s), out.text(), rcl::rcb_image(s)};
}

// A file read in pieces, however small, compiles exactly as the text in memory:
// tokens and blank runs that straddle two reads, a NUL byte, every error.
TEST(CompileFile, PiecesDoNotChangeTheResult) {
  std::string long_blanks(300, ' ');
  std::string names;
  for (int i = 0; i < 300; i++) names += " name_" + std::to_string(i) + (i % 7 ? "" : "\n");
  const std::string texts[] = {
      "",
      "precondition : all postcondition : a b\ncheck : \"X y\"",
      "debug :" + names + "\nthreshold : 77" + long_blanks + "\n\n collect : off",
      long_blanks + "trace : \"" + std::string(63, 'q') + "\" " + std::string(63, 'r'),
      "debug : a" + long_blanks + std::string("\0debug : b", 10),
      "debug :" + names + " \"" + std::string(80, 'x') + "\"",
      "debug :" + names + " " + std::string(80, 'x'),
      "threshold : " + long_blanks + "12345678901234567",
      "debug :" + names + "\n\"never closed\n" + long_blanks,
      "cache_size\n\n" + long_blanks + "4294967296",
      "debug : a ! b",
      // The names of a list behind its first, read in one loop from a file:
      // every way that loop can end, and the names it must not take.
      "debug : a b c check : d e\ntrace:f",
      "debug : Ab_1 CD9 e_ \"B c\" d e CHECK : c Debug",
      "debug : a " + std::string(63, 'Q') + " b " + std::string(64, 'r') + " c",
      "debug : a b 12 c",
      "debug : a b: c",
      "debug : a,b;c\xe9\xff" + std::string("d\te\r\nf"),
      "debug : a b!c d",
      "debug : a b" + std::string("\0c d", 4),
      "debug : a b\"c d\" e \"never closed",
      "postcondition :" + names + names + " precondition : none postcondition : x" + names,
      "precondition : all postcondition :" + names + "\ncheck :" + names + " check : all",
  };
  testsupport::temp_dir dir;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    ASSERT_TRUE(testsupport::write_file(dir.file("t.rcl"), text));
    outcome expected = from_text(text);
    {
      // A text that keeps the room behind it is scanned 16 bytes at a time,
      // as a file's window is: the same result.
      SCOPED_TRACE("spare");
      std::string spared = text;
      rcl::keep_spare(spared);
      ASSERT_TRUE(rcl::has_spare(spared));
      ASSERT_TRUE(rcl::text_input(spared, true).spare);
      outcome got = from_input(rcl::text_input(spared, true));
      EXPECT_EQ(got.result, expected.result);
      EXPECT_EQ(got.settings, expected.settings);
      EXPECT_EQ(got.messages, expected.messages);
      EXPECT_EQ(got.image, expected.image);
    }
    for (size_t piece : {1, 2, 7, 127, 128, 129, 4096}) {
      SCOPED_TRACE(piece);
      outcome got = from_file(dir.file("t.rcl"), piece);
      EXPECT_EQ(got.result, expected.result);
      EXPECT_EQ(got.settings, expected.settings);
      EXPECT_EQ(got.messages, expected.messages);
      EXPECT_EQ(got.image, expected.image);
    }
  }
}

// The compile step tells the lists how long the text is and how far it has
// been read, from a file as from a text in memory: a list of a large text then
// grows at once to what the part read so far projects, where without that it
// would double its way there (setting free about twice its last table's
// slots). Once the text is read, the lists ask about it no more. A file's
// names, read in one loop, grow the list as the text in memory does.
TEST(CompileFile, ListsGrowByThePartOfTheTextRead) {
  std::string text = "debug :";
  for (int i = 0; text.size() < (size_t{5} << 20); i++) text += " n" + std::to_string(i);
  testsupport::temp_dir dir;
  ASSERT_TRUE(testsupport::write_file(dir.file("t.rcl"), text));
  size_t slots_in_memory = 0;
  for (bool from_file : {false, true}) {
    SCOPED_TRACE(from_file);
    testsupport::captured_output out;
    rcl::settings s;
    rcl::name_list& list = s.lists[RCB_DEBUG];
    rcl::index_seam seam;
    list.index.seam = &seam;
    rcl::compile_result result;
    if (from_file) {
      int fd = open(dir.file("t.rcl").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      result = veltc::compile(rcl::file_input(fd, 1 << 16), s, out.file());
      close(fd);
    } else {
      result = veltc::compile(rcl::text_input(text), s, out.file());
    }
    ASSERT_EQ(result, rcl::COMPILED);
    ASSERT_GT(list.count, 500000);
    EXPECT_LT(seam.slots_zeroed, rcl::index_slots(list.index) * 5 / 4);
    if (from_file)
      EXPECT_EQ(rcl::index_slots(list.index), slots_in_memory);
    else
      slots_in_memory = rcl::index_slots(list.index);
    EXPECT_EQ(list.index.text.read, nullptr);
    EXPECT_EQ(list.index.text.reader, nullptr);
  }
}

TEST(CompileFile, AFailedReadIsReturned) {
  testsupport::temp_dir dir;
  testsupport::captured_output out;
  rcl::settings s;
  int fd = open(dir.path().c_str(), O_RDONLY);  // reading a directory fails
  ASSERT_GE(fd, 0);
  EXPECT_EQ(veltc::compile(rcl::file_input(fd, 4096), s, out.file()), rcl::READ_FAILED);
  close(fd);
  EXPECT_EQ(out.text(), "");
}

// A descriptor whose reads give text and then fail, as a disk that fails in
// the middle of a file: the test's own memory read through /proc/self/mem,
// the text ending where a page that is not mapped begins.
class failing_file {
 public:
  explicit failing_file(const std::string& text) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* two = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (two == MAP_FAILED || text.size() > page) return;
    pages_ = static_cast<char*>(two);
    page_ = page;
    munmap(pages_ + page, page);
    char* at = pages_ + page - text.size();
    std::memcpy(at, text.data(), text.size());
    fd = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && lseek(fd, static_cast<off_t>(reinterpret_cast<uintptr_t>(at)), SEEK_SET) < 0) {
      close(fd);
      fd = -1;
    }
  }
  ~failing_file() {
    if (fd >= 0) close(fd);
    if (pages_) munmap(pages_, page_);
  }
  int fd = -1;

 private:
  char* pages_ = nullptr;
  size_t page_ = 0;
};

// A read that fails in the middle of the file is not an end of the text: the
// statements read whole before it keep their messages, the one it cut off
// (and the end of input it made) gets none, in each way veltc prints them;
// the run then says it cannot read the file.
TEST(CompileFile, AReadFailureIsNoEndOfTheText) {
  struct failure_case {
    std::string text;  // the bytes before the failure
    rcl::error_mode mode;
    bool gnu;
    std::string messages;
  };
  std::string names = "debug :";
  for (int i = 0; i < 40; i++) names += " name_" + std::to_string(i);
  const failure_case cases[] = {
      {"debug : a\nthreshold", rcl::STOP_AT_FIRST_ERROR, false, ""},
      {names + "\nthreshold : x\ncollect : on\ntrace : \"a b", rcl::REPORT_EVERY_ERROR, false,
       "Error in line 2 : Number expected after \"threshold\".\n"},
      {"debug : a\nthreshold : 1", rcl::STOP_AT_FIRST_ERROR, false, ""},
      {"debug : a\ncollect : 1\ntrace", rcl::STOP_AT_FIRST_ERROR, false,
       "Error in line 2 : \"on\" or \"off\" expected after \"collect\".\n"},
      {"threshold : x\ndebug : a $ b\ntrace : \"open", rcl::REPORT_EVERY_ERROR, false,
       "Error in line 1 : Number expected after \"threshold\".\n"
       "Lexical error in line 2 : Unrecognized symbol.\n"},
      {"collect : maybe\ndebug ", rcl::REPORT_EVERY_ERROR, false,
       "Error in line 1 : \"on\" or \"off\" expected after \"collect\".\n"},
      {"threshold : x\ndebug : a $ b\ntrace : \"open", rcl::REPORT_EVERY_ERROR, true,
       "app.rcl:1:13: error: Number expected after \"threshold\".\n"
       "app.rcl:2:11: error: Unrecognized symbol.\n"},
      {"debug : a\nthreshold", rcl::STOP_AT_FIRST_ERROR, true, ""},
  };
  for (const failure_case& c : cases) {
    for (size_t piece : {1, 7, 128, 1 << 16}) {
      SCOPED_TRACE(c.text + " in reads of " + std::to_string(piece));
      failing_file file(c.text);
      if (file.fd < 0) GTEST_SKIP() << "no /proc/self/mem";
      testsupport::captured_output out, err;
      const veltc::gnu_sink gnu{err.file(), "app.rcl"};
      rcl::settings s;
      int read_error = 0;
      EXPECT_EQ(veltc::compile(rcl::file_input(file.fd, piece), s, out.file(),
                               c.gnu ? &gnu : nullptr, {c.mode, nullptr, &read_error}),
                rcl::READ_FAILED);
      EXPECT_EQ(read_error, EIO);
      EXPECT_EQ(out.text(), c.gnu ? "" : c.messages);
      EXPECT_EQ(err.text(), c.gnu ? c.messages : "");
    }
  }
}

}  // namespace

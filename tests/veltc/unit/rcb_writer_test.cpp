/*
 * Compiles small RCL texts into settings and checks the binary image made from them in two forms:
 * one run of bytes from rcb_image, and the separate pieces gather_rcb fills in. Each compile must
 * return 0 before its settings are turned into output, and each uses fresh settings, so nothing
 * carries over between cases.
 */
#include "rcl/rcb_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_output.h"
#include "le_words.h"
#include "run_program.h"
#include "veltc/run.h"

namespace {

using testsupport::le_words;

struct image_case {
  std::string rcl;
  std::string rcb;
};

TEST(RcbWriter, ImagesOfRclFiles) {
  const std::string full_default =
      "precondition   : all\npostcondition  : all\ninvariant      : all\nloop_invariant : all\n"
      "loop_variant   : all\ndebug          : all\ncheck          : all\ndebug_key      : all\n"
      "trace          : none\ncollect        : on\n";
  // Each image starts with 33 words: 823, then three per list (all flag, number of names, bytes in
  // its block), then threshold, handles, cache, collect and sys_val_chk. A number not set is -1,
  // and collect is 1 unless turned off. For "debug : alpha beta" the debug words are 0, 2, 11,
  // since each name ends in a zero byte: 6 + 5.
  const image_case cases[] = {
      {"", le_words({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                     0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0})},
      {full_default, le_words({823, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0,  0,  1,  0, 0, 1,
                               0,   0, 1, 0, 0, 0, 0, 0, 1, 0, 0, -1, -1, -1, 1, 0})},
      {"precondition : all postcondition : none",
       le_words({823, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0})},
      {"debug : alpha beta", le_words({823, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                                       2,   11, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0}) +
                                 std::string("alpha\0beta\0", 11)},
      // Blocks follow the list order, whatever the order of the statements.
      {"debug_key : k debug : d precondition : p",
       le_words({823, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                 1,   2, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -1, -1, 1, 0}) +
           std::string("p\0d\0k\0", 6)},
      // handles is written before cache.
      {"threshold : 1 cache_size : 3 max_handles : 2 collect : off sys_val_chk : on",
       le_words({823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 1})},
  };
  for (const image_case& c : cases) {
    SCOPED_TRACE(c.rcl);
    testsupport::captured_output out;
    rcl::settings s;
    ASSERT_EQ(veltc::compile(rcl::text_input(c.rcl), s, out.file()), 0);
    // Compared as a string built from both ends of the vector, so the zero bytes inside the image
    // count too.
    std::vector<uint8_t> bytes = rcl::rcb_image(s);
    std::string image(bytes.begin(), bytes.end());
    EXPECT_EQ(image, c.rcb) << testsupport::hex_dump(image);
  }
}

// What the file gets is what the image holds: the header, then each list's
// block that is not empty, in list order.
TEST(RcbWriter, PiecesAreTheHeaderThenEachBlockInUse) {
  testsupport::captured_output out;
  rcl::settings s;
  // The trace statement comes first here, yet its block must come last.
  ASSERT_EQ(veltc::compile(rcl::text_input("trace : c precondition : a debug : bb"), s, out.file()),
            0);
  rcl::rcb_pieces pieces;
  rcl::gather_rcb(s, pieces);
  std::vector<std::string> texts;
  // The length has to be passed, because a block holds zero bytes that would otherwise end the
  // string early.
  for (int i = 0; i < pieces.count; i++)
    texts.emplace_back(static_cast<const char*>(pieces.piece[i].iov_base), pieces.piece[i].iov_len);
  ASSERT_EQ(texts.size(), 4u);
  // 33 words of four bytes.
  EXPECT_EQ(texts[0].size(), 132u);
  EXPECT_EQ(texts[1], std::string("a\0", 2));
  EXPECT_EQ(texts[2], std::string("bb\0", 3));
  EXPECT_EQ(texts[3], std::string("c\0", 2));
}

}  // namespace

// librcb built so that every name has one hash value: every lookup and every
// duplicate check goes through the comparison after a hash match.
#include <gtest/gtest.h>

#include <string>

#include "handmade_rcb.h"
#include "rcb.h"

namespace {

using namespace rcbtest;

std::string block_of(int n, const std::string& extra = "") {
  std::string block;
  for (int i = 0; i < n; i++) block += "n" + std::to_string(10000 + i) + '\0';
  return block + extra;
}

TEST(RcbOneHash, ComparesNamesAfterAHashMatch) {
  constexpr int NAMES = 3000;
  std::string block = block_of(NAMES);
  std::string bytes = image()
                          .set(rcb_word_count(RCB_TRACE), NAMES)
                          .set(rcb_word_bytes(RCB_TRACE), static_cast<int32_t>(block.size()))
                          .append(block)
                          .bytes();
  rcb_file* f = nullptr;
  rcb_error err;
  ASSERT_EQ(rcb_load(bytes.data(), bytes.size(), "one.rcb", &f, &err), RCB_OK) << err.message;
  int found = 0, missed = 0;
  for (int i = 0; i < NAMES; i++) {
    std::string hit = "n" + std::to_string(10000 + i);
    std::string miss = "m" + std::to_string(10000 + i);
    found += rcb_enabled(f, RCB_TRACE, hit.data(), hit.size());
    missed += !rcb_enabled(f, RCB_TRACE, miss.data(), miss.size());
  }
  EXPECT_EQ(found, NAMES);
  EXPECT_EQ(missed, NAMES);
  rcb_close(f);

  // The same names with the first one again at the end.
  block = block_of(NAMES, "n10000" + std::string(1, '\0'));
  bytes = image()
              .set(rcb_word_count(RCB_TRACE), NAMES + 1)
              .set(rcb_word_bytes(RCB_TRACE), static_cast<int32_t>(block.size()))
              .append(block)
              .bytes();
  EXPECT_EQ(rcb_load(bytes.data(), bytes.size(), "one.rcb", &f, &err), RCB_ERROR_FORMAT);
  EXPECT_STREQ(err.message,
               "one.rcb: name 3001 of the trace list repeats an earlier name of that list");
}

}  // namespace

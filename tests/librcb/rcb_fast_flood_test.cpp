// librcb built with the fast hash of its index replaced by one that the test's
// names are aimed at (RCB_TEST_FAST_HASH): a file of names chosen to collide
// under the fast hash makes the list fall back to the keyed hash within a few
// long runs, and answers every query as a plain file does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "handmade_rcb.h"
#include "name_hash.h"
#include "rcb.h"

namespace {

// The fast hash of this test run: the library's own, or one aimed at.
uint64_t (*fast_hash_now)(const void* data, size_t n) = nullptr;

uint64_t library_hash(const void* data, size_t n) {
  static const name_fast_seed seed = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 7};
  return name_fast_hash(&seed, data, n);
}

// The name's number (the test's names are "n" and a number).
uint64_t number_of(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  uint64_t i = 0;
  for (size_t k = 1; k < n; k++) i = i * 10 + static_cast<uint64_t>(p[k] - '0');
  return i;
}

uint64_t one_hash(const void*, size_t) { return 0x5eed5eed5eed5eedull; }

// Distinct hashes, all on one slot of any table up to 2^24 slots.
uint64_t one_slot(const void* data, size_t n) { return number_of(data, n) << 32 | 0x5eed; }

// Groups of 64 names equal in every hash bit, each group on a slot of its
// own: no run is long, but most probes meet the name's tag and not the name.
uint64_t groups_alike(const void* data, size_t n) {
  return (number_of(data, n) / 64 + 1) * 0x9e3779b97f4a7c15ull;
}

}  // namespace

extern "C" {
uint64_t rcb_test_fast_hash(const void* data, size_t n) { return fast_hash_now(data, n); }
extern unsigned long long rcb_test_probes;
int rcb_test_keyed(const rcb_file* file, enum rcb_list list);
}

namespace {

using namespace rcbtest;

constexpr int NAMES = 3000;

std::string name_of(int i) { return "n" + std::to_string(10000 + i); }

std::string image_of(int n, const std::string& extra = "", int extra_names = 0) {
  std::string block;
  for (int i = 0; i < n; i++) block += name_of(i) + '\0';
  block += extra;
  return image()
      .set(rcb_word_count(RCB_TRACE), n + extra_names)
      .set(rcb_word_bytes(RCB_TRACE), static_cast<int32_t>(block.size()))
      .append(block)
      .bytes();
}

TEST(RcbFastFlood, NamesCollidingUnderTheFastHashFallBackToTheKeyedOne) {
  const std::string bytes = image_of(NAMES);
  auto open_with = [&bytes](uint64_t (*hash)(const void*, size_t), rcb_file** f) {
    fast_hash_now = hash;
    rcb_test_probes = 0;
    rcb_error err;
    EXPECT_EQ(rcb_load(bytes.data(), bytes.size(), "flood.rcb", f, &err), RCB_OK) << err.message;
    return rcb_test_probes;
  };
  rcb_file* plain = nullptr;
  uint64_t plain_probes = open_with(library_hash, &plain);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(rcb_test_keyed(plain, RCB_TRACE));

  struct flood_case {
    const char* what;
    uint64_t (*hash)(const void*, size_t);
  };
  const flood_case cases[] = {
      {"one hash", one_hash}, {"one slot", one_slot}, {"groups alike", groups_alike}};
  for (const flood_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcb_file* flooded = nullptr;
    uint64_t flood_probes = open_with(c.hash, &flooded);
    ASSERT_NE(flooded, nullptr);
    EXPECT_TRUE(rcb_test_keyed(flooded, RCB_TRACE));
    // A few runs up to the bound (128 slots) more than the plain file, not a
    // probe of every name before it for each name (4.5M).
    EXPECT_LE(flood_probes, 2 * plain_probes + 128 * 128) << plain_probes;
    // The same answers either way, in the same order.
    ASSERT_EQ(rcb_count(flooded, RCB_TRACE), rcb_count(plain, RCB_TRACE));
    for (int i = 0; i < NAMES; i++) {
      std::string hit = name_of(i), miss = "m" + hit.substr(1);
      size_t length = 0;
      ASSERT_EQ(std::string(rcb_name(flooded, RCB_TRACE, static_cast<size_t>(i), &length)), hit);
      ASSERT_EQ(length, hit.size());
      ASSERT_TRUE(rcb_enabled(flooded, RCB_TRACE, hit.data(), hit.size())) << hit;
      ASSERT_FALSE(rcb_enabled(flooded, RCB_TRACE, miss.data(), miss.size())) << miss;
      ASSERT_FALSE(rcb_enabled(flooded, RCB_TRACE, hit.data(), hit.size() - 1)) << hit;
    }
    rcb_close(flooded);

    // A repeat after the fall back is found as in a plain file.
    const std::string repeated = image_of(NAMES, name_of(5) + std::string(1, '\0'), 1);
    rcb_error err;
    rcb_file* f = nullptr;
    EXPECT_EQ(rcb_load(repeated.data(), repeated.size(), "flood.rcb", &f, &err), RCB_ERROR_FORMAT);
    EXPECT_STREQ(err.message,
                 "flood.rcb: name 3001 of the trace list repeats an earlier name of that list");
  }
  rcb_close(plain);
}

// Typical names, many of them, keep the fast hash in a file read in parts.
TEST(RcbFastFlood, TypicalNamesKeepTheFastHash) {
  fast_hash_now = library_hash;
  std::string block;
  const int n = 300000;
  for (int i = 0; i < n; i++)
    block += std::string(1, static_cast<char>('a' + i % 26)) +
             static_cast<char>('a' + i / 26 % 26) + "_" + std::to_string(i) + '\0';
  std::string bytes = image()
                          .set(rcb_word_count(RCB_DEBUG), n)
                          .set(rcb_word_bytes(RCB_DEBUG), static_cast<int32_t>(block.size()))
                          .append(block)
                          .bytes();
  rcb_file* f = nullptr;
  rcb_error err;
  ASSERT_EQ(rcb_load(bytes.data(), bytes.size(), "typical.rcb", &f, &err), RCB_OK) << err.message;
  EXPECT_FALSE(rcb_test_keyed(f, RCB_DEBUG));
  EXPECT_EQ(rcb_count(f, RCB_DEBUG), static_cast<size_t>(n));
  rcb_close(f);
}

}  // namespace

#include "rcl/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "crafted_names.h"
#include "name_hash.h"
#include "rcl/settings.h"

namespace {

std::vector<std::string> strings_of(const rcl::name_list& list) {
  std::vector<std::string> names;
  for (std::string_view name : rcl::names_of(list)) names.emplace_back(name);
  EXPECT_EQ(static_cast<int32_t>(names.size()), list.count);
  return names;
}

TEST(NameList, KeepsFirstEntriesInOrderAndDropsRepeats) {
  rcl::name_list list;
  for (const char* name : {"b", "a", "b", "B", "", "a", ""}) rcl::add(list, name);
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"b", "a", "B", ""}));
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(rcl::compute(list), 2 + 2 + 2 + 1);
  EXPECT_EQ(rcl::block(list), std::string_view("b\0a\0B\0\0", 7));
}

TEST(NameList, AllFlagTakesNoNames) {
  rcl::name_list list;
  list.all = 1;
  rcl::add(list, "x");
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(rcl::compute(list), 0);
}

TEST(NameList, ClearedListTakesItsOldNamesAgain) {
  rcl::name_list list;
  rcl::add(list, "x");
  rcl::add(list, "y");
  rcl::clear_names(list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(rcl::compute(list), 0);
  EXPECT_TRUE(rcl::names_of(list).empty());
  rcl::add(list, "y");
  rcl::add(list, "x");
  rcl::add(list, "y");
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"y", "x"}));
}

// Emptying a list costs nothing however large it was, so that a file of many
// "none" statements after a long list is still read in linear time: the index
// sets free only the slots of the small lists that follow.
TEST(NameList, EmptyingABigListStaysCheap) {
  rcl::index_seam seam;
  rcl::name_list list;
  list.index.seam = &seam;
  for (int i = 0; i < 100000; i++) rcl::add(list, "name_" + std::to_string(i));
  ASSERT_GE(seam.slots_zeroed, uint64_t{100000});
  seam.slots_zeroed = 0;
  for (int round = 0; round < 1000; round++) {
    rcl::clear_names(list);
    rcl::add(list, "again");
    rcl::add(list, "name_7");
  }
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"again", "name_7"}));
  EXPECT_LE(seam.slots_zeroed, uint64_t{1000} * 16);
}

// A large text gives a list a large first index, but only its first: a text
// of many statements that empty the list again does not make a large index
// for each of them.
TEST(NameList, OnlyTheFirstIndexOfALargeTextIsLarge) {
  rcl::settings s;
  rcl::expect_text(s, rcl::text_progress{uint64_t{64} << 20});
  rcl::name_list& list = s.lists[RCB_DEBUG];
  const uint64_t first = list.index.first_slots;
  ASSERT_GE(first, uint64_t{1} << 16);
  rcl::index_seam seam;
  list.index.seam = &seam;
  for (int round = 0; round < 1000; round++) {
    rcl::add(list, "name_" + std::to_string(round));
    rcl::clear_names(list);
  }
  rcl::add(list, "last");
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"last"}));
  EXPECT_LE(seam.slots_zeroed, first + uint64_t{1000} * 16);
}

// Many names, so that the index grows several times, through tables of
// several huge pages that are given back while they are read; every repeat is
// found.
TEST(NameList, FindsRepeatsAmongManyNames) {
  rcl::name_list list;
  const int n = 400000;
  for (int round = 0; round < 2; round++) {
    for (int i = 0; i < n; i++) rcl::add(list, "name_" + std::to_string(int64_t{i} * 7919 % n));
  }
  ASSERT_EQ(list.count, n);
  std::vector<std::string> names = strings_of(list);
  for (int i = 0; i < n; i++) ASSERT_EQ(names[i], "name_" + std::to_string(int64_t{i} * 7919 % n));
}

// A list of a text of unknown length starts with narrow slots, which can say
// where a name lies only within the first 16 MiB of its block: it widens its
// index before a name would lie further on, and finds every repeat on both
// sides of that point, in order.
TEST(NameList, WidensItsIndexBeforeItsNamesOutgrowANarrowSlot) {
  rcl::name_list list;
  const int n = 300000;
  auto name = [](int i) { return "name_" + std::to_string(i) + std::string(50, 'x'); };
  for (int round = 0; round < 2; round++) {
    for (int i = 0; i < n; i++) ASSERT_TRUE(rcl::add(list, name(i)));
  }
  ASSERT_EQ(list.count, n);
  ASSERT_GT(rcl::compute(list), 1 << 24);
  EXPECT_TRUE(list.index.wide);
  std::vector<std::string> names = strings_of(list);
  for (int i = 0; i < n; i++) ASSERT_EQ(names[i], name(i));
}

uint64_t bytes_read(const void* read) { return *static_cast<const uint64_t*>(read); }

// The lists of a text of known length grow by as much as the part read so far
// suggests, early in the text (at most eightfold) and late (all the way): a
// list may grow far in one step, and still finds every repeat, in order.
TEST(NameBatch, GrowingAtOnceForWhatTheTextSuggestsKeepsEveryName) {
  const uint64_t text_bytes = uint64_t{1} << 30;
  for (uint64_t read_from : {uint64_t{1000}, text_bytes / 4}) {
    SCOPED_TRACE(read_from);
    rcl::settings s;
    uint64_t read = read_from;
    rcl::expect_text(s, rcl::text_progress{text_bytes, bytes_read, &read});
    rcl::name_list& list = s.lists[RCB_DEBUG];
    const int n = 500000;
    for (int round = 0; round < 2; round++) {
      rcl::name_batch batch;
      rcl::start_batch(batch, list, nullptr);
      for (int i = 0; i < n; i++) {
        std::string text = "name_" + std::to_string(int64_t{i} * 7919 % n);
        size_t length = text.size();
        text.resize(rcl::name_batch::ROW, '?');
        read = read_from + static_cast<uint64_t>(i);
        ASSERT_TRUE(rcl::offer(batch, std::string_view(text.data(), length)));
      }
      ASSERT_TRUE(rcl::finish_batch(batch));
    }
    ASSERT_EQ(list.count, n);
    EXPECT_GT(rcl::index_slots(list.index),
              list.index.first_slots * 2);  // it grew more than twofold
    std::vector<std::string> names = strings_of(list);
    for (int i = 0; i < n; i++)
      ASSERT_EQ(names[i], "name_" + std::to_string(int64_t{i} * 7919 % n));
  }
}

// A batch enters into each of its lists what calls of add would, in the same
// order: across batch boundaries, with repeats, with the second list all or
// holding names already, and with a name longer than any token.
TEST(NameBatch, EntersWhatAddWould) {
  std::vector<std::string> offered;
  for (int i = 0; i < 40; i++) offered.push_back("n" + std::to_string(i * 7 % 23));
  offered.insert(offered.begin() + 17, std::string(100, 'L'));
  offered.push_back("");
  for (int also_all = 0; also_all < 2; also_all++) {
    SCOPED_TRACE(also_all);
    rcl::name_list list, also, want_list, want_also;
    also.all = want_also.all = also_all;
    rcl::add(also, "n5");
    rcl::add(want_also, "n5");
    rcl::name_batch batch;
    rcl::start_batch(batch, list, &also);
    for (const std::string& name : offered) {
      // Offered as the scanner offers its token: with bytes behind it.
      std::string text = name + std::string(rcl::name_batch::ROW, '?');
      rcl::offer(batch, std::string_view(text.data(), name.size()));
      rcl::add(want_list, name);
      rcl::add(want_also, name);
    }
    rcl::finish_batch(batch);
    EXPECT_EQ(strings_of(list), strings_of(want_list));
    EXPECT_EQ(strings_of(also), strings_of(want_also));
    EXPECT_EQ(strings_of(list).size(), 25u);
  }
}

uint32_t one_hash(std::string_view) { return 0x5eed; }

// With every name on one hash value, each lookup compares the names
// themselves: only the same bytes are the same name, whatever the prefixes,
// lengths and neighbours.
TEST(NameList, OneHashForAllNamesComparesTheBytes) {
  std::vector<std::string> distinct;
  for (int i = 0; i < 3000; i++) {
    std::string name = std::string(static_cast<size_t>(i % 9), 'a') + std::to_string(i / 9);
    distinct.push_back(name);
  }
  distinct.push_back("");
  distinct.push_back(std::string("a\xff", 2));
  rcl::index_seam seam;
  seam.hash = one_hash;
  rcl::name_list list;
  list.index.seam = &seam;
  for (const std::string& name : distinct) rcl::add(list, name);
  // Every name again, then prefixes and extensions of names that are there.
  for (const std::string& name : distinct) rcl::add(list, name);
  std::vector<std::string> want = distinct;
  for (std::string extra : {"a", "aaaaaaaaa0", "1", "aa0x", "a\xfe"}) {
    rcl::add(list, extra);
    if (std::find(want.begin(), want.end(), extra) == want.end()) want.push_back(extra);
  }
  EXPECT_EQ(strings_of(list), want);
  // Each lookup probed every name before it: the seam held.
  EXPECT_GE(seam.probes, uint64_t{3000} * 2999 / 2);
}

// Names aimed at a hash collide under it alone: through the list's own
// hashes they probe the index no more than plain names do, where the unkeyed
// hash makes them quadratic.
TEST(NameList, CraftedNamesProbeNoMoreThanPlainOnes) {
  const size_t n = 3000;
  std::vector<std::string> crafted = crafted::aimed_names(n);
  ASSERT_EQ(crafted.size(), n);
  std::vector<std::string> plain;
  for (size_t i = 0; i < n; i++) plain.push_back("name" + std::to_string(i * 7919 % 100000));

  auto probes = [](const std::vector<std::string>& names, uint32_t (*hash)(std::string_view)) {
    rcl::index_seam seam;
    seam.hash = hash;
    rcl::name_list list;
    list.index.seam = &seam;
    for (const std::string& name : names) rcl::add(list, name);
    EXPECT_EQ(list.count, static_cast<int32_t>(names.size()));
    return seam.probes;
  };
  uint64_t plain_keyed = probes(plain, nullptr);
  uint64_t crafted_keyed = probes(crafted, nullptr);
  uint64_t crafted_unkeyed = probes(crafted, crafted::unkeyed_hash);
  EXPECT_LE(crafted_keyed, 2 * plain_keyed + n) << plain_keyed;
  EXPECT_LE(crafted_keyed, 4 * n);
  // The names are truly aimed: under the unkeyed hash every one collides.
  EXPECT_GE(crafted_unkeyed, n * (n - 1) / 2);
}

// SipHash-1-3 under the key 00 01 .. 0f: the empty text's value is the
// algorithm's published one, the others were taken from the hash as first
// written, so that a rewrite of its steps cannot change a value unseen.
TEST(NameHash, KnownAnswers) {
  const name_hash_key key = {0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  struct known {
    const char* text;
    uint64_t hash;
  };
  const known cases[] = {
      {"", 0xabac0158050fc4dcull},
      {"a", 0x1c2697ab786a6237ull},
      {"debug_key", 0x41ed4799e2322a88ull},
      {"abcdefgh", 0x12d8c08c2ee9e620ull},
      {"a_name_of_exactly_twenty_four_b", 0x9e42461e1d695268ull},
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde", 0x61cb3a585378e2d8ull},
  };
  for (const known& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(name_hash(key, c.text, std::strlen(c.text)), c.hash);
  }
}

// Names chosen to collide under the fast hash (here, the fast hash replaced by
// one they are aimed at) make the list fall back to the keyed hash soon: they
// cost a few batches' probes more than plain names, not n * n / 2, and every
// name is kept, in order. One row for each way a flood shows: the same hash
// bits in slot after slot (all hash bits alike, with narrow and wide slots),
// or a long run of slots whose hash bits differ.
uint32_t one_hash_per_slot(std::string_view name) {
  // Distinct for the test's names, all on one slot of any table up to 2^20.
  uint32_t i = 0;
  for (char c : name) i = i * 10 + static_cast<uint32_t>(c - '0');
  return i << 20 | 0x5eed;
}

TEST(NameList, NamesCollidingUnderTheFastHashFallBackToTheKeyedOne) {
  const size_t n = 3000;
  std::vector<std::string> crafted = crafted::aimed_names(n);
  std::vector<std::string> numbers;
  for (size_t i = 0; i < n; i++) numbers.push_back(std::to_string(i));
  struct flood_case {
    const char* what;
    const std::vector<std::string>& names;
    uint32_t (*fast_hash)(std::string_view);
    uint64_t text_bytes;   // 4 MiB and more: wide slots from the start
    uint64_t most_probes;  // beyond a plain list's, as the guard allows
  };
  const uint64_t batch = rcl::index_tuning::BATCH_NAMES;
  const uint64_t run = rcl::index_tuning::FLOOD_LIMITS.most_fast_probes + batch;
  const flood_case cases[] = {
      {"one hash, narrow slots", numbers, one_hash, 0, batch * batch},
      {"aimed names, narrow slots", crafted, crafted::unkeyed_hash, 0, batch * batch},
      {"one hash, wide slots", numbers, one_hash, uint64_t{4} << 20, batch * batch},
      {"one slot, wide slots", numbers, one_hash_per_slot, uint64_t{4} << 20, run * run / 2},
  };
  for (const flood_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto fill = [&](const std::vector<std::string>& names, uint32_t (*fast_hash)(std::string_view),
                    rcl::name_list& list) {
      rcl::index_seam seam;
      seam.fast_hash = fast_hash;
      list.index.seam = &seam;
      rcl::expect_text(list.index, rcl::text_progress{c.text_bytes});
      for (const std::string& name : names) rcl::add(list, name);
      for (const std::string& name : names) rcl::add(list, name);
      list.index.seam = nullptr;
      return seam.probes;
    };
    rcl::name_list plain, flooded;
    uint64_t plain_probes = fill(numbers, nullptr, plain);
    uint64_t flood_probes = fill(c.names, c.fast_hash, flooded);
    EXPECT_FALSE(plain.index.keyed);
    EXPECT_TRUE(flooded.index.keyed);
    EXPECT_LE(flood_probes, 2 * plain_probes + 2 * n + c.most_probes) << plain_probes;
    EXPECT_EQ(strings_of(flooded), c.names);
  }
}

// Names hashed as they are offered to a batch and entered a batch later: when
// a list falls back to the keyed hash in between, the names hashed before are
// hashed again, so that every repeat is still found, in both lists of the
// batch, whichever of them fell back.
TEST(NameBatch, NamesHashedBeforeAFallBackAreHashedAgain) {
  const size_t n = 3000;
  for (int flooded_list = 0; flooded_list < 2; flooded_list++) {
    SCOPED_TRACE(flooded_list);
    rcl::name_list list, also;
    // A large text: wide tables from the start, which never grow for these
    // names (growth would hash them all again anyway).
    rcl::expect_text(list.index, rcl::text_progress{uint64_t{64} << 20});
    rcl::expect_text(also.index, rcl::text_progress{uint64_t{64} << 20});
    rcl::index_seam seam;
    seam.fast_hash = one_hash;
    (flooded_list == 0 ? list : also).index.seam = &seam;
    std::vector<std::string> want;
    rcl::name_batch batch;
    rcl::start_batch(batch, list, &also);
    char text[rcl::name_batch::ROW] = {};
    for (int round = 0; round < 2; round++) {
      for (size_t i = 0; i < n; i++) {
        // Each name a second time soon after it came, and all of them again.
        size_t id = i % 2 == 1 ? i - 1 : i;
        int length = std::snprintf(text, sizeof text, "%zu", id);
        if (round == 0 && i % 2 == 0) want.push_back(text);
        ASSERT_TRUE(rcl::offer(batch, text, length));
      }
    }
    ASSERT_TRUE(rcl::finish_batch(batch));
    EXPECT_TRUE((flooded_list == 0 ? list : also).index.keyed);
    EXPECT_FALSE((flooded_list == 0 ? also : list).index.keyed);
    EXPECT_EQ(strings_of(list), want);
    EXPECT_EQ(strings_of(also), want);
    EXPECT_EQ(rcl::index_slots(list.index), list.index.first_slots);
    list.index.seam = also.index.seam = nullptr;
  }
}

// Typical names, many of them and with repeats, through batches as the parser
// enters them, never make a list fall back to the keyed hash.
TEST(NameBatch, TypicalNamesKeepTheFastHash) {
  rcl::name_list narrow, wide;
  rcl::expect_text(wide.index, rcl::text_progress{uint64_t{8} << 20});
  for (rcl::name_list* list : {&narrow, &wide}) {
    rcl::name_batch batch;
    rcl::start_batch(batch, *list, nullptr);
    char text[rcl::name_batch::ROW] = {};
    for (int i = 0; i < 300000; i++) {
      // Every third name a repeat of an earlier one.
      int id = i % 3 == 2 ? i * 7 % (i + 1) : i;
      int length =
          std::snprintf(text, sizeof text, "%c%c_%d", 'a' + id % 26, 'a' + id / 26 % 26, id);
      ASSERT_TRUE(rcl::offer(batch, text, length));
    }
    ASSERT_TRUE(rcl::finish_batch(batch));
    EXPECT_GT(list->count, 200000);
    EXPECT_FALSE(list->index.keyed);
  }
  EXPECT_FALSE(narrow.index.wide);
  EXPECT_TRUE(wide.index.wide);
}

// The fast hash of a name that may be read on to the end of its last block is
// the hash of its bytes (what librcb computes without reading past them), for
// every length up to a batch row's and a block more, whatever stands behind
// it; another seed gives other hashes.
TEST(FastHash, PaddedNameHashesAsItsBytes) {
  const name_fast_seed seeds[] = {{0, 0, 0}, {0x0123456789abcdefull, 0xfedcba9876543210ull, 7}};
  size_t same_under_both = 0;
  for (size_t n = 0; n <= rcl::name_batch::ROW + 16; n++) {
    SCOPED_TRACE(n);
    char bytes[rcl::name_batch::ROW + 48];
    for (size_t i = 0; i < sizeof bytes; i++) bytes[i] = static_cast<char>(i * 37 + n);
    uint64_t want[2];
    for (int s = 0; s < 2; s++) {
      // Copied to the end of a buffer of its own, so that reading past it shows.
      std::vector<char> alone(bytes, bytes + n);
      want[s] = name_fast_hash(&seeds[s], alone.data(), n);
      for (int behind : {0x00, 0xff, 0x5a}) {
        std::memset(bytes + n, behind, sizeof bytes - n);
        EXPECT_EQ(name_fast_hash_padded(&seeds[s], bytes, n), want[s]);
      }
      for (size_t i = n; i < sizeof bytes; i++) bytes[i] = static_cast<char>(i * 37 + n);
    }
    same_under_both += want[0] == want[1];
  }
  EXPECT_LE(same_under_both, size_t{1});
}

// The fast hash's values are fixed: the compiler's lists (which keep the low
// 32 bits, the values they have always had) and librcb compute one function,
// whichever way each reads a name's tail.
TEST(FastHash, ValuesAreFixed) {
  const name_fast_seed seed = {0x0123456789abcdefull, 0xfedcba9876543210ull, 7};
  const struct {
    const char* name;
    uint64_t hash;
  } cases[] = {
      {"", 0xab0b25a3f50be359ull},
      {"a", 0x9128257526780dc5ull},
      {"abc", 0x675d33faf3e04a46ull},
      {"deposit", 0x77715867dc981126ull},
      {"account_open", 0x0deac3a4efdcda9bull},
      {"a_name_of_seventeen", 0x6b0d8fd2ab101cb9ull},
      {"Parser", 0x51d60a686301735bull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(name_fast_hash(&seed, c.name, std::strlen(c.name)), c.hash);
  }
}

// The hash of a name that may be read on to the end of its last word is the
// hash of its bytes: for every length up to a batch row's and a tail word
// more, whatever stands behind the name, under more than one key.
TEST(NameHash, PaddedNameHashesAsItsBytes) {
  const name_hash_key keys[] = {{0, 0}, {0x0123456789abcdefull, 0xfedcba9876543210ull}};
  for (const name_hash_key& key : keys) {
    for (size_t n = 0; n <= rcl::name_batch::ROW + 8; n++) {
      SCOPED_TRACE(n);
      unsigned char bytes[rcl::name_batch::ROW + 24];
      for (size_t i = 0; i < sizeof bytes; i++) bytes[i] = static_cast<unsigned char>(i * 37 + n);
      uint64_t want = name_hash(key, bytes, n);
      for (int behind : {0x00, 0xff, 0x5a}) {
        std::memset(bytes + n, behind, sizeof bytes - n);
        EXPECT_EQ(name_hash_padded(key, bytes, n), want);
      }
    }
  }
}

}  // namespace

/*
 * Checks the name lists, the batches that fill them and the starting values of a run. Names are
 * entered with add and read back through strings_of, which also compares the count field with the
 * names found. The batch test takes add as its yardstick: the same names go through offer and
 * through add, and the lists are compared once finish_batch has run.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> strings_of(const veltc::name_list& list) {
  std::vector<std::string> names;
  for (std::string_view name : veltc::names_of(list)) names.emplace_back(name);
  EXPECT_EQ(static_cast<int32_t>(names.size()), list.count);
  return names;
}

TEST(NameList, KeepsFirstEntriesInOrderAndDropsRepeats) {
  veltc::name_list list;
  // Comparison is case-sensitive and the empty string counts as a name: of these seven offers b,
  // a, B and the empty one stay.
  for (const char* name : {"b", "a", "b", "B", "", "a", ""}) veltc::add(list, name);
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"b", "a", "B", ""}));
  EXPECT_EQ(list.count, 4);
  // Each name counts its length plus one for its NUL: three names of 2 bytes and the empty one of
  // 1 make 7.
  EXPECT_EQ(veltc::compute(list), 2 + 2 + 2 + 1);
  // The length is given because a string_view made from the literal alone would end at the first
  // NUL.
  EXPECT_EQ(veltc::block(list), std::string_view("b\0a\0B\0\0", 7));
}

TEST(NameList, CapacityGrowsByDoubling) {
  veltc::name_list list;
  EXPECT_EQ(list.size, 0);
  struct step {
    int names;
    int32_t size;
  };
  for (step st : {step{1, 8}, step{8, 8}, step{9, 16}, step{16, 16}, step{17, 32}, step{33, 64}}) {
    while (list.count < st.names) veltc::add(list, "n" + std::to_string(list.count));
    EXPECT_EQ(list.size, st.size) << st.names << " names";
  }
  EXPECT_EQ(strings_of(list)[0], "n0");
  EXPECT_EQ(strings_of(list)[32], "n32");
}

TEST(NameList, AllFlagTakesNoNames) {
  veltc::name_list list;
  list.all = 1;
  veltc::add(list, "x");
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(veltc::compute(list), 0);
}

TEST(NameList, ClearedListTakesItsOldNamesAgain) {
  veltc::name_list list;
  veltc::add(list, "x");
  veltc::add(list, "y");
  veltc::clear_names(list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.size, 8);
  // Emptying costs nothing however large the list was: its index goes.
  EXPECT_TRUE(list.index.empty());
  veltc::add(list, "y");
  veltc::add(list, "x");
  veltc::add(list, "y");
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"y", "x"}));
}

// Many names, so that the index grows several times; every repeat is found.
TEST(NameList, FindsRepeatsAmongManyNames) {
  veltc::name_list list;
  const int n = 20000;
  for (int round = 0; round < 2; round++) {
    // 7919 and 20000 share no factor, so i * 7919 % n takes each value below n once, in scattered
    // order: 0, 7919, 15838, 3757. The second round then offers nothing but repeats.
    for (int i = 0; i < n; i++) veltc::add(list, "name_" + std::to_string(i * 7919 % n));
  }
  ASSERT_EQ(list.count, n);
  std::vector<std::string> names = strings_of(list);
  for (int i = 0; i < n; i++) ASSERT_EQ(names[i], "name_" + std::to_string(i * 7919 % n));
}

// A batch enters into each of its lists what calls of add would, in the same
// order: across batch boundaries, with repeats, with the second list all or
// holding names already, and with a name longer than any token.
TEST(NameBatch, EntersWhatAddWould) {
  std::vector<std::string> offered;
  // 7 and 23 share no factor: the first 23 names differ and the other 17 repeat them. With the
  // long name and the empty one that gives the 25 expected below.
  for (int i = 0; i < 40; i++) offered.push_back("n" + std::to_string(i * 7 % 23));
  offered.insert(offered.begin() + 17, std::string(100, 'L'));
  offered.push_back("");
  for (int also_all = 0; also_all < 2; also_all++) {
    SCOPED_TRACE(also_all);
    veltc::name_list list, also, want_list, want_also;
    also.all = want_also.all = also_all;
    veltc::add(also, "n5");
    veltc::add(want_also, "n5");
    veltc::name_batch batch;
    veltc::start_batch(batch, list, &also);
    for (const std::string& name : offered) {
      veltc::offer(batch, name);
      veltc::add(want_list, name);
      veltc::add(want_also, name);
    }
    veltc::finish_batch(batch);
    EXPECT_EQ(strings_of(list), strings_of(want_list));
    EXPECT_EQ(strings_of(also), strings_of(want_also));
    EXPECT_EQ(strings_of(list).size(), 25u);
  }
}

TEST(Settings, RunStartsFromDocumentedValues) {
  veltc::settings s;
  // Fresh settings hold zeros here; the -1 for each number and the 1 for collect appear only after
  // start_run.
  EXPECT_EQ(s.threshold, 0);
  EXPECT_EQ(s.collect, 0);
  veltc::start_run(s);
  EXPECT_EQ(s.threshold, -1);
  EXPECT_EQ(s.cache, -1);
  EXPECT_EQ(s.handles, -1);
  EXPECT_EQ(s.collect, 1);
  EXPECT_EQ(s.sysval, 0);
  for (const veltc::name_list& list : s.lists) {
    EXPECT_EQ(list.all, 0);
    EXPECT_EQ(list.count, 0);
  }
}

}  // namespace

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
  for (const char* name : {"b", "a", "b", "B", "", "a", ""}) veltc::add(list, name);
  EXPECT_EQ(strings_of(list), (std::vector<std::string>{"b", "a", "B", ""}));
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(veltc::compute(list), 2 + 2 + 2 + 1);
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
    for (int i = 0; i < n; i++) veltc::add(list, "name_" + std::to_string(i * 7919 % n));
  }
  ASSERT_EQ(list.count, n);
  std::vector<std::string> names = strings_of(list);
  for (int i = 0; i < n; i++) ASSERT_EQ(names[i], "name_" + std::to_string(i * 7919 % n));
}

TEST(Settings, RunStartsFromDocumentedValues) {
  veltc::settings s;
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

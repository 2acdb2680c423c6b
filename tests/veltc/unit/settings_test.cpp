/*
 * Checks the values that start_run gives a fresh settings object.
 */
#include "rcl/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, RunStartsFromDocumentedValues) {
  rcl::settings s;
  // Zeros here show that start_run, not construction, sets threshold to -1 and collect to 1.
  EXPECT_EQ(s.threshold, 0);
  EXPECT_EQ(s.collect, 0);
  rcl::start_run(s);
  EXPECT_EQ(s.threshold, -1);
  EXPECT_EQ(s.cache, -1);
  EXPECT_EQ(s.handles, -1);
  EXPECT_EQ(s.collect, 1);
  EXPECT_EQ(s.sysval, 0);
  for (const rcl::name_list& list : s.lists) {
    EXPECT_EQ(list.all, 0);
    EXPECT_EQ(list.count, 0);
  }
}

}  // namespace

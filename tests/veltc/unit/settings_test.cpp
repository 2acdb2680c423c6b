/*
 * Checks that start_run, not construction, gives settings their starting values, by reading fields
 * before and after the call.
 */
#include "settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, RunStartsFromDocumentedValues) {
  veltc::settings s;
  EXPECT_EQ(s.threshold, 0);
  EXPECT_EQ(s.collect, 0);
  veltc::start_run(s);
  // RCL text cannot spell -1, as the scanner rejects a minus sign.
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

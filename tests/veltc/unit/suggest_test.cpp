// The did-you-mean of a misspelt statement keyword.
#include "rcl/suggest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Suggest, ClosestStatementKeyword) {
  struct suggest_case {
    const char* word;
    const char* keyword;  // nullptr: no suggestion
  };
  const suggest_case cases[] = {
      // Up to 5 letters: one edit.
      {"debg", "debug"},    // a letter left out
      {"debugx", "debug"},  // one added (6 letters: two would do)
      {"dbeug", "debug"},   // a transposition is one edit
      {"chek", "check"},
      {"cehck", "check"},
      {"trac", "trace"},
      {"trade", "trace"},  // a letter replaced
      {"dbg", nullptr},    // two edits, 3 letters
      {"tace", "trace"},
      {"tc", nullptr},
      {"crack", nullptr},  // two edits from check and trace, 5 letters
      // Longer: two edits.
      {"postcondtion", "postcondition"},
      {"postcnodition", "postcondition"},  // a transposition
      {"precondtion", "precondition"},
      {"precondtn", nullptr},  // three edits
      {"invarient", "invariant"},
      {"loop_invarant", "loop_invariant"},
      {"loopvariant", "loop_variant"},
      {"loop_varient", "loop_variant"},
      {"debugkey", "debug_key"},
      {"treshold", "threshold"},
      {"thershold", "threshold"},
      {"max_handle", "max_handles"},
      {"maxhandles", "max_handles"},
      {"cachesize", "cache_size"},
      {"colect", "collect"},
      {"sysvalchk", "sys_val_chk"},
      {"sys_val_ck", "sys_val_chk"},
      {"parser", nullptr},
      {"scan_token", nullptr},
      // A keyword is no misspelling; other keywords are not statement keywords.
      {"debug", nullptr},
      {"al", nullptr},
      {"non", nullptr},
      {"of", nullptr},
  };
  for (const suggest_case& c : cases) {
    SCOPED_TRACE(c.word);
    const char* got = rcl::closest_keyword(c.word, std::strlen(c.word));
    EXPECT_EQ(std::string(got ? got : "(none)"), std::string(c.keyword ? c.keyword : "(none)"));
  }
}

TEST(Suggest, EditDistance) {
  struct distance_case {
    const char* a;
    const char* b;
    int distance;
  };
  const distance_case cases[] = {
      {"", "", 0},         {"abc", "", 3},   {"", "abc", 3},           {"abc", "abc", 0},
      {"abc", "abd", 1},   {"abc", "ab", 1}, {"ab", "abc", 1},         {"abc", "acb", 1},
      {"abcd", "badc", 2}, {"ca", "abc", 3}, {"kitten", "sitting", 3},
  };
  for (const distance_case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(rcl::edit_distance(c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.distance);
  }
  // The longest names (63 bytes) fit.
  std::string a(63, 'a'), b(63, 'b');
  EXPECT_EQ(rcl::edit_distance(a.data(), a.size(), b.data(), b.size()), 63);
}

}  // namespace

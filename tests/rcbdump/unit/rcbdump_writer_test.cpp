// The RCL writer: settings in, exact text out.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "rcb.h"
#include "rcbdump/rcl_writer.h"
#include "rcl/rcb_writer.h"
#include "rcl/settings.h"

namespace {

// Adds the names in the order given and leaves the list's all flag alone.
void set_names(rcl::settings& s, int list, std::initializer_list<const char*> names) {
  for (const char* name : names) rcl::add(s.lists[list], name);
}

// The text rcbdump writes, in layout, for the RCB file that veltc writes for s.
std::string text_for(const rcl::settings& s,
                     rcbdump::rcl_layout layout = rcbdump::rcl_layout::wrapped) {
  std::vector<uint8_t> image = rcl::rcb_image(s);
  rcb_file* file = nullptr;
  rcb_error err;
  // On failure the message stands in for the text, so the caller's comparison fails and shows the
  // reason.
  if (rcb_load(image.data(), image.size(), "test.rcb", &file, &err) != RCB_OK) return err.message;
  std::string text = rcbdump::rcl_text(file, layout);
  rcb_close(file);
  return text;
}

// Gives each case fresh settings with the starting values, so nothing carries over from the case
// before.
rcl::settings started() {
  rcl::settings s;
  rcl::start_run(s);
  return s;
}

// bare says whether the name may be written without quotes.
struct identifier_case {
  std::string name;
  bool bare;
};

// A wrong yes would do harm on the way back: a bare Abc would be read as abc, and a bare all as
// the keyword. A keyword counts only as a whole word, so debug_key is refused and debug_keys
// accepted.
TEST(RcbdumpWriter, WritesBareOnlyNamesThatScanBackToThemselves) {
  const identifier_case cases[] = {
      {"abc", true},
      {"a", true},
      {"a_1_", true},
      {"x9", true},
      {std::string(63, 'q'), true},
      {"debug_keys", true},  // begins with a keyword: still a name
      {"alls", true},
      {"Abc", false},  // would fold to abc
      {"abC", false},
      {"1abc", false},  // a number first
      {"_x", false},    // an underscore cannot begin an identifier
      {"", false},
      {"two words", false},
      {"a-b", false},
      {"a,b", false},
      {"line\nfeed", false},
      {"caf\xc3\xa9", false},  // bytes above 0x7f end an identifier
      {"all", false},          // the 18 keywords
      {"none", false},
      {"on", false},
      {"off", false},
      {"precondition", false},
      {"postcondition", false},
      {"invariant", false},
      {"loop_invariant", false},
      {"loop_variant", false},
      {"debug", false},
      {"debug_key", false},
      {"check", false},
      {"trace", false},
      {"threshold", false},
      {"max_handles", false},
      {"cache_size", false},
      {"collect", false},
      {"sys_val_chk", false},
  };
  for (const identifier_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rcbdump::is_identifier(c.name), c.bare);
  }
}

// What the wrapped layout gives for starting values. Keywords are padded to 15 columns, so values
// begin after 17. Empty lists are written as none and the switches have their lines, but the three
// unset numbers have no line.
const char* const EMPTY_TEXT =
    "precondition   : none\n"
    "postcondition  : none\n"
    "invariant      : none\n"
    "loop_invariant : none\n"
    "loop_variant   : none\n"
    "debug          : none\n"
    "check          : none\n"
    "trace          : none\n"
    "debug_key      : none\n"
    "collect        : on\n"
    "sys_val_chk    : off\n";

// Shared by the tests below. text is the whole output in two of them, and in the other two just
// the part that the test cuts out.
struct text_case {
  const char* what;
  void (*setup)(rcl::settings&);
  std::string text;
};

TEST(RcbdumpWriter, WritesOneStatementALine) {
  const text_case cases[] = {
      {"nothing set", [](rcl::settings&) {}, EMPTY_TEXT},
      {"every list and scalar",
       [](rcl::settings& s) {
         // Odd indexes get the flag, so postcondition is all. That is why its line comes before
         // precondition here, unlike in the case above.
         for (int list = 0; list < RCB_LIST_COUNT; list++) s.lists[list].all = list % 2;
         set_names(s, RCB_CHECK, {"Big", "small", ""});
         // A threshold of 0 must still get its line: zero is set, not absent.
         s.threshold = 0;
         s.handles = 20;
         s.cache = 2147483647;
         s.collect = 0;
         s.sysval = 1;
       },
       "postcondition  : all\n"
       "precondition   : none\n"
       "invariant      : none\n"
       "loop_invariant : all\n"
       "loop_variant   : none\n"
       "debug          : all\n"
       "check          : \"Big\" small \"\"\n"
       "trace          : all\n"
       "debug_key      : none\n"
       "threshold      : 0\n"
       "max_handles    : 20\n"
       "cache_size     : 2147483647\n"
       "collect        : off\n"
       "sys_val_chk    : on\n"},
      {"names with blanks, colons, line feeds and backslashes stay whole",
       [](rcl::settings& s) {
         // A line feed goes out as it is inside the quotes, so that name spans two lines. A
         // backslash is not an escape in RCL, so "\" is a complete name.
         set_names(s, RCB_DEBUG_KEY, {"a b", "x:y", "l\nf", "\\"});
       },
       "precondition   : none\n"
       "postcondition  : none\n"
       "invariant      : none\n"
       "loop_invariant : none\n"
       "loop_variant   : none\n"
       "debug          : none\n"
       "check          : none\n"
       "trace          : none\n"
       "debug_key      : \"a b\" \"x:y\" \"l\nf\" \"\\\"\n"
       "collect        : on\n"
       "sys_val_chk    : off\n"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcl::settings s = started();
    c.setup(s);
    EXPECT_EQ(text_for(s), c.text);
  }
}

// The postcondition statement also sets the precondition list, so when it
// would, it comes first and the precondition list is set again after it.
TEST(RcbdumpWriter, PutsAPostconditionThatReachesThePreconditionsFirst) {
  // With a postcondition of none, the precondition line can stay first. Otherwise it follows, and
  // if it has names, a none line comes before them to empty what the postcondition put there; all
  // needs no such line.
  const text_case cases[] = {
      {"pre names, post none",
       [](rcl::settings& s) {
         set_names(s, RCB_PRECONDITION, {"a", "b"});
       },
       "precondition   : a b\npostcondition  : none\n"},
      {"pre all, post none", [](rcl::settings& s) { s.lists[RCB_PRECONDITION].all = 1; },
       "precondition   : all\npostcondition  : none\n"},
      {"pre none, post names", [](rcl::settings& s) { set_names(s, RCB_POSTCONDITION, {"x"}); },
       "postcondition  : x\nprecondition   : none\n"},
      {"pre all, post names",
       [](rcl::settings& s) {
         s.lists[RCB_PRECONDITION].all = 1;
         set_names(s, RCB_POSTCONDITION, {"x", "y"});
       },
       "postcondition  : x y\nprecondition   : all\n"},
      {"pre names, post names",
       [](rcl::settings& s) {
         // The lists share a, and b comes before it. After "postcondition : a c" the precondition
         // list holds a and c, so without the none line the result could not be just b, a in that
         // order.
         set_names(s, RCB_PRECONDITION, {"b", "a"});
         set_names(s, RCB_POSTCONDITION, {"a", "c"});
       },
       "postcondition  : a c\nprecondition   : none\nprecondition   : b a\n"},
      {"pre names, post all",
       [](rcl::settings& s) {
         set_names(s, RCB_PRECONDITION, {"a"});
         s.lists[RCB_POSTCONDITION].all = 1;
       },
       "postcondition  : all\nprecondition   : none\nprecondition   : a\n"},
      {"pre all, post all",
       [](rcl::settings& s) {
         s.lists[RCB_PRECONDITION].all = 1;
         s.lists[RCB_POSTCONDITION].all = 1;
       },
       "postcondition  : all\nprecondition   : all\n"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcl::settings s = started();
    c.setup(s);
    std::string text = text_for(s);
    // Keeps what comes before the invariant line. The run of spaces in the search text keeps it
    // from matching loop_invariant, which has one space before its colon. If nothing is found, the
    // whole text is compared and the case fails.
    std::string head = text.substr(0, text.find("invariant      :"));
    EXPECT_EQ(head, c.text);
  }
}

// The limit is 79 columns: 17 for the keyword, seven names of 8 and six blanks come to exactly 79.
// An eighth name would reach 88, so twenty names make rows of 7, 7 and 6.
TEST(RcbdumpWriter, WrapsALongListOntoContinuationLines) {
  const text_case cases[] = {
      // 17 columns of keyword, then names of 8: seven fit in 79 columns.
      {"twenty names of eight letters",
       [](rcl::settings& s) {
         char name[16];
         for (int i = 1; i <= 20; i++) {
           // The zero padding keeps the names at eight characters, which the column count relies
           // on.
           std::snprintf(name, sizeof name, "name_%03d", i);
           rcl::add(s.lists[RCB_DEBUG], name);
         }
       },
       "debug          : name_001 name_002 name_003 name_004 name_005 name_006 name_007\n"
       "                 name_008 name_009 name_010 name_011 name_012 name_013 name_014\n"
       "                 name_015 name_016 name_017 name_018 name_019 name_020\n"},
      {"a name longer than a line stays on one, the next starts a new line",
       [](rcl::settings& s) {
         // Capitals need quotes, so this name takes 65 columns and ends at 82. It is past the
         // limit but stays on the keyword's line, since a name is not split.
         rcl::add(s.lists[RCB_DEBUG], std::string(63, 'L'));
         rcl::add(s.lists[RCB_DEBUG], "a");
         // After the 17 blanks, "a", a blank and 60 letters end at exactly 79, so they share a
         // line. The next name, b, would end at 81 and moves down.
         rcl::add(s.lists[RCB_DEBUG], std::string(60, 'm'));
         rcl::add(s.lists[RCB_DEBUG], "b");
       },
       "debug          : \"" + std::string(63, 'L') +
           "\"\n"
           "                 a " +
           std::string(60, 'm') +
           "\n"
           "                 b\n"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcl::settings s = started();
    c.setup(s);
    std::string text = text_for(s);
    // The cut runs from the debug line to the check line, so it relies on check following debug.
    // The padding in the search text keeps debug_key from matching.
    size_t begin = text.find("debug          :");
    size_t end = text.find("check          :");
    EXPECT_EQ(text.substr(begin, end - begin), c.text);
  }
}

// One name a line: the keyword and colon alone, each name under it at column
// 17; "all", "none" and the scalars as in the wrapped layout. The
// postcondition statement always comes first, and a precondition list with
// names is always cleared before them, whatever the postcondition list holds.
TEST(RcbdumpWriter, WritesOneNameALine) {
  // The lines that four of the cases have in common after the two condition lists. The last case
  // changes several of them and spells out its whole text.
  const std::string TAIL =
      "invariant      : none\n"
      "loop_invariant : none\n"
      "loop_variant   : none\n"
      "debug          : none\n"
      "check          : none\n"
      "trace          : none\n"
      "debug_key      : none\n"
      "collect        : on\n"
      "sys_val_chk    : off\n";
  const text_case cases[] = {
      {"nothing set", [](rcl::settings&) {},
       "postcondition  : none\n"
       "precondition   : none\n" +
           TAIL},
      {"pre names, post none",
       [](rcl::settings& s) {
         // The wrapped layout writes these same settings with precondition first and no clearing
         // line. Here the none line is there even though the postcondition list is empty.
         set_names(s, RCB_PRECONDITION, {"b", "a"});
       },
       "postcondition  : none\n"
       "precondition   : none\n"
       "precondition   :\n"
       "                 b\n"
       "                 a\n" +
           TAIL},
      {"pre names, post names",
       [](rcl::settings& s) {
         set_names(s, RCB_PRECONDITION, {"b", "a"});
         set_names(s, RCB_POSTCONDITION, {"a", "c"});
       },
       "postcondition  :\n"
       "                 a\n"
       "                 c\n"
       "precondition   : none\n"
       "precondition   :\n"
       "                 b\n"
       "                 a\n" +
           TAIL},
      {"pre all, post names",
       [](rcl::settings& s) {
         // With all there is nothing to clear, so one precondition line is enough.
         s.lists[RCB_PRECONDITION].all = 1;
         set_names(s, RCB_POSTCONDITION, {"x"});
       },
       "postcondition  :\n"
       "                 x\n"
       "precondition   : all\n" +
           TAIL},
      {"quoted names, a long one, numbers and switches",
       [](rcl::settings& s) {
         // Quoting is the same as in the wrapped layout: "all" is quoted as a keyword and small
         // stays bare. The rest of "l\nf" starts at the left edge, because indenting it would add
         // blanks to the name.
         set_names(s, RCB_DEBUG_KEY, {"Big", "a b", "l\nf", "all", "small"});
         // These 63 small letters need no quotes and end at column 80, one past the wrapped limit.
         rcl::add(s.lists[RCB_DEBUG_KEY], std::string(63, 'q'));
         s.lists[RCB_TRACE].all = 1;
         // Just this number is set, so max_handles and cache_size get no line.
         s.threshold = 7;
         s.sysval = 1;
       },
       "postcondition  : none\n"
       "precondition   : none\n"
       "invariant      : none\n"
       "loop_invariant : none\n"
       "loop_variant   : none\n"
       "debug          : none\n"
       "check          : none\n"
       "trace          : all\n"
       "debug_key      :\n"
       "                 \"Big\"\n"
       "                 \"a b\"\n"
       "                 \"l\nf\"\n"
       "                 \"all\"\n"
       "                 small\n"
       "                 " +
           std::string(63, 'q') +
           "\n"
           "threshold      : 7\n"
           "collect        : on\n"
           "sys_val_chk    : on\n"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcl::settings s = started();
    c.setup(s);
    // The layout has to be passed here, because text_for takes the wrapped one by default.
    EXPECT_EQ(text_for(s, rcbdump::rcl_layout::one_per_line), c.text);
  }
}

}  // namespace

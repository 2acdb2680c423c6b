// The JSON writer: names as JSON values, and the whole object for a file.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "rcb.h"
#include "rcbdump/json_writer.h"
#include "rcl/rcb_writer.h"
#include "rcl/settings.h"

namespace {

// One byte string and whether is_utf8 must accept it. The string is built from a plain literal,
// which would end at a zero byte, so a case with a zero byte needs a length as well.
struct utf8_case {
  std::string bytes;
  bool valid;
};

// The cases sit in pairs at the limits of the encoding, where one byte decides. ED 9F BF is U+D7FF
// and passes, while ED A0 80, the next value in order, is a surrogate and fails.
TEST(RcbdumpJson, TellsWellFormedUtf8) {
  // A hex escape takes in all the hex digits that follow it. "\xe2\x82x" works because x is not
  // one; a letter from a to f in that place would have to go in a separate literal.
  const utf8_case cases[] = {
      {"", true},
      {"plain ascii \x01\x7f", true},
      {"caf\xc3\xa9", true},        // U+00E9
      {"\xc2\x80", true},           // U+0080, the first two-byte one
      {"\xdf\xbf", true},           // U+07FF
      {"\xe0\xa0\x80", true},       // U+0800
      {"\xe2\x82\xac", true},       // U+20AC
      {"\xed\x9f\xbf", true},       // U+D7FF, below the surrogates
      {"\xee\x80\x80", true},       // U+E000, above them
      {"\xef\xbf\xbf", true},       // U+FFFF
      {"\xf0\x90\x80\x80", true},   // U+10000
      {"\xf0\x9d\x84\x9e", true},   // U+1D11E
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF, the last
      {"\xff", false},              // never in UTF-8
      {"\xfe", false},              //
      {"\x80", false},              // a continuation byte alone
      {"caf\xe9", false},           // Latin-1
      {"\xc0\xaf", false},          // overlong "/"
      {"\xc1\xbf", false},          // overlong
      {"\xe0\x9f\xbf", false},      // overlong three-byte form
      {"\xf0\x8f\xbf\xbf", false},  // overlong four-byte form
      {"\xed\xa0\x80", false},      // U+D800, a surrogate
      {"\xed\xbf\xbf", false},      // U+DFFF
      {"\xf4\x90\x80\x80", false},  // U+110000
      {"\xf5\x80\x80\x80", false},  //
      {"\xe2\x82", false},          // cut short at the end
      {"\xe2\x82x", false},         // cut short inside
      {"\xc3", false},              //
      {"\xf0\x9d\x84", false},      //
      {"ok\xc3\xa9\xc3", false},    // valid, then cut short
      {"\xc3\xa9\x80", false},      // one continuation byte too many
  };
  for (const utf8_case& c : cases) {
    // PrintToString escapes bytes that do not print, so a failure shows which malformed string it
    // was.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(rcbdump::is_utf8(c.bytes), c.valid);
  }
}

struct name_case {
  std::string name;
  std::string json;
};

// The form is chosen for the name as a whole. In "a\nb\xc0" the last byte is not UTF-8, so the
// line feed comes out as 0a among the hex digits and not as an escape.
TEST(RcbdumpJson, WritesANameAsAStringOrItsHexBytes) {
  // Raw literals show the backslashes just as the output has them. The cases that expect a real
  // DEL or bytes above 0x7f use ordinary literals, since a raw one would keep \x7f as four
  // characters.
  const name_case cases[] = {
      {"deposit", R"("deposit")"},
      {"", R"("")"},
      {"two words", R"("two words")"},
      {"back\\slash", R"("back\\slash")"},
      {"quote\"", R"("quote\"")"},
      {"l\nf", R"("l\nf")"},
      {"\t\r\b\f", R"("\t\r\b\f")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x1a", R"("\u001a")"},
      {"\x7f", "\"\x7f\""},  // DEL needs no escape
      {"/", R"("/")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xf0\x9d\x84\x9e", "\"\xf0\x9d\x84\x9e\""},
      {"caf\xe9", R"({"hex": "636166e9"})"},
      {"\xff", R"({"hex": "ff"})"},
      {"\xed\xa0\x80", R"({"hex": "eda080"})"},
      {"a\nb\xc0", R"({"hex": "610a62c0"})"},  // every byte, escapes or not
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    std::string json;
    // The writer appends to the string it is given, so each case starts with an empty one.
    rcbdump::append_json_name(json, c.name);
    EXPECT_EQ(json, c.json);
  }
}

// The JSON text rcbdump writes for the RCB file that veltc writes for s.
std::string json_for(const rcl::settings& s) {
  // The image lives until the function returns, which is after rcb_close, so the file is not used
  // past its bytes.
  std::vector<uint8_t> image = rcl::rcb_image(s);
  rcb_file* file = nullptr;
  rcb_error err;
  // A failed load returns its message in place of the JSON; the comparison in the test then fails
  // and prints it.
  if (rcb_load(image.data(), image.size(), "test.rcb", &file, &err) != RCB_OK) return err.message;
  std::string json = rcbdump::json_text(file);
  rcb_close(file);
  return json;
}

// setup is a plain function pointer, so the lambdas in the table must not capture anything.
struct json_case {
  const char* what;
  void (*setup)(rcl::settings&);
  std::string json;
};

// The comparison covers the whole text, so key order, spacing and the final line feed count too.
// An unset number is null, and the switches have values even when nothing is set.
TEST(RcbdumpJson, WritesOneObjectInHeaderOrder) {
  const json_case cases[] = {
      {"nothing set", [](rcl::settings&) {},
       R"({"lists": {"precondition": {"all": false, "names": []}, )"
       R"("postcondition": {"all": false, "names": []}, )"
       R"("invariant": {"all": false, "names": []}, )"
       R"("loop_invariant": {"all": false, "names": []}, )"
       R"("loop_variant": {"all": false, "names": []}, )"
       R"("debug": {"all": false, "names": []}, )"
       R"("check": {"all": false, "names": []}, )"
       R"("trace": {"all": false, "names": []}, )"
       R"("debug_key": {"all": false, "names": []}}, )"
       R"("numbers": {"threshold": null, "max_handles": null, "cache_size": null}, )"
       R"("switches": {"collect": true, "sys_val_chk": false}})"
       "\n"},
      {"every list and scalar",
       [](rcl::settings& s) {
         // Odd indexes get the flag: postcondition, loop_invariant, debug and trace. The two lists
         // that get names below have even indexes, so their flag stays 0.
         for (int list = 0; list < RCB_LIST_COUNT; list++) s.lists[list].all = list % 2;
         // The names are out of alphabetical order and one is empty, to show that order is kept
         // and that an empty name still counts as an entry.
         for (const char* name : {"zeta", "Big", "", "alpha"}) rcl::add(s.lists[RCB_CHECK], name);
         rcl::add(s.lists[RCB_DEBUG_KEY], "caf\xe9");
         // Zero must be written as 0, not null: it is a set value.
         s.threshold = 0;
         s.handles = 20;
         s.cache = 2147483647;
         s.collect = 0;
         s.sysval = 1;
       },
       R"({"lists": {"precondition": {"all": false, "names": []}, )"
       R"("postcondition": {"all": true, "names": []}, )"
       R"("invariant": {"all": false, "names": []}, )"
       R"("loop_invariant": {"all": true, "names": []}, )"
       R"("loop_variant": {"all": false, "names": []}, )"
       R"("debug": {"all": true, "names": []}, )"
       R"("check": {"all": false, "names": ["zeta", "Big", "", "alpha"]}, )"
       R"("trace": {"all": true, "names": []}, )"
       R"("debug_key": {"all": false, "names": [{"hex": "636166e9"}]}}, )"
       R"("numbers": {"threshold": 0, "max_handles": 20, "cache_size": 2147483647}, )"
       R"("switches": {"collect": false, "sys_val_chk": true}})"
       "\n"},
  };
  for (const json_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcl::settings s;
    // This comes before setup, so that the case's changes are made on top of the starting values.
    rcl::start_run(s);
    c.setup(s);
    EXPECT_EQ(json_for(s), c.json);
  }
}

}  // namespace

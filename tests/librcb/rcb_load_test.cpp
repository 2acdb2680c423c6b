// librcb on images in memory: what it answers for well-formed images, every
// refusal with its message, and that no damaged image is taken for another.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "handmade_rcb.h"
#include "rcb.h"
#include "rcb_refusals.h"
#include "rcb_settings.h"
#include "rcl/rcb_writer.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

// Lets unique_ptr close the file, so that an ASSERT that leaves a test early still frees it.
struct file_closer {
  void operator()(rcb_file* f) const { rcb_close(f); }
};
using file_ptr = std::unique_ptr<rcb_file, file_closer>;

// Loads bytes from a heap block of exactly their size, so that a read past the
// end is caught by the address sanitizer; fills err.
file_ptr load_exact(const std::string& bytes, rcb_error& err, int* code = nullptr) {
  // An empty image gets a block of one byte while rcb_load is still told a size of 0; any other
  // image gets no spare byte, which is what makes an overread visible.
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  // Starts as a non-null junk pointer, so that the null check after a refusal shows that rcb_load
  // itself cleared it.
  rcb_file* f = reinterpret_cast<rcb_file*>(1);
  int result = rcb_load(block.get(), bytes.size(), "bad.rcb", &f, &err);
  if (code) *code = result;
  if (result != RCB_OK) {
    EXPECT_EQ(f, nullptr);
  }
  // Freed before any query runs, so that a file still pointing into the caller's buffer would show
  // as a use after free.
  block.reset();  // the file holds a copy
  // After a refusal the junk value must not reach rcb_close, so the result is built from null and
  // not from f.
  return file_ptr(result == RCB_OK ? f : nullptr);
}

// Renders what the file says through every query: the lists that are not
// "none", then the five scalars, as
// "debug:[alpha|beta] threshold=-1 max_handles=-1 cache_size=-1 collect=1 sys_val_chk=0".
// Checks on the way that every name is enabled in its list and that near
// misses are not.
std::string describe(const rcb_file* f) {
  std::string text;
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    // A list holding only the empty name has a count of 1 and does not come here; in a list with
    // no names even the empty name must be off.
    if (!rcb_all(f, list) && rcb_count(f, list) == 0) {
      EXPECT_EQ(rcb_enabled(f, list, "", 0), 0);
      continue;
    }
    text += rcb_list_keyword(list);
    if (rcb_all(f, list)) {
      text += ":all";
      EXPECT_EQ(rcb_enabled(f, list, "anything", 8), 1);
    }
    // The near misses below must read as off, so this function suits only lists that have names or
    // the all flag, not both.
    if (rcb_count(f, list) > 0) {
      text += ":[";
      for (size_t n = 0; n < rcb_count(f, list); n++) {
        // Longer than any name used here, so that a call that leaves it unset cannot pass for one
        // that found an empty name.
        size_t length = 99;
        const char* name = rcb_name(f, list, n, &length);
        EXPECT_EQ(name[length], '\0');
        EXPECT_EQ(rcb_enabled(f, list, name, length), 1) << name;
        // The two near misses need lists where no name is another one plus "x" or less its last
        // byte. A list with the empty name therefore cannot also hold a name of one byte, since
        // cutting that byte gives the empty name.
        std::string longer = std::string(name, length) + "x";
        EXPECT_EQ(rcb_enabled(f, list, longer.data(), longer.size()), 0) << longer;
        if (length > 0) {
          EXPECT_EQ(rcb_enabled(f, list, name, length - 1), 0) << name;
        }
        text += std::string(name, length) + '|';
      }
      // One past the last index gives null, and a null length pointer is accepted.
      EXPECT_EQ(rcb_name(f, list, rcb_count(f, list), nullptr), nullptr);
      // Drops the separator after the last name: "alpha|beta|" becomes "alpha|beta", and a single
      // empty name leaves "[]".
      text.pop_back();
      text += ']';
    }
    text += ' ';
  }
  text += "threshold=" + std::to_string(rcb_number(f, RCB_THRESHOLD)) +
          " max_handles=" + std::to_string(rcb_number(f, RCB_MAX_HANDLES)) +
          " cache_size=" + std::to_string(rcb_number(f, RCB_CACHE_SIZE)) +
          " collect=" + std::to_string(rcb_switch(f, RCB_COLLECT)) +
          " sys_val_chk=" + std::to_string(rcb_switch(f, RCB_SYS_VAL_CHK));
  return text;
}

// One image and the text that describe must give for it; what labels the case in a failure.
struct read_case {
  const char* what;
  std::string bytes;
  std::string says;
};

TEST(RcbLoad, AnswersWhatTheHeaderWordsAndBlocksSay) {
  // What an image with no scalar set reads as: -1 for each number, collect on and sys_val_chk off.
  const std::string SCALARS = "threshold=-1 max_handles=-1 cache_size=-1 collect=1 sys_val_chk=0";
  const read_case cases[] = {
      {"an empty RCL file's image", image().bytes(), SCALARS},
      {"a debug list of two names", image().names(RCB_DEBUG, {"alpha", "beta"}).bytes(),
       "debug:[alpha|beta] " + SCALARS},
      {"one name in each list, blocks in list order",
       image()
           .names(RCB_PRECONDITION, {"n0"})
           .names(RCB_POSTCONDITION, {"n1"})
           .names(RCB_INVARIANT, {"n2"})
           .names(RCB_LOOP_INVARIANT, {"n3"})
           .names(RCB_LOOP_VARIANT, {"n4"})
           .names(RCB_DEBUG, {"n5"})
           .names(RCB_CHECK, {"n6"})
           .names(RCB_TRACE, {"n7"})
           .names(RCB_DEBUG_KEY, {"n8"})
           .bytes(),
       "precondition:[n0] postcondition:[n1] invariant:[n2] loop_invariant:[n3] "
       "loop_variant:[n4] debug:[n5] check:[n6] trace:[n7] debug_key:[n8] " +
           SCALARS},
      {"all-flags and every scalar",
       image()
           .set(rcb_word_all(RCB_POSTCONDITION), 1)
           .set(rcb_word_all(RCB_DEBUG_KEY), 1)
           .set(RCB_WORD_THRESHOLD, 100)
           .set(RCB_WORD_MAX_HANDLES, 20)
           .set(RCB_WORD_CACHE_SIZE, 4096)
           .set(RCB_WORD_COLLECT, 0)
           .set(RCB_WORD_SYS_VAL_CHK, 1)
           .bytes(),
       "postcondition:all debug_key:all threshold=100 max_handles=20 cache_size=4096 collect=0 "
       "sys_val_chk=1"},
      {"the extreme numbers",
       image().set(RCB_WORD_THRESHOLD, 0).set(RCB_WORD_CACHE_SIZE, 2147483647).bytes(),
       "threshold=0 max_handles=-1 cache_size=2147483647 collect=1 sys_val_chk=0"},
      {"names at the edges of what RCL can write",
       image()
           .names(RCB_CHECK, {"", std::string(63, 'x'), "Tab\there", "l\nf", "\xff\x80", "a b"})
           .bytes(),
       "check:[|" + std::string(63, 'x') + "|Tab\there|l\nf|\xff\x80|a b] " + SCALARS},
      {"the same name in two lists",
       image().names(RCB_PRECONDITION, {"a"}).names(RCB_POSTCONDITION, {"a"}).bytes(),
       "precondition:[a] postcondition:[a] " + SCALARS},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.what);
    rcb_error err;
    file_ptr f = load_exact(c.bytes, err);
    ASSERT_NE(f, nullptr) << err.message;
    // err was left uninitialised above, so a successful load has to write both its code and an
    // empty message.
    EXPECT_EQ(err.code, RCB_OK);
    EXPECT_STREQ(err.message, "");
    EXPECT_EQ(describe(f.get()), c.says);
  }
}

TEST(RcbLoad, RefusesEachFaultWithItsMessage) {
  for (const refusal_case& c : refusal_cases()) {
    SCOPED_TRACE(c.what);
    rcb_error err;
    int code = -1;
    EXPECT_EQ(load_exact(c.bytes, err, &code), nullptr);
    EXPECT_EQ(code, RCB_ERROR_FORMAT);
    EXPECT_EQ(err.code, RCB_ERROR_FORMAT);
    // The table's messages leave out the file name; the prefix is the name load_exact gives to
    // rcb_load.
    EXPECT_EQ(err.message, std::string("bad.rcb: ") + c.message);
  }
}

// Out-of-range arguments and null pointers are results, not crashes.
TEST(RcbLoad, TakesOutOfRangeArgumentsAsNothing) {
  rcb_error err;
  file_ptr f = load_exact(
      image().names(RCB_DEBUG, {"a"}).set(rcb_word_all(RCB_PRECONDITION), 1).bytes(), err);
  ASSERT_NE(f, nullptr);
  const rcb_list bad_list = static_cast<rcb_list>(RCB_LIST_COUNT);
  EXPECT_EQ(rcb_all(f.get(), bad_list), 0);
  EXPECT_EQ(rcb_count(f.get(), bad_list), 0u);
  EXPECT_EQ(rcb_name(f.get(), bad_list, 0, nullptr), nullptr);
  EXPECT_EQ(rcb_enabled(f.get(), bad_list, "a", 1), 0);
  EXPECT_EQ(rcb_enabled(f.get(), static_cast<rcb_list>(-1), "a", 1), 0);
  // The enum keyword is needed because a function of the same name hides the type.
  EXPECT_EQ(rcb_number(f.get(), static_cast<enum rcb_number>(RCB_NUMBER_COUNT)), -1);
  EXPECT_EQ(rcb_switch(f.get(), static_cast<enum rcb_switch>(RCB_SWITCH_COUNT)), 0);
  EXPECT_EQ(rcb_list_keyword(bad_list), nullptr);
  EXPECT_EQ(rcb_enabled(nullptr, RCB_DEBUG, "a", 1), 0);
  // One byte longer than the longest name that the cases above load.
  EXPECT_EQ(rcb_enabled(f.get(), RCB_DEBUG, std::string(64, 'a').c_str(), 64), 0);
  // The length counts, not the NUL: these two bytes must not match the listed name "a".
  EXPECT_EQ(rcb_enabled(f.get(), RCB_DEBUG, "a\0", 2), 0);
  rcb_close(nullptr);

  EXPECT_EQ(rcb_load("", 0, "x.rcb", nullptr, &err), RCB_ERROR_ARGUMENT);
  EXPECT_STREQ(err.message, "x.rcb: a null pointer was given");
  rcb_file* none = nullptr;
  // Null data with a size above 0 is a bad argument, but with size 0 it is an empty image, refused
  // for its format. The second call also shows that err may be null.
  EXPECT_EQ(rcb_load(nullptr, 5, nullptr, &none, &err), RCB_ERROR_ARGUMENT);
  EXPECT_EQ(rcb_load(nullptr, 0, nullptr, &none, nullptr), RCB_ERROR_FORMAT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(rcb_open(nullptr, &none, &err), RCB_ERROR_ARGUMENT);
  EXPECT_STREQ(err.message, "(no path): a null pointer was given");
}

// A prefix of a good image, and any one byte changed: the library either
// refuses it or reads what veltc writes back as exactly those bytes.
TEST(RcbLoad, TakesNoDamagedImageForAnother) {
  rcl::settings start;
  rcl::start_run(start);
  // Mixes lists of several names, an empty name, a single name and an all flag, so that the damage
  // below falls on different kinds of header words and on name blocks.
  for (const char* name : {"p", "q"}) rcl::add(start.lists[RCB_PRECONDITION], name);
  for (const char* name : {"alpha", "beta", ""}) rcl::add(start.lists[RCB_DEBUG], name);
  rcl::add(start.lists[RCB_DEBUG_KEY], "k");
  start.lists[RCB_CHECK].all = 1;
  std::vector<uint8_t> written = rcl::rcb_image(start);
  std::string good(written.begin(), written.end());

  // Stops one byte short of the whole image, so every prefix, the empty one included, must be
  // refused.
  for (size_t n = 0; n < good.size(); n++) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    rcb_error err;
    EXPECT_EQ(load_exact(good.substr(0, n), err), nullptr);
    EXPECT_NE(std::string(err.message), "");
  }
  for (size_t at = 0; at < good.size(); at++) {
    // A value may equal the byte already there; the image is then undamaged and passes by loading
    // and writing back the same.
    for (int value : {0x00, 0x01, 0x02, 0x22, 0x7f, 0x80, 0xff}) {
      std::string bad = good;
      bad[at] = static_cast<char>(value);
      SCOPED_TRACE("byte " + std::to_string(at) + " set to " + std::to_string(value));
      rcb_error err;
      file_ptr f = load_exact(bad, err);
      // Loading is allowed only if nothing was lost: the settings read back through the file are
      // written as an image again, and a changed byte that the library had ignored would show as a
      // difference.
      if (f) {
        std::vector<uint8_t> again = rcl::rcb_image(testsupport::settings_of(f.get()));
        EXPECT_EQ(std::string(again.begin(), again.end()), bad) << testsupport::hex_dump(bad);
      } else {
        EXPECT_NE(std::string(err.message), "");
      }
    }
  }
}

}  // namespace

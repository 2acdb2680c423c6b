// The round trip in the process, over RCL files generated from a fixed seed:
// compile, read the RCB image back as text in each layout, compile that text,
// and get the same image, with no message on the way back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "rcb.h"
#include "rcbdump/rcl_writer.h"
#include "rcl/rcb_writer.h"
#include "run_program.h"
#include "veltc/run.h"

namespace {

// Writes random RCL files that veltc accepts: every statement kind, keywords
// in mixed case, missing colons, all the separators, names written as
// identifiers (capitals too) and as literal strings of any byte but the double
// quote, a few names shared between statements so that lists overlap.
class rcl_generator {
 public:
  // The same seed gives the same files only with the same standard library: the standard fixes
  // what mt19937 yields, but not how uniform_int_distribution uses it.
  explicit rcl_generator(unsigned seed) : rng_(seed) {}

  // Makes 0 to 15 statements, so an empty file is among the inputs. The separator after each
  // statement keeps it apart from the next keyword.
  std::string file() {
    std::string text;
    int statements = pick(16);
    for (int i = 0; i < statements; i++) text += statement() + separator();
    return text;
  }

 private:
  // Gives 0 to n - 1, both included; n must be at least 1, or the range is invalid.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // True for percent of the 100 equally likely values: chance(5) holds for 0 to 4.
  bool chance(int percent) { return pick(100) < percent; }

  // Leaves the word as it is 70 times in 100; otherwise each small letter has an even chance of
  // becoming a capital. Underscores are kept.
  std::string mixed_case(const char* word) {
    std::string text = word;
    if (chance(70)) return text;
    for (char& c : text)
      if (c >= 'a' && c <= 'z' && chance(50)) c = static_cast<char>(c - 'a' + 'A');
    return text;
  }

  // The number passed to pick must match the number of entries. No entry is empty, so two words
  // with a separator between them do not run together.
  std::string separator() {
    static const char* const SEPARATORS[] = {" ", "\n",   "  ",   "\t",   ",",
                                             ";", "\r\n", " ,; ", "\x1a", "\xa0"};
    return SEPARATORS[pick(10)];
  }

  std::string identifier() {
    static const char FIRST[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char REST[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    // The - 1 leaves out the zero byte that ends the array, which would otherwise turn up in
    // names.
    std::string text(1, FIRST[pick(sizeof FIRST - 1)]);
    // The length includes the first letter: 63 in about 5 names of 100, otherwise 1 to 12.
    int length = chance(5) ? 63 : 1 + pick(12);
    while (static_cast<int>(text.size()) < length) text += REST[pick(sizeof REST - 1)];
    return text;
  }

  std::string literal() {
    std::string text;
    int length = chance(5) ? 63 : pick(10);
    for (int i = 0; i < length; i++) {
      // Gives 1 to 255, so a literal holds no zero byte. A double quote is dropped and not
      // replaced, so the text can be shorter than length.
      char c = static_cast<char>(1 + pick(255));
      if (c != '"') text += c;
    }
    return '"' + text + '"';
  }

  std::string name() {
    static const char* const SHARED[] = {"a",          "b",         "c",          "B",
                                         "\"B\"",      "\"all\"",   "\"\"",       "\"x y\"",
                                         "debug_keys", "\"debug\"", "\"Parser\"", "\"1st\""};
    // Half the names come from SHARED, a quarter are new identifiers and a quarter are literals.
    // The shared half is what makes names recur across statements.
    switch (pick(4)) {
      case 0:
      case 1:
        return SHARED[pick(12)];
      case 2: {
        // An identifier that folds to a keyword would be the keyword: quote it.
        std::string id = identifier();
        // is_identifier refuses capitals, so it is asked about a lower-case copy. An id of "All"
        // folds to the keyword all and gets quotes, while "Abc" is written bare with its capital.
        std::string lower = id;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return rcbdump::is_identifier(lower) ? id : "\"" + id + "\"";
      }
      default:
        return literal();
    }
  }

  std::string statement() {
    // The first two keywords are listed twice, giving each 2 chances in 11 against 1 for the
    // others, so that both often occur in one file.
    static const char* const LISTS[] = {"precondition",  "postcondition", "precondition",
                                        "postcondition", "invariant",     "loop_invariant",
                                        "loop_variant",  "debug",         "check",
                                        "trace",         "debug_key"};
    static const char* const NUMBERS[] = {"threshold", "max_handles", "cache_size"};
    static const char* const SWITCHES[] = {"collect", "sys_val_chk"};
    std::string keyword;
    std::string value;
    // Of the ten values, 0 to 6 make a list statement, 7 and 8 a number, and 9 a switch.
    int kind = pick(10);
    if (kind < 7) {
      keyword = LISTS[pick(11)];
      int how = pick(10);
      if (how < 2) {
        value = mixed_case("none");
      } else if (how < 4) {
        value = mixed_case("all");
      } else {
        // One time in ten this gives 17 to 46 names, enough to pass the 16 that the test counts as
        // a long list; otherwise 1 to 5.
        int names = chance(10) ? 17 + pick(30) : 1 + pick(5);
        for (int i = 0; i < names; i++) value += (i ? separator() : "") + name();
      }
    } else if (kind < 9) {
      keyword = NUMBERS[pick(3)];
      // One time in five the number is one of the three largest, 2147483645 to 2147483647, which a
      // uniform draw would hardly ever hit.
      uint32_t n = chance(20) ? 2147483647u - pick(3)
                              : std::uniform_int_distribution<uint32_t>(0, 2147483647u)(rng_);
      // Up to two leading zeros: 7 may be written 007, which must compile to the same image as 7.
      value = std::string(pick(3), '0') + std::to_string(n);
    } else {
      keyword = SWITCHES[pick(2)];
      value = mixed_case(chance(50) ? "on" : "off");
    }
    // Without the colon, the separator added below still parts keyword and value.
    std::string colon = chance(10) ? "" : separator() + ":";
    return mixed_case(keyword.c_str()) + colon + separator() + value;
  }

  // All draws share this engine, so adding or moving one changes the files generated after it.
  std::mt19937 rng_;
};

// Compiles text into s; returns veltc's result, with its messages in messages.
int compile(const std::string& text, rcl::settings& s, std::string& messages) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&buffer, &length);
  int result = veltc::compile(rcl::text_input(text), s, out);
  std::fclose(out);
  // The buffer and length of open_memstream are up to date only after a flush or close, so the
  // stream is closed first. The buffer is then ours to free.
  messages.assign(buffer, length);
  std::free(buffer);
  return result;
}

std::string as_string(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Images are compared, not the two RCL texts, because many texts compile to one image. Writing the
// second image out again must also give the same text.
TEST(RcbdumpRoundTrip, HoldsForGeneratedRclFiles) {
  rcl_generator generator(20240611);
  // How often the final lists met the cases that the statement order is for.
  int pre_names_post_names = 0, pre_all_post_names = 0, pre_names_post_all = 0, long_lists = 0;
  for (int i = 0; i < 3000; i++) {
    std::string original = generator.file();
    SCOPED_TRACE("file " + std::to_string(i) + ":\n" + original);
    rcl::settings first;
    std::string messages;
    // Only the result is checked here; messages must be empty just for the text that rcl_text
    // wrote.
    ASSERT_EQ(compile(original, first, messages), 0) << messages;
    std::string image = as_string(rcl::rcb_image(first));

    for (rcbdump::rcl_layout layout :
         {rcbdump::rcl_layout::wrapped, rcbdump::rcl_layout::one_per_line}) {
      SCOPED_TRACE(layout == rcbdump::rcl_layout::wrapped ? "wrapped" : "one per line");
      rcb_file* read = nullptr;
      rcb_error err;
      ASSERT_EQ(rcb_load(image.data(), image.size(), "first.rcb", &read, &err), RCB_OK)
          << err.message;
      std::string text = rcbdump::rcl_text(read, layout);
      // text is a string of its own, so the file can be closed now and read used again for the
      // second image.
      rcb_close(read);

      rcl::settings second;
      ASSERT_EQ(compile(text, second, messages), 0) << text << messages;
      EXPECT_EQ(messages, "") << text;
      std::string again = as_string(rcl::rcb_image(second));
      EXPECT_EQ(again, image) << text << "\nfirst:\n"
                              << testsupport::hex_dump(image) << "second:\n"
                              << testsupport::hex_dump(again);
      ASSERT_EQ(rcb_load(again.data(), again.size(), "second.rcb", &read, &err), RCB_OK)
          << err.message;
      EXPECT_EQ(rcbdump::rcl_text(read, layout), text);
      rcb_close(read);
    }

    const rcl::name_list& pre = first.lists[RCB_PRECONDITION];
    const rcl::name_list& post = first.lists[RCB_POSTCONDITION];
    pre_names_post_names += pre.count > 0 && post.count > 0;
    pre_all_post_names += pre.all && post.count > 0;
    pre_names_post_all += pre.count > 0 && post.all;
    for (const rcl::name_list& list : first.lists) long_lists += list.count > 16;
  }
  // These fail if the generator stops producing such files; the round trip would otherwise pass
  // without having tried them.
  EXPECT_GT(pre_names_post_names, 0);
  EXPECT_GT(pre_all_post_names, 0);
  EXPECT_GT(pre_names_post_all, 0);
  EXPECT_GT(long_lists, 0);
}

}  // namespace

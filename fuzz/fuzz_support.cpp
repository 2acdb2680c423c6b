/*
 * Compiles RCL text in memory and tests the settings, the RCB image and the way back from image to
 * text. Each test goes through check, which aborts at the first failure, so a later line may rely
 * on what an earlier one tested. check_image takes the lists' byte sizes from rcl::compute, which
 * check_settings holds against the names themselves. check_round_trip runs compile_in_memory again
 * on the text written from an image.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "rcb.h"
#include "rcb_format.h"
#include "rcb_settings.h"
#include "rcbdump/rcl_writer.h"
#include "rcl/rcb_writer.h"
#include "veltc/run.h"

namespace fuzz {

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "check failed: %s\n", what);
  // Printing stops at the first NUL, so arbitrary bytes have to pass through quoted to be shown
  // whole.
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

void compile_in_memory(const std::string& text, compiled& c) {
  testsupport::captured_output out;
  c.result = veltc::compile(rcl::text_input(text), c.s, out.file());
  c.messages = out.text();
  // The image is built after a failed run too, from the settings it left, so callers can check it
  // whatever the result.
  c.image = rcl::rcb_image(c.s);
}

void check_settings(const rcl::settings& s) {
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    const rcl::name_list& list = s.lists[i];
    std::string which = rcl::LISTS[i].keyword;
    check(list.all == 0 || list.all == 1, "an all-flag is 0 or 1", which);
    check(list.count >= 0, "a count is not negative", which);
    std::vector<std::string_view> names = rcl::names_of(list);
    // The cast relies on the test above: a count of -1 would turn into a huge size.
    check(names.size() == static_cast<size_t>(list.count),
          "a list holds as many names as its count", which);
    check(list.all == 0 || list.count == 0, "a list set to all holds no names", which);
    std::unordered_set<std::string_view> seen;
    size_t bytes = 0;
    for (std::string_view name : names) {
      check(name.size() <= static_cast<size_t>(RCB_MAX_NAME), "a name is at most 63 bytes",
            which + ": " + quoted(std::string(name)));
      check(name.find('"') == std::string_view::npos, "a name holds no double quote", which);
      check(seen.insert(name).second, "no list holds a name twice",
            which + ": " + quoted(std::string(name)));
      // Names a and bcd come to 2 + 4 = 6 bytes; a list without names comes to 0.
      bytes += name.size() + 1;
    }
    check(bytes == static_cast<size_t>(rcl::compute(list)),
          "a byte size is the names' lengths plus one each", which);
    check(rcl::block(list).size() == bytes, "a name block is as long as its byte size", which);
  }
  for (int32_t number : {s.threshold, s.handles, s.cache})
    check(number >= -1, "a number is at least -1");
  for (int32_t on : {s.collect, s.sysval}) check(on == 0 || on == 1, "a switch is 0 or 1");
}

void check_image(const rcl::settings& s, const std::vector<uint8_t>& image) {
  size_t size = RCB_HEADER_BYTES;
  for (const rcl::name_list& list : s.lists) size += static_cast<size_t>(rcl::compute(list));
  // Has to come before the reads below, which would run past the end of a shorter image.
  check(image.size() == size, "the RCB image is 132 bytes plus the byte sizes of the lists");
  // Word w starts at byte 4 * w, so the 132 header bytes hold words 0 to 32. The signed cast lets
  // a stored -1 equal a setting of -1.
  auto word = [&image](int w) { return static_cast<int32_t>(rcb_get_word(image.data() + 4 * w)); };
  check(word(0) == RCB_MAGIC, "the image begins with the magic number");
  std::string blocks;
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    const rcl::name_list& list = s.lists[i];
    check(word(rcb_word_all(i)) == list.all && word(rcb_word_count(i)) == list.count &&
              word(rcb_word_bytes(i)) == rcl::compute(list),
          "the header words of a list are its all-flag, count and byte size",
          rcl::LISTS[i].keyword);
    blocks += rcl::block(list);
  }
  check(word(RCB_WORD_THRESHOLD) == s.threshold && word(RCB_WORD_MAX_HANDLES) == s.handles &&
            word(RCB_WORD_CACHE_SIZE) == s.cache && word(RCB_WORD_COLLECT) == s.collect &&
            word(RCB_WORD_SYS_VAL_CHK) == s.sysval,
        "the scalar header words are the settings");
  check(std::string(image.begin() + RCB_HEADER_BYTES, image.end()) == blocks,
        "the name blocks follow the header in list order");
}

void check_round_trip(const std::vector<uint8_t>& image) {
  rcb_file* file = nullptr;
  // Zeroed because err.message is made into a string even when the load succeeds, and so has to be
  // terminated.
  rcb_error err{};
  check(rcb_load(image.data(), image.size(), "image", &file, &err) == RCB_OK,
        "the library takes an image veltc wrote", err.message);
  check(rcl::rcb_image(testsupport::settings_of(file)) == image,
        "what the library read gives the image back");
  std::string text = rcbdump::rcl_text(file);
  rcb_close(file);
  check(text.find('\0') == std::string::npos, "the RCL text holds no NUL byte", quoted(text));
  compiled back;
  compile_in_memory(text, back);
  // A warning leaves the result at 0, so the messages are tested as well.
  check(back.result == 0 && back.messages.empty(), "the RCL text compiles without a message",
        quoted(text) + "\n" + back.messages);
  check(back.image == image, "the RCL text compiles to the image it was written for", quoted(text));
}

std::string quoted(const std::string& bytes) {
  std::string text = "\"";
  // Unsigned, so that bytes from 0x80 up stay positive: 0xff becomes \xff, four characters that
  // fit the buffer with their NUL.
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    }
  }
  return text + "\"";
}

}  // namespace fuzz

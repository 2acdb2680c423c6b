/*
 * Checks an RCB image and copies it into settings. read_rcb empties the output and read_image then
 * works in stages: header length and magic, the counts and byte sizes of all lists, the name
 * blocks, and last the numbers and switches. The order matters, because later stages rely on the
 * bounds that earlier ones proved. The first fault ends the reading: fail stores its message, and
 * the false it returns is passed straight up.
 */
#include "rcb_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace rcbdump {

namespace {

// Sets why from a printf format; always returns false, so that a check reads
// `return fail(why, ...)`.
__attribute__((format(printf, 2, 3))) bool fail(std::string& why, const char* format, ...) {
  // A longer message is cut to 255 characters and still NUL-ended.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  why = text;
  return false;
}

// Reads the header word at byte 4 * index, so word 3 is bytes 12 to 15. There is no bounds check:
// the caller must have seen a complete header.
int32_t word(const uint8_t* data, int index) {
  return static_cast<int32_t>(rcb::get_u32_le(data + 4 * index));
}

// Splits one list's block into its names and enters them, after the header
// words of the list have been checked against each other.
bool read_block(std::string_view block, int list, int32_t count, veltc::name_list& names,
                std::string& why) {
  const char* keyword = veltc::LISTS[list].keyword;
  // Without this, "a\0b" with a count of 1 would pass the NUL count and its last byte would be
  // ignored. An empty block passes and then needs a count of 0.
  if (!block.empty() && block.back() != '\0')
    return fail(why, "the %s name block does not end with a NUL byte", keyword);
  size_t nuls = 0;
  for (char c : block) nuls += c == '\0';
  if (nuls != static_cast<size_t>(count))
    return fail(why, "the %s name block holds %zu NUL-ended names, but its count is %d", keyword,
                nuls, static_cast<int>(count));

  // The block holds exactly count NULs, so each find succeeds. For "ab\0c\0", begin goes 0, 3, 5
  // and the names are "ab" and "c".
  size_t begin = 0;
  for (int32_t i = 1; i <= count; i++) {
    size_t end = block.find('\0', begin);
    std::string_view name = block.substr(begin, end - begin);
    begin = end + 1;
    if (name.find('"') != std::string_view::npos)
      return fail(why, "name %d of the %s list holds a double quote, which RCL cannot express",
                  static_cast<int>(i), keyword);
    if (name.size() > static_cast<size_t>(rcb::MAX_NAME_LENGTH))
      return fail(why, "name %d of the %s list is %zu bytes long; RCL names have at most %d",
                  static_cast<int>(i), keyword, name.size(), rcb::MAX_NAME_LENGTH);
    // add reports success for a name already in the list but leaves count as it was, which is how
    // a repeat shows.
    int32_t before = names.count;
    if (!veltc::add(names, name))
      return fail(why, names.failure == veltc::ADD_NO_MEMORY
                           ? "out of memory"
                           : "a name list is larger than an RCB file can hold");
    if (names.count == before)
      return fail(why, "name %d of the %s list repeats an earlier name of that list",
                  static_cast<int>(i), keyword);
  }
  return true;
}

bool read_image(const uint8_t* data, size_t size, veltc::settings& out, std::string& why) {
  if (size < static_cast<size_t>(rcb::RCB_HEADER_BYTES))
    return fail(why, "the file is %zu bytes long, shorter than the %d-byte header", size,
                rcb::RCB_HEADER_BYTES);
  int32_t magic = word(data, 0);
  if (magic != rcb::RCB_MAGIC)
    return fail(why, "the magic number is %d, not %d: this is no RCB file", static_cast<int>(magic),
                static_cast<int>(rcb::RCB_MAGIC));

  // Every block's place follows from the byte sizes before it, so all of them
  // must be sound before any block is looked at.
  int64_t total = rcb::RCB_HEADER_BYTES;
  for (int list = 0; list < rcb::RCB_LIST_COUNT; list++) {
    const char* keyword = veltc::LISTS[list].keyword;
    int32_t count = word(data, rcb::word_count(list));
    int32_t bytes = word(data, rcb::word_bytes(list));
    if (count < 0)
      return fail(why, "the %s list has a negative name count (%d)", keyword,
                  static_cast<int>(count));
    if (bytes < 0)
      return fail(why, "the %s list has a negative byte size (%d)", keyword,
                  static_cast<int>(bytes));
    // Summed in 64 bits, since several sizes near 2^31 would overflow an int32_t.
    total += bytes;
  }
  // Equality also rules out trailing bytes and keeps every block slice below inside data.
  if (static_cast<uint64_t>(total) != size)
    return fail(why,
                "the header and the byte sizes of the name blocks add up to %lld bytes, "
                "but the file is %zu bytes long",
                static_cast<long long>(total), size);

  size_t offset = rcb::RCB_HEADER_BYTES;
  for (int list = 0; list < rcb::RCB_LIST_COUNT; list++) {
    const char* keyword = veltc::LISTS[list].keyword;
    int32_t all = word(data, rcb::word_all(list));
    int32_t count = word(data, rcb::word_count(list));
    size_t bytes = static_cast<size_t>(word(data, rcb::word_bytes(list)));
    std::string_view block(reinterpret_cast<const char*>(data) + offset, bytes);
    // Blocks follow one another without gaps, in list order.
    offset += bytes;
    if (!read_block(block, list, count, out.lists[list], why)) return false;
    if (all != 0 && all != 1)
      return fail(why, "the %s list has the all-flag %d, not 0 or 1", keyword,
                  static_cast<int>(all));
    if (all == 1 && count > 0)
      return fail(why, "the %s list is set to all but also holds %d names", keyword,
                  static_cast<int>(count));
    out.lists[list].all = all;
  }

  for (const veltc::scalar_row& scalar : veltc::SCALARS) {
    int32_t value = word(data, scalar.word);
    if (scalar.kind == veltc::SCALAR_SWITCH && value != 0 && value != 1)
      return fail(why, "%s is %d, not 0 (off) or 1 (on)", scalar.keyword, static_cast<int>(value));
    if (scalar.kind == veltc::SCALAR_NUMBER && value < -1)
      return fail(why, "%s is %d; RCL numbers are 0 to 2147483647, or -1 for not set",
                  scalar.keyword, static_cast<int>(value));
  }
  // Scalars are stored only once all of them have passed.
  for (const veltc::scalar_row& scalar : veltc::SCALARS)
    out.*scalar.member = word(data, scalar.word);
  return true;
}

}  // namespace

bool read_rcb(const uint8_t* data, size_t size, veltc::settings& out, std::string& why) {
  // Names left in out from an earlier use would otherwise count as repeats.
  out = veltc::settings{};
  return read_image(data, size, out, why);
}

}  // namespace rcbdump

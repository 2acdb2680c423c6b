#include "rcb_writer.h"

namespace veltc {

std::array<int32_t, rcb::RCB_HEADER_WORDS> rcb_header(const settings& s) {
  std::array<int32_t, rcb::RCB_HEADER_WORDS> table{};
  table[0] = rcb::RCB_MAGIC;
  for (int i = 0; i < rcb::RCB_LIST_COUNT; i++) {
    table[rcb::word_all(i)] = s.lists[i].all;
    table[rcb::word_count(i)] = s.lists[i].count;
    table[rcb::word_bytes(i)] = compute(s.lists[i]);
  }
  for (const scalar_row& row : SCALARS) table[row.word] = s.*row.member;
  return table;
}

bool emit_rcb(const settings& s, const std::function<bool(const void*, size_t)>& emit) {
  uint8_t header[rcb::RCB_HEADER_BYTES];
  std::array<int32_t, rcb::RCB_HEADER_WORDS> table = rcb_header(s);
  for (int w = 0; w < rcb::RCB_HEADER_WORDS; w++)
    rcb::put_u32_le(header + 4 * w, static_cast<uint32_t>(table[w]));
  if (!emit(header, sizeof header)) return false;
  // Each list already keeps its names packed as its block.
  for (const name_list& list : s.lists) {
    if (!list.names.empty() && !emit(list.names.data(), list.names.size())) return false;
  }
  return true;
}

std::vector<uint8_t> rcb_image(const settings& s) {
  std::vector<uint8_t> image;
  emit_rcb(s, [&image](const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    image.insert(image.end(), bytes, bytes + size);
    return true;
  });
  return image;
}

}  // namespace veltc

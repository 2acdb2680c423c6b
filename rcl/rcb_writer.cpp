/*
 * Lays settings out as an RCB file: header words are built as integers, then stored as bytes, with
 * the lists' name blocks behind them. The pieces borrow their memory, so s must stay unchanged
 * while they are in use; rcb_image copies them into one buffer.
 */
#include "rcl/rcb_writer.h"

namespace rcl {

std::array<int32_t, RCB_HEADER_WORDS> rcb_header(const settings& s) {
  std::array<int32_t, RCB_HEADER_WORDS> table{};
  table[0] = RCB_MAGIC;
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    table[rcb_word_all(i)] = s.lists[i].all;
    table[rcb_word_count(i)] = s.lists[i].count;
    table[rcb_word_bytes(i)] = compute(s.lists[i]);
  }
  for (const scalar_row& row : SCALARS) table[row.word] = s.*row.member;
  return table;
}

void gather_rcb(const settings& s, rcb_pieces& out) {
  std::array<int32_t, RCB_HEADER_WORDS> table = rcb_header(s);
  for (int w = 0; w < RCB_HEADER_WORDS; w++)
    rcb_put_word(out.header + 4 * w, static_cast<uint32_t>(table[w]));
  // Points into out itself, so a copy of out would still refer to the original's header.
  out.piece[0] = {out.header, sizeof out.header};
  out.count = 1;
  // Each list already keeps its names packed as its block.
  for (const name_list& list : s.lists) {
    if (list.names.empty()) continue;
    // iovec's base pointer is not const, hence the cast.
    out.piece[out.count++] = {const_cast<char*>(list.names.data()), list.names.size()};
  }
}

std::vector<uint8_t> rcb_image(const settings& s) {
  rcb_pieces pieces;
  gather_rcb(s, pieces);
  std::vector<uint8_t> image;
  for (int i = 0; i < pieces.count; i++) {
    const uint8_t* bytes = static_cast<const uint8_t*>(pieces.piece[i].iov_base);
    image.insert(image.end(), bytes, bytes + pieces.piece[i].iov_len);
  }
  return image;
}

}  // namespace rcl

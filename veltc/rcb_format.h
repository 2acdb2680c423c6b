// The RCB file: the binary control file that veltc writes and rcbdump reads.
//
// Every integer is a 32-bit two's-complement word in little-endian byte order.
// The header is 33 words (132 bytes):
//
//   word  byte  contents
//   0     0     RCB_MAGIC (823)
//   1+3i  4+12i   all-flag of list i (1: every name, 0: only the names given)
//   2+3i  8+12i   number of names in list i
//   3+3i  12+12i  byte size of list i's name block
//   28    112   threshold     (-1: not set)
//   29    116   max_handles   (-1: not set)
//   30    120   cache_size    (-1: not set)
//   31    124   collect       (1 on, 0 off)
//   32    128   sys_val_chk   (1 on, 0 off)
//
// for the nine lists i = 0..8 in the order of rcb_list below. From byte 132 on
// follows one name block for each list whose byte size is not 0, in list order:
// the list's names, each followed by one NUL byte, with nothing between blocks
// and nothing after the last one.
#pragma once

#include <cstdint>

namespace rcb {

constexpr int32_t RCB_MAGIC = 823;
constexpr int RCB_HEADER_WORDS = 33;
constexpr int RCB_HEADER_BYTES = 4 * RCB_HEADER_WORDS;
constexpr int RCB_LIST_COUNT = 9;

// ORDER: the RCB header's list order; veltc::LISTS follows it.
enum rcb_list {
  LIST_PRE,
  LIST_POST,
  LIST_INV,
  LIST_LINV,
  LIST_LVAR,
  LIST_DB,
  LIST_CHK,
  LIST_TRACE,
  LIST_KEY
};

/// Word offsets of list i's three header words.
constexpr int word_all(int list) { return 1 + 3 * list; }
constexpr int word_count(int list) { return 2 + 3 * list; }
constexpr int word_bytes(int list) { return 3 + 3 * list; }

/// Word offsets of the five scalar settings.
constexpr int WORD_THRESHOLD = 28;
constexpr int WORD_HANDLES = 29;
constexpr int WORD_CACHE = 30;
constexpr int WORD_COLLECT = 31;
constexpr int WORD_SYSVAL = 32;

/// The longest name that an RCL file can give (an identifier or a literal
/// string), and so the longest in an RCB file.
constexpr int MAX_NAME_LENGTH = 63;

/// Stores value at p as a 32-bit little-endian word.
inline void put_u32_le(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

/// The 32-bit little-endian word at p.
inline uint32_t get_u32_le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace rcb

// Hand-made RCB images for the rcbdump tests. The word numbers are written out
// here rather than taken from the layout header, so that a mistake there shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "le_words.h"

namespace rcbtest {

// Header words by number (word w lies at byte 4 * w).
constexpr int W_MAGIC = 0;
constexpr int W_THRESHOLD = 28;
constexpr int W_HANDLES = 29;
constexpr int W_CACHE = 30;
constexpr int W_COLLECT = 31;
constexpr int W_SYSVAL = 32;

// Lists in header order: precondition 0, postcondition 1, invariant 2,
// loop_invariant 3, loop_variant 4, debug 5, check 6, trace 7, debug_key 8.
constexpr int L_PRE = 0, L_POST = 1, L_INV = 2, L_LINV = 3, L_LVAR = 4, L_DB = 5, L_CHK = 6,
              L_TRACE = 7, L_KEY = 8;
constexpr int w_all(int list) { return 1 + 3 * list; }
constexpr int w_count(int list) { return 2 + 3 * list; }
constexpr int w_bytes(int list) { return 3 + 3 * list; }

/// An RCB image under construction; starts as veltc writes an empty RCL file.
struct image {
  int32_t words[33] = {823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
                       0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0};
  std::string blocks;  // everything after the header

  /// Sets header word w to value.
  image& set(int w, int32_t value) {
    words[w] = value;
    return *this;
  }
  /// Gives list its names: count, byte size and block (call in list order).
  image& names(int list, std::initializer_list<std::string> list_names) {
    std::string block;
    for (const std::string& name : list_names) block += name + '\0';
    words[w_count(list)] = static_cast<int32_t>(list_names.size());
    words[w_bytes(list)] = static_cast<int32_t>(block.size());
    blocks += block;
    return *this;
  }
  /// Appends raw bytes after the header and the blocks so far.
  image& append(const std::string& raw) {
    blocks += raw;
    return *this;
  }
  /// The file's bytes: each word little-endian, then the blocks.
  std::string bytes() const {
    return testsupport::le_words(std::vector<int32_t>(std::begin(words), std::end(words))) + blocks;
  }
};

}  // namespace rcbtest

// Hand-made RCB images for librcb's and rcbdump's tests, built on the layout
// header (rcb_format.h). The writer's tests spell the header's words out as
// numbers, so a mistake in the layout header shows there.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "le_words.h"
#include "rcb_format.h"

namespace rcbtest {

/// An RCB image under construction; starts as veltc writes an empty RCL file.
struct image {
  int32_t words[RCB_HEADER_WORDS] = {823, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 0,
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
    words[rcb_word_count(list)] = static_cast<int32_t>(list_names.size());
    words[rcb_word_bytes(list)] = static_cast<int32_t>(block.size());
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

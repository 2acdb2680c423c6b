// The one encoder of the tests from 32-bit words to the bytes of an RCB file.
// It is written out here, not taken from the layout header, so that a mistake
// there shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

/// The words, each as four bytes, least significant first.
inline std::string le_words(const std::vector<int32_t>& words) {
  std::string bytes;
  for (int32_t word : words) {
    uint32_t u = static_cast<uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((u >> shift) & 0xff);
  }
  return bytes;
}

}  // namespace testsupport

// The fast hash of a name list's index: one 64x64->128-bit multiply for each
// 16 bytes of a name and one to finish, under a seed drawn at random once a
// run. The seed keeps typical names apart whatever they are, but this hash
// is not keyed in the strong sense: someone who knows it may find names that
// collide under every seed. The index watches for that (name_index.cpp) and
// falls back to the keyed hash of name_hash.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace veltc {

/// The seed of the fast hash: random, three words.
struct fast_seed {
  uint64_t s0, s1, s2;
};

namespace fast_hash_detail {

__extension__ typedef unsigned __int128 wide_product;

// The two halves of the full product of a and b folded into one word: every
// bit of either depends on every bit of both.
inline uint64_t folded_product(uint64_t a, uint64_t b) {
  wide_product p = static_cast<wide_product>(a) * b;
  return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

inline uint64_t word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The hash of a name of n bytes from h, the state after its whole blocks, and
// its last 0 to 16 bytes (left of them) at tail, which may be read 16 bytes.
inline uint32_t finish(const fast_seed& seed, uint64_t h, const char* tail, size_t left, size_t n) {
  // Masked in place of a byte at a time, whose branches a mix of name lengths
  // mispredicts.
  uint64_t a = word(tail), b = word(tail + 8);
  a = left >= 8 ? a : a & ((uint64_t{1} << (8 * left)) - 1);
  b = left <= 8 ? 0 : b & (~uint64_t{0} >> (8 * (16 - left)));
  h = folded_product(a ^ seed.s1, b ^ h);
  return static_cast<uint32_t>(folded_product(h ^ seed.s2, seed.s1 ^ n));
}

}  // namespace fast_hash_detail

/// The 32-bit fast hash of the n bytes at data under seed, for bytes that may
/// be read on to the end of the 16-byte block holding their last byte:
/// n / 16 * 16 + 16 bytes from data. In the host's byte order: the hash is
/// never written anywhere.
inline uint32_t fast_hash_padded(const fast_seed& seed, const char* data, size_t n) {
  using namespace fast_hash_detail;
  uint64_t h = seed.s0 ^ n;
  size_t left = n;
  for (; left > 16; left -= 16, data += 16)
    h = folded_product(word(data) ^ seed.s1, word(data + 8) ^ h);
  return finish(seed, h, data, left, n);
}

/// fast_hash_padded(seed, data, n) for n bytes that may be followed by
/// anything or nothing.
inline uint32_t fast_hash(const fast_seed& seed, const char* data, size_t n) {
  using namespace fast_hash_detail;
  uint64_t h = seed.s0 ^ n;
  size_t left = n;
  for (; left > 16; left -= 16, data += 16)
    h = folded_product(word(data) ^ seed.s1, word(data + 8) ^ h);
  char tail[16] = {};
  std::memcpy(tail, data, left);
  return finish(seed, h, tail, left, n);
}

}  // namespace veltc

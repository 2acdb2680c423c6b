/* Inside librcb: the fast hash of its name index. One 64x64->128-bit multiply
 * for each 16 bytes of a name and one to finish, under a seed drawn at random
 * for each file. The seed keeps typical names apart whatever they are, but
 * this hash is not keyed in the strong sense: someone who knows it may find
 * names that collide under every seed. The index watches for that
 * (rcb_index.c) and falls back to the keyed hash of name_hash.h. C99 with
 * GCC's or clang's 128-bit integers, or a portable product without them.
 * Never installed. */
#ifndef RCB_FAST_HASH_H
#define RCB_FAST_HASH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* The seed of the fast hash: three random words. */
struct rcb_fast_seed {
  uint64_t s0, s1, s2;
};

/* The two halves of the full product of a and b folded into one word: every
 * bit of either depends on every bit of both. */
static inline uint64_t rcb_folded_product(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ typedef unsigned __int128 wide;
  wide p = (wide)a * b;
  return (uint64_t)p ^ (uint64_t)(p >> 64);
#else
  uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  uint64_t low = a0 * b0, mid1 = a1 * b0, mid2 = a0 * b1, high = a1 * b1;
  uint64_t carry = ((low >> 32) + (mid1 & 0xffffffffu) + (mid2 & 0xffffffffu)) >> 32;
  return (low + (mid1 << 32) + (mid2 << 32)) ^ (high + (mid1 >> 32) + (mid2 >> 32) + carry);
#endif
}

/* The host-order words at p, of 8 and 4 bytes. The hash is never stored. */
static inline uint64_t rcb_word64(const unsigned char* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}

static inline uint64_t rcb_word32(const unsigned char* p) {
  uint32_t w;
  memcpy(&w, p, 4);
  return w;
}

/* The 64-bit fast hash of the n bytes at data under seed. Reads no byte past
 * them: the last 1 to 16 are taken as two words that may overlap, which
 * together hold every one of them once the length is mixed in. */
static inline uint64_t rcb_fast_hash(const struct rcb_fast_seed* seed, const void* data, size_t n) {
  const unsigned char* p = (const unsigned char*)data;
  uint64_t h = seed->s0 ^ n;
  size_t left = n;
  for (; left > 16; left -= 16, p += 16)
    h = rcb_folded_product(rcb_word64(p) ^ seed->s1, rcb_word64(p + 8) ^ h);
  uint64_t a = 0, b = 0;
  if (left > 8) {
    a = rcb_word64(p);
    b = rcb_word64(p + left - 8);
  } else if (left >= 4) {
    a = rcb_word32(p);
    b = rcb_word32(p + left - 4);
  } else if (left > 0) {
    a = (uint64_t)p[0] << 16 | (uint64_t)p[left / 2] << 8 | p[left - 1];
  }
  h = rcb_folded_product(a ^ seed->s1, b ^ h);
  return rcb_folded_product(h ^ seed->s2, seed->s1 ^ n);
}

#endif

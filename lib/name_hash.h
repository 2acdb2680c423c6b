/* The hashes of a name, shared by the compiler's name lists and the RCB
 * library's index: one family, one seed, written once.
 *
 * The keyed hash is SipHash-1-3 (one compression round, three finalisation
 * rounds) with a 128-bit key: without the key, names cannot be chosen to
 * collide, so crafted input costs what typical input costs.
 *
 * The fast hash is one 64x64->128-bit multiply for each 16 bytes of a name and
 * one to finish, under a seed that comes from the key. The seed keeps typical
 * names apart whatever they are, but this hash is not keyed in the strong
 * sense: someone who knows it may find names that collide under every seed.
 * Each index watches for that (name_flood_guard.h) and falls back to the
 * keyed hash.
 *
 * C99 and C++, with GCC's or clang's 128-bit integers or a portable product
 * without them; internal to the project, never installed. */
#ifndef VELT_NAME_HASH_H
#define VELT_NAME_HASH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct name_hash_key {
  uint64_t k0, k1;
} name_hash_key;

/* The key of a process: random, drawn once per call. Fuzz builds
 * (VELT_FIXED_HASH_KEY) use a fixed key, so that a finding replays. */
name_hash_key name_hash_new_key(void);

/* The running state of one hash. */
typedef struct name_hash_state {
  uint64_t v0, v1, v2, v3;
} name_hash_state;

static inline uint64_t name_hash_rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

/* One SipHash round over the state. */
static inline void name_hash_round(name_hash_state* s) {
  s->v0 += s->v1;
  s->v1 = name_hash_rotl(s->v1, 13);
  s->v1 ^= s->v0;
  s->v0 = name_hash_rotl(s->v0, 32);
  s->v2 += s->v3;
  s->v3 = name_hash_rotl(s->v3, 16);
  s->v3 ^= s->v2;
  s->v0 += s->v3;
  s->v3 = name_hash_rotl(s->v3, 21);
  s->v3 ^= s->v0;
  s->v2 += s->v1;
  s->v1 = name_hash_rotl(s->v1, 17);
  s->v1 ^= s->v2;
  s->v2 = name_hash_rotl(s->v2, 32);
}

/* The little-endian word of the n < 8 bytes at p, over the top byte b. */
static inline uint64_t name_hash_tail(const unsigned char* p, size_t n, uint64_t b) {
  switch (n) {
    case 7:
      b |= (uint64_t)p[6] << 48; /* fall through */
    case 6:
      b |= (uint64_t)p[5] << 40; /* fall through */
    case 5:
      b |= (uint64_t)p[4] << 32; /* fall through */
    case 4:
      b |= (uint64_t)p[3] << 24; /* fall through */
    case 3:
      b |= (uint64_t)p[2] << 16; /* fall through */
    case 2:
      b |= (uint64_t)p[1] << 8; /* fall through */
    case 1:
      b |= (uint64_t)p[0];
      break;
    default:
      break;
  }
  return b;
}

/* The state of a hash under key at its start. */
static inline name_hash_state name_hash_start(name_hash_key key) {
  name_hash_state s;
  s.v0 = key.k0 ^ 0x736f6d6570736575ull;
  s.v1 = key.k1 ^ 0x646f72616e646f6dull;
  s.v2 = key.k0 ^ 0x6c7967656e657261ull;
  s.v3 = key.k1 ^ 0x7465646279746573ull;
  return s;
}

/* Takes the word m into the state. */
static inline void name_hash_take(name_hash_state* s, uint64_t m) {
  s->v3 ^= m;
  name_hash_round(s);
  s->v0 ^= m;
}

/* The hash from the state, all words taken. */
static inline uint64_t name_hash_finish(name_hash_state* s) {
  s->v2 ^= 0xff;
  name_hash_round(s);
  name_hash_round(s);
  name_hash_round(s);
  return s->v0 ^ s->v1 ^ s->v2 ^ s->v3;
}

/* The 64-bit hash of the n bytes at data under key. */
static inline uint64_t name_hash(name_hash_key key, const void* data, size_t n) {
  const unsigned char* p = (const unsigned char*)data;
  name_hash_state s = name_hash_start(key);
  size_t left = n;
  for (; left >= 8; left -= 8, p += 8) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t m;
    memcpy(&m, p, 8);
#else
    uint64_t m = name_hash_tail(p, 7, (uint64_t)p[7] << 56);
#endif
    name_hash_take(&s, m);
  }
  uint64_t b = name_hash_tail(p, left, (uint64_t)n << 56);
  name_hash_take(&s, b);
  return name_hash_finish(&s);
}

/* name_hash(key, data, n), for n bytes that may be read on to the end of the
 * 8-byte word holding their last byte: n / 8 * 8 + 8 bytes from data. The
 * tail is one load, masked, in place of a byte at a time through a switch
 * whose jump a mix of name lengths mispredicts. */
static inline uint64_t name_hash_padded(name_hash_key key, const void* data, size_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const unsigned char* p = (const unsigned char*)data;
  name_hash_state s = name_hash_start(key);
  size_t left = n;
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t m;
    memcpy(&m, p, 8);
    name_hash_take(&s, m);
  }
  uint64_t b;
  memcpy(&b, p, 8);
  b = (b & (((uint64_t)1 << (8 * left)) - 1)) | (uint64_t)n << 56;
  name_hash_take(&s, b);
  return name_hash_finish(&s);
#else
  return name_hash(key, data, n);
#endif
}

/* The seed of the fast hash: three words. */
typedef struct name_fast_seed {
  uint64_t s0, s1, s2;
} name_fast_seed;

/* The fast hash's seed under key. It comes from the key through the keyed
 * hash, so that it tells nothing of the key. */
static inline name_fast_seed name_fast_seed_of(name_hash_key key) {
  const uint64_t words[3] = {1, 2, 3};
  name_fast_seed seed;
  seed.s0 = name_hash(key, &words[0], 8);
  seed.s1 = name_hash(key, &words[1], 8);
  seed.s2 = name_hash(key, &words[2], 8);
  return seed;
}

/* The two halves of the full product of a and b folded into one word: every
 * bit of either depends on every bit of both. */
static inline uint64_t name_folded_product(uint64_t a, uint64_t b) {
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

/* The little-endian words of 8 and 4 bytes at p. */
static inline uint64_t name_le64(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
#else
  return name_hash_tail(p, 7, (uint64_t)p[7] << 56);
#endif
}

static inline uint64_t name_le32(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t w;
  memcpy(&w, p, 4);
  return w;
#else
  return (uint64_t)p[0] | (uint64_t)p[1] << 8 | (uint64_t)p[2] << 16 | (uint64_t)p[3] << 24;
#endif
}

/* The fast hash of a name of n bytes from h, the state after its whole
 * 16-byte blocks, and its last 0 to 16 bytes as two little-endian words, the
 * bytes past the name zero. */
static inline uint64_t name_fast_finish(const name_fast_seed* seed, uint64_t h, uint64_t a,
                                        uint64_t b, size_t n) {
  h = name_folded_product(a ^ seed->s1, b ^ h);
  return name_folded_product(h ^ seed->s2, seed->s1 ^ n);
}

/* The 64-bit fast hash of the n bytes at data under seed. Reads no byte past
 * them: the last 1 to 16 are loaded as words that may overlap and shifted
 * into the two words name_fast_hash_padded loads. */
static inline uint64_t name_fast_hash(const name_fast_seed* seed, const void* data, size_t n) {
  const unsigned char* p = (const unsigned char*)data;
  uint64_t h = seed->s0 ^ n;
  size_t left = n;
  for (; left > 16; left -= 16, p += 16)
    h = name_folded_product(name_le64(p) ^ seed->s1, name_le64(p + 8) ^ h);
  uint64_t a = 0, b = 0;
  if (left > 8) {
    a = name_le64(p);
    b = name_le64(p + left - 8) >> (8 * (16 - left));
  } else if (left >= 4) {
    a = name_le32(p) | name_le32(p + left - 4) << (8 * (left - 4));
  } else if (left > 0) {
    a = (uint64_t)p[0] | (uint64_t)p[left / 2] << (8 * (left / 2)) |
        (uint64_t)p[left - 1] << (8 * (left - 1));
  }
  return name_fast_finish(seed, h, a, b, n);
}

/* name_fast_hash(seed, data, n), for n bytes that may be read on to the end
 * of the 16-byte block holding their last byte: n / 16 * 16 + 16 bytes from
 * data. The tail is two loads, masked, in place of branches that a mix of
 * name lengths mispredicts. */
static inline uint64_t name_fast_hash_padded(const name_fast_seed* seed, const void* data,
                                             size_t n) {
  const unsigned char* p = (const unsigned char*)data;
  uint64_t h = seed->s0 ^ n;
  size_t left = n;
  for (; left > 16; left -= 16, p += 16)
    h = name_folded_product(name_le64(p) ^ seed->s1, name_le64(p + 8) ^ h);
  uint64_t a = name_le64(p), b = name_le64(p + 8);
  a = left >= 8 ? a : a & (((uint64_t)1 << (8 * left)) - 1);
  b = left <= 8 ? 0 : b & (~(uint64_t)0 >> (8 * (16 - left)));
  return name_fast_finish(seed, h, a, b, n);
}

#ifdef __cplusplus
}
#endif

#endif

/* The keyed hash of a name, shared by the compiler's name lists and the RCB
 * library's index. SipHash-1-3 (one compression round, three finalisation
 * rounds) with a 128-bit key: without the key, names cannot be chosen to
 * collide, so crafted input costs what typical input costs. C99 and C++;
 * internal to the project, never installed. */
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

#ifdef __cplusplus
}
#endif

#endif

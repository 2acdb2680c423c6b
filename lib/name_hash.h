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

#define NAME_HASH_ROTL(x, b) (uint64_t)(((x) << (b)) | ((x) >> (64 - (b))))
#define NAME_HASH_ROUND(v0, v1, v2, v3) \
  do {                                  \
    v0 += v1;                           \
    v1 = NAME_HASH_ROTL(v1, 13);        \
    v1 ^= v0;                           \
    v0 = NAME_HASH_ROTL(v0, 32);        \
    v2 += v3;                           \
    v3 = NAME_HASH_ROTL(v3, 16);        \
    v3 ^= v2;                           \
    v0 += v3;                           \
    v3 = NAME_HASH_ROTL(v3, 21);        \
    v3 ^= v0;                           \
    v2 += v1;                           \
    v1 = NAME_HASH_ROTL(v1, 17);        \
    v1 ^= v2;                           \
    v2 = NAME_HASH_ROTL(v2, 32);        \
  } while (0)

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
#define NAME_HASH_START(key)                      \
  uint64_t v0 = (key).k0 ^ 0x736f6d6570736575ull; \
  uint64_t v1 = (key).k1 ^ 0x646f72616e646f6dull; \
  uint64_t v2 = (key).k0 ^ 0x6c7967656e657261ull; \
  uint64_t v3 = (key).k1 ^ 0x7465646279746573ull

/* Takes the word m into the state. */
#define NAME_HASH_TAKE(m)            \
  do {                               \
    v3 ^= (m);                       \
    NAME_HASH_ROUND(v0, v1, v2, v3); \
    v0 ^= (m);                       \
  } while (0)

/* The hash from the state, all words taken. */
#define NAME_HASH_FINISH()         \
  v2 ^= 0xff;                      \
  NAME_HASH_ROUND(v0, v1, v2, v3); \
  NAME_HASH_ROUND(v0, v1, v2, v3); \
  NAME_HASH_ROUND(v0, v1, v2, v3); \
  return v0 ^ v1 ^ v2 ^ v3

/* The 64-bit hash of the n bytes at data under key. */
static inline uint64_t name_hash(name_hash_key key, const void* data, size_t n) {
  const unsigned char* p = (const unsigned char*)data;
  NAME_HASH_START(key);
  size_t left = n;
  for (; left >= 8; left -= 8, p += 8) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t m;
    memcpy(&m, p, 8);
#else
    uint64_t m = name_hash_tail(p, 7, (uint64_t)p[7] << 56);
#endif
    NAME_HASH_TAKE(m);
  }
  uint64_t b = name_hash_tail(p, left, (uint64_t)n << 56);
  NAME_HASH_TAKE(b);
  NAME_HASH_FINISH();
}

/* name_hash(key, data, n), for n bytes that may be read on to the end of the
 * 8-byte word holding their last byte: n / 8 * 8 + 8 bytes from data. The
 * tail is one load, masked, in place of a byte at a time through a switch
 * whose jump a mix of name lengths mispredicts. */
static inline uint64_t name_hash_padded(name_hash_key key, const void* data, size_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const unsigned char* p = (const unsigned char*)data;
  NAME_HASH_START(key);
  size_t left = n;
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t m;
    memcpy(&m, p, 8);
    NAME_HASH_TAKE(m);
  }
  uint64_t b;
  memcpy(&b, p, 8);
  b = (b & (((uint64_t)1 << (8 * left)) - 1)) | (uint64_t)n << 56;
  NAME_HASH_TAKE(b);
  NAME_HASH_FINISH();
#else
  return name_hash(key, data, n);
#endif
}

#undef NAME_HASH_START
#undef NAME_HASH_TAKE
#undef NAME_HASH_FINISH
#undef NAME_HASH_ROUND
#undef NAME_HASH_ROTL

#ifdef __cplusplus
}
#endif

#endif

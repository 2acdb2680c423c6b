/* librcb: a list's name index, built as its block arrives, and lookups in it. */
#include "rcb_index.h"

#include <stdlib.h>
#include <string.h>

#include "name_flood_guard.h"
#include "name_hash.h"

#ifdef RCB_TEST_ONE_HASH
/* Tests only: every name has one hash value under both hashes, so that every
 * lookup and every duplicate check reaches the comparison after a hash match. */
static uint64_t one_hash(const void* data, size_t n) {
  (void)data;
  (void)n;
  return 0x5eed5eed5eed5eedull;
}
#define KEYED_HASH(keys, data, n) one_hash(data, n)
#define FAST_HASH(keys, data, n) one_hash(data, n)
#else
#define KEYED_HASH(keys, data, n) name_hash((keys)->key, data, n)
#ifdef RCB_TEST_FAST_HASH
/* Tests only: the fast hash is the test's, which names are aimed at. */
#define FAST_HASH(keys, data, n) rcb_test_fast_hash(data, n)
#else
#define FAST_HASH(keys, data, n) name_fast_hash(&(keys)->seed, data, n)
#endif
#endif

#ifdef RCB_TEST_FAST_HASH
unsigned long long rcb_test_probes;
#define COUNT_PROBE() (rcb_test_probes++)
#else
#define COUNT_PROBE() ((void)0)
#endif

/* The names a list's index first has room for; it grows as names are entered,
 * so that a count no names back costs nothing. */
enum { FIRST_ROOM = 1024 };

/* A list hashes its names with the fast hash unless they seem chosen to
 * collide under it; then with the keyed hash, for good (name_flood_guard.h
 * says when, and why the reader's bounds are its own). The guard looks after
 * every entry; lookups then meet the runs the entries left. */
static const name_flood_limits FLOOD_LIMITS = NAME_FLOOD_READER_LIMITS;

/* The hash of the n bytes at data in the index of names: the fast one or,
 * once names seemed chosen to collide under it, the keyed one. The fast
 * hash (with names compared in line): hits 0.54-0.59 of the time, misses
 * 0.50-0.74, on 1M plain names and 1M of the mix; the open 0.6-0.95, as it
 * waits on its slots more than on the hash; bench/FIGURES.md#librcbs-open */
static inline uint64_t hash_of(const struct rcb_keys* keys, const struct rcb_names* names,
                               const void* data, size_t n) {
  (void)keys;
  return names->keyed ? KEYED_HASH(keys, data, n) : FAST_HASH(keys, data, n);
}

/* The tag of a name of length bytes whose hash is hash. */
static inline uint32_t tag_of(uint64_t hash, size_t length) {
  return ((uint32_t)(hash >> 32) & ~(uint32_t)RCB_MAX_NAME) | (uint32_t)length;
}

/* Whether the n bytes at a and at b are the same: in line, a word at a time
 * with the last word overlapping the one before, reading no byte past
 * either. In place of a call of memcmp, hits took 0.87-0.91 of the time on
 * 1M plain names; bench/FIGURES.md#librcbs-open */
static inline int same_name(const unsigned char* a, const unsigned char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (name_le64(a + i) != name_le64(b + i)) return 0;
    return name_le64(a + n - 8) == name_le64(b + n - 8);
  }
  if (n >= 4) return name_le32(a) == name_le32(b) && name_le32(a + n - 4) == name_le32(b + n - 4);
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

/* Whether the index of names holds the length bytes at name, whose hash is
 * hash. */
static int holds(const struct rcb_names* names, const unsigned char* name, size_t length,
                 uint64_t hash) {
  uint32_t tag = tag_of(hash, length);
  for (size_t i = (size_t)hash & names->mask;; i = (i + 1) & names->mask) {
    const struct rcb_slot* slot = &names->slots[i];
    if (slot->offset == 0) return 0;
    if (slot->tag == tag && same_name(names->block + slot->offset - 1, name, length)) return 1;
  }
}

/* Enters the name at offset in the block (length bytes, hash hash) into the
 * index of names, unless it is there already; returns 0 then, else 1. *steps
 * is how many slots past its own the entry probed; the slots of its tag but
 * another name are counted in names->false_matches. */
static int insert_hashed(struct rcb_names* names, uint32_t offset, size_t length, uint64_t hash,
                         size_t* steps) {
  uint32_t tag = tag_of(hash, length);
  const unsigned char* name = names->block + offset;
  size_t home = (size_t)hash & names->mask, i = home;
  for (;; i = (i + 1) & names->mask) {
    struct rcb_slot* slot = &names->slots[i];
    COUNT_PROBE();
    if (slot->offset == 0) {
      slot->offset = offset + 1;
      slot->tag = tag;
      *steps = (i - home) & names->mask;
      return 1;
    }
    if (slot->tag == tag) {
      if (same_name(names->block + slot->offset - 1, name, length)) return 0;
      names->false_matches++;
    }
  }
}

static void insert(const struct rcb_keys* keys, struct rcb_names* names, uint32_t offset,
                   size_t length) {
  size_t steps;
  insert_hashed(names, offset, length, hash_of(keys, names, names->block + offset, length), &steps);
}

/* How many names the index of names is to have room for, once it is full:
 * FIRST_ROOM at first; then what the part of its block checked so far
 * projects for the whole block (an eighth more, so that a projection a little
 * short costs no second growth), though no more names than the block's
 * arrived bytes could hold, so that memory follows what was read; at least
 * twice the room so far; never more than the count. */
static size_t room_wanted(const struct rcb_names* names, size_t checked, size_t arrived) {
  uint64_t want = FIRST_ROOM;
  if (names->room > 0) {
    uint64_t projected = (uint64_t)names->entered * names->bytes / checked;
    projected += projected / 8;
    if (projected > arrived) projected = arrived;
    want = 2 * (uint64_t)names->room;
    if (projected > want) want = projected;
  }
  return want < names->count ? (size_t)want : names->count;
}

/* Gives the index of names room for more names (see room_wanted), entering
 * its names again into slots of the new size. */
static int make_room(const struct rcb_keys* keys, struct rcb_names* names, size_t arrived) {
  size_t room = room_wanted(names, names->at, arrived);
  size_t capacity = 2;
  while (capacity < 2 * room) capacity *= 2;
  uint32_t* starts = realloc(names->starts, (room + 1) * sizeof *starts);
  if (starts == NULL) return 0;
  names->starts = starts;
  if (names->room == 0) starts[0] = 0;
  struct rcb_slot* slots = calloc(capacity, sizeof *slots);
  if (slots == NULL) return 0;
  free(names->slots);
  names->slots = slots;
  names->mask = capacity - 1;
  names->room = room;
  for (uint32_t i = 0; i < names->entered; i++)
    insert(keys, names, starts[i], starts[i + 1] - starts[i] - 1);
  return 1;
}

/* A name hashed ahead of its entry into the index: where it starts in the
 * block, its length and its hash. */
struct ahead_name {
  uint32_t offset;
  uint32_t length;
  uint64_t hash;
};

/* Names are hashed HASH_AHEAD names before they are entered, and the slot
 * each hash selects is prefetched then, so that an entry rarely waits for
 * its slot to come from memory: opening a file of 1M plain names took
 * 28.7-40.3 ms with this ring, 98-196 ms entering each name as it was
 * hashed; bench/FIGURES.md#librcbs-open */
enum { HASH_AHEAD = 16 };

/* The NUL byte that ends the name at p, or a double quote before it (then
 * *quoted is set), looked for before limit; NULL when neither arrived. One
 * pass, eight bytes at a time (a word with a byte of either kind has a high
 * bit set in found, and the first such byte is one), in place of a memchr
 * for each kind: the same open in 26.6-28.9 ms. */
static const unsigned char* name_end(const unsigned char* p, const unsigned char* limit,
                                     int* quoted) {
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const uint64_t quotes = ones * '"';
  for (; limit - p >= 8; p += 8) {
    uint64_t w, q;
    memcpy(&w, p, 8);
    q = w ^ quotes;
    uint64_t found = (((w - ones) & ~w) | ((q - ones) & ~q)) & highs;
    if (found != 0) break;
  }
  for (; p < limit; p++) {
    if (*p == '\0') return p;
    if (*p == '"') {
      *quoted = 1;
      return p;
    }
  }
  return NULL;
}

/* Fills the ring (first, held) with the names that follow the held ones, as
 * long as each lies whole in the arrived bytes, passes the checks of
 * take_names and is within the count; *ahead is where the next name begins
 * and moves past those taken. Returns 0 once a name stops it: that name is
 * then left to take_names, which refuses it or waits for its end. */
static int fill_ring(const struct rcb_keys* keys, const struct rcb_names* names, size_t arrived,
                     struct ahead_name* ring, unsigned first, unsigned* held, size_t* ahead) {
  while (*held < HASH_AHEAD && names->entered + *held < names->count) {
    const unsigned char* p = names->block + *ahead;
    int quoted = 0;
    const unsigned char* end = name_end(p, names->block + arrived, &quoted);
    if (end == NULL || quoted) return 0;
    size_t length = (size_t)(end - p);
    if (length > RCB_MAX_NAME) return 0;
    uint64_t hash = hash_of(keys, names, p, length);
#ifdef __GNUC__
    if (names->slots != NULL) __builtin_prefetch(&names->slots[(size_t)hash & names->mask]);
#endif
    struct ahead_name* a = &ring[(first + *held) % HASH_AHEAD];
    a->offset = (uint32_t)*ahead;
    a->length = (uint32_t)length;
    a->hash = hash;
    (*held)++;
    *ahead += length + 1;
  }
  return 1;
}

/* Whether the names entered so far into names seem chosen to collide under
 * the fast hash, the last entry having probed steps slots past its own. */
static int flooded(const struct rcb_names* names, size_t steps) {
  return !names->keyed && name_flood_seen(&FLOOD_LIMITS, name_flood_ran_long(&FLOOD_LIMITS, steps),
                                          names->false_matches, names->entered);
}

/* Enters every name of names anew with the keyed hash, into slots of the
 * same number, and hashes the held names of the ring with it too. */
static void hash_with_key(const struct rcb_keys* keys, struct rcb_names* names,
                          struct ahead_name* ring, unsigned first, unsigned held) {
  names->keyed = 1;
  memset(names->slots, 0, (names->mask + 1) * sizeof *names->slots);
  for (uint32_t i = 0; i < names->entered; i++)
    insert(keys, names, names->starts[i], names->starts[i + 1] - names->starts[i] - 1);
  for (unsigned k = 0; k < held; k++) {
    struct ahead_name* a = &ring[(first + k) % HASH_AHEAD];
    a->hash = hash_of(keys, names, names->block + a->offset, a->length);
  }
}

/* Judges the name at names->at, which stopped rcb_index_take before the
 * count or lies past it, in the arrived bytes of its block. Within the
 * count, a name that holds a double quote or is too long is refused; past
 * the count, in a block not yet whole, a name is refused once its NUL byte
 * arrives. A name whose NUL byte has not arrived is refused once more than
 * RCB_MAX_NAME of its bytes have, and else waited for; so a fault costs no
 * more than the bytes up to it, whatever byte size the header announces.
 * The end of a whole block is judged with the block (rcb_take). */
static int check_stopping_name(const struct rcb_names* names, size_t arrived, const char* keyword,
                               const char* name, rcb_error* err) {
  const unsigned char* p = names->block + names->at;
  size_t left = arrived - names->at;
  const unsigned char* end = memchr(p, 0, left);
  int number = (int)names->entered + 1;
  if (end != NULL && names->entered == names->count)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "the %s name block holds more than %d NUL-ended names, but its count is %d",
                    keyword, (int)names->count, (int)names->count);
  size_t length = end != NULL ? (size_t)(end - p) : left;
  if (end == NULL && (length <= RCB_MAX_NAME || arrived == names->bytes)) return RCB_OK;
  if (end == NULL) length = RCB_MAX_NAME + 1;
  if (names->entered < names->count && memchr(p, '"', length) != NULL)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "name %d of the %s list holds a double quote, which RCL cannot express", number,
                    keyword);
  if (end == NULL)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "name %d of the %s list is more than %d bytes long; RCL names have at most %d",
                    number, keyword, RCB_MAX_NAME, RCB_MAX_NAME);
  return rcb_fail(err, RCB_ERROR_FORMAT, name,
                  "name %d of the %s list is %zu bytes long; RCL names have at most %d", number,
                  keyword, length, RCB_MAX_NAME);
}

int rcb_index_take(const struct rcb_keys* keys, struct rcb_names* names, size_t arrived,
                   const char* keyword, const char* name, rcb_error* err) {
  struct ahead_name ring[HASH_AHEAD];
  unsigned first = 0, held = 0;
  size_t ahead = names->at;
  int hashing = 1;
  while (names->entered < names->count) {
    if (hashing) hashing = fill_ring(keys, names, arrived, ring, first, &held, &ahead);
    if (held == 0) break; /* the name at names->at stopped the ring */
    struct ahead_name a = ring[first];
    first = (first + 1) % HASH_AHEAD;
    held--;
    if (names->entered == names->room && !make_room(keys, names, arrived))
      return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
    size_t steps = 0;
    if (!insert_hashed(names, a.offset, a.length, a.hash, &steps))
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "name %d of the %s list repeats an earlier name of that list",
                      (int)names->entered + 1, keyword);
    names->at += a.length + 1;
    names->entered++;
    names->starts[names->entered] = (uint32_t)names->at;
    if (flooded(names, steps)) hash_with_key(keys, names, ring, first, held);
  }
  if (names->entered == names->count && (names->at == arrived || arrived == names->bytes))
    return RCB_OK; /* a whole block's end is judged with the block (rcb_take) */
  return check_stopping_name(names, arrived, keyword, name, err);
}

int rcb_index_has(const struct rcb_keys* keys, const struct rcb_names* names, const void* name,
                  size_t length) {
  return holds(names, (const unsigned char*)name, length, hash_of(keys, names, name, length));
}

/* The process's keys, drawn by its first open; keys_state says whether they
 * are there. The first open that finds none draws keys and publishes them
 * with one compare-exchange; an open that finds them being published (by
 * another thread at the same moment) keeps the keys it drew for its own
 * file. No thread waits on another, and there is no lock: a program linked
 * statically makes no futex call for it. */
enum { KEYS_NONE, KEYS_BEING_SET, KEYS_SET };
static struct rcb_keys process_keys;
static int keys_state = KEYS_NONE;

static struct rcb_keys drawn_keys(void) {
  struct rcb_keys keys;
  keys.key = name_hash_new_key();
  keys.seed = name_fast_seed_of(keys.key);
  return keys;
}

struct rcb_keys rcb_process_keys(void) {
#if defined(__GNUC__) && defined(__ATOMIC_ACQUIRE)
  if (__atomic_load_n(&keys_state, __ATOMIC_ACQUIRE) == KEYS_SET) return process_keys;
  struct rcb_keys keys = drawn_keys();
  int none = KEYS_NONE;
  if (__atomic_compare_exchange_n(&keys_state, &none, KEYS_BEING_SET, 0, __ATOMIC_ACQUIRE,
                                  __ATOMIC_RELAXED)) {
    process_keys = keys;
    __atomic_store_n(&keys_state, KEYS_SET, __ATOMIC_RELEASE);
  }
  return keys;
#else
  /* Without atomic operations, keys of its own for every file. */
  (void)process_keys;
  (void)keys_state;
  return drawn_keys();
#endif
}

void rcb_index_free(struct rcb_names* names) {
  free(names->starts);
  free(names->slots);
}

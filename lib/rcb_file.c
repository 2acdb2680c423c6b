/* librcb: checking an RCB image, its name index, and the queries. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "name_hash.h"
#include "rcb_internal.h"

#ifdef RCB_TEST_ONE_HASH
/* Tests only: every name has one hash value, so that every lookup and every
 * duplicate check reaches the comparison after a hash match. */
static uint64_t one_hash(name_hash_key key, const void* data, size_t n) {
  (void)key;
  (void)data;
  (void)n;
  return 0x5eed5eed5eed5eedull;
}
#define name_hash one_hash
#endif

/* One entry of a list's index: where the name starts in the list's block,
 * plus 1 (0: free), and a tag, the high bits of the name's hash over its
 * length, so that most mismatches cost no look at the name. A block is at
 * most 2^31 - 1 bytes, so 32 bits hold any place in it, in a file of any size. */
struct rcb_slot {
  uint32_t offset;
  uint32_t tag;
};

struct rcb_names {
  int all;
  uint32_t count;             /* as the header announces */
  uint32_t bytes;             /* the block's byte size */
  uint32_t entered;           /* the names checked and indexed so far */
  size_t room;                /* how many names starts and slots have room for */
  const unsigned char* block; /* the list's names, in the image */
  uint32_t* starts; /* entered + 1 offsets in block: name i is [starts[i], starts[i + 1] - 1) */
  struct rcb_slot* slots; /* mask + 1 entries, at most half of them used */
  size_t mask;
};

struct rcb_file {
  unsigned char* image;
  size_t size;
  name_hash_key key;
  struct rcb_names lists[RCB_LIST_COUNT];
  int32_t numbers[RCB_NUMBER_COUNT];
  int switches[RCB_SWITCH_COUNT];
  /* While the image arrives: the list whose names come next, where its block
   * begins in the image, and where its next name begins in the block. */
  int list;
  size_t begin;
  size_t at;
};

/* The names a list's index first has room for; it grows as names are entered,
 * so that a count no names back costs nothing. */
enum { FIRST_ROOM = 1024 };

void rcb_clear(rcb_error* err) {
  if (err == NULL) return;
  err->code = RCB_OK;
  err->system_errno = 0;
  err->message[0] = '\0';
}

int rcb_fail(rcb_error* err, int code, const char* name, const char* format, ...) {
  if (err == NULL) return code;
  err->code = code;
  int used = snprintf(err->message, sizeof err->message, "%s: ", name ? name : "(memory)");
  if (used >= 0 && (size_t)used < sizeof err->message) {
    va_list args;
    va_start(args, format);
    vsnprintf(err->message + used, sizeof err->message - (size_t)used, format, args);
    va_end(args);
  }
  return code;
}

static int32_t word(const unsigned char* image, int index) {
  return (int32_t)rcb_get_word(image + 4 * index);
}

int rcb_check_header(const unsigned char* header, size_t got, const char* name, uint64_t* total,
                     rcb_error* err) {
  if (got < RCB_HEADER_BYTES)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "the file is %zu bytes long, shorter than the %d-byte header", got,
                    RCB_HEADER_BYTES);
  int32_t magic = word(header, RCB_WORD_MAGIC);
  if (magic != RCB_MAGIC)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "the magic number is %d, not %d: this is no RCB file", (int)magic, RCB_MAGIC);
  /* Every block's place follows from the byte sizes before it, so all of them
   * must be sound before any block is looked at; and the rest of the header
   * is checked before a block is read at all. */
  uint64_t sum = RCB_HEADER_BYTES;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    int32_t count = word(header, rcb_word_count(list));
    int32_t bytes = word(header, rcb_word_bytes(list));
    if (count < 0)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s list has a negative name count (%d)",
                      RCB_LIST_KEYWORDS[list], (int)count);
    if (bytes < 0)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s list has a negative byte size (%d)",
                      RCB_LIST_KEYWORDS[list], (int)bytes);
    sum += (uint64_t)bytes;
  }
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    int32_t all = word(header, rcb_word_all(list));
    int32_t count = word(header, rcb_word_count(list));
    if (all != 0 && all != 1)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s list has the all-flag %d, not 0 or 1",
                      RCB_LIST_KEYWORDS[list], (int)all);
    if (all == 1 && count > 0)
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "the %s list is set to all but also holds %d names", RCB_LIST_KEYWORDS[list],
                      (int)count);
  }
  for (int i = 0; i < RCB_NUMBER_COUNT; i++) {
    int32_t value = word(header, RCB_WORD_NUMBERS + i);
    if (value < -1)
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "%s is %d; RCL numbers are 0 to 2147483647, or -1 for not set",
                      RCB_NUMBER_KEYWORDS[i], (int)value);
  }
  for (int i = 0; i < RCB_SWITCH_COUNT; i++) {
    int32_t value = word(header, RCB_WORD_SWITCHES + i);
    if (value != 0 && value != 1)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "%s is %d, not 0 (off) or 1 (on)",
                      RCB_SWITCH_KEYWORDS[i], (int)value);
  }
  *total = sum;
  return RCB_OK;
}

int rcb_fail_size(rcb_error* err, const char* name, uint64_t total, uint64_t file_bytes) {
  return rcb_fail(err, RCB_ERROR_FORMAT, name,
                  "the header and the byte sizes of the name blocks add up to %llu bytes, "
                  "but the file is %llu bytes long",
                  (unsigned long long)total, (unsigned long long)file_bytes);
}

/* The slot of names's index that holds the length bytes at name, whose hash
 * is hash, or else the free slot where they would go; *tag is their tag. */
static struct rcb_slot* probe(const struct rcb_names* names, const void* name, size_t length,
                              uint64_t hash, uint32_t* tag) {
  *tag = ((uint32_t)(hash >> 32) & ~(uint32_t)RCB_MAX_NAME) | (uint32_t)length;
  for (size_t i = (size_t)hash & names->mask;; i = (i + 1) & names->mask) {
    struct rcb_slot* slot = &names->slots[i];
    if (slot->offset == 0) return slot;
    if (slot->tag == *tag && memcmp(names->block + slot->offset - 1, name, length) == 0)
      return slot;
  }
}

/* probe, with the hash of the name under key. */
static struct rcb_slot* find_slot(name_hash_key key, const struct rcb_names* names,
                                  const void* name, size_t length, uint32_t* tag) {
  return probe(names, name, length, name_hash(key, name, length), tag);
}

/* Enters the name at offset in the block (length bytes) into the index of
 * names, unless it is there already; returns 0 then, else 1. */
static int insert_hashed(struct rcb_names* names, uint32_t offset, size_t length, uint64_t hash) {
  uint32_t tag;
  struct rcb_slot* slot = probe(names, names->block + offset, length, hash, &tag);
  if (slot->offset != 0) return 0;
  slot->offset = offset + 1;
  slot->tag = tag;
  return 1;
}

static int insert(const struct rcb_file* f, struct rcb_names* names, uint32_t offset,
                  size_t length) {
  return insert_hashed(names, offset, length, name_hash(f->key, names->block + offset, length));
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
static int make_room(const struct rcb_file* f, struct rcb_names* names, size_t arrived) {
  size_t room = room_wanted(names, f->at, arrived);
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
    insert(f, names, starts[i], starts[i + 1] - starts[i] - 1);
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
static int hash_ahead(const struct rcb_file* f, const struct rcb_names* names, size_t arrived,
                      struct ahead_name* ring, unsigned first, unsigned* held, size_t* ahead) {
  while (*held < HASH_AHEAD && names->entered + *held < names->count) {
    const unsigned char* p = names->block + *ahead;
    int quoted = 0;
    const unsigned char* end = name_end(p, names->block + arrived, &quoted);
    if (end == NULL || quoted) return 0;
    size_t length = (size_t)(end - p);
    if (length > RCB_MAX_NAME) return 0;
    uint64_t hash = name_hash(f->key, p, length);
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

/* Checks and indexes the names of list that lie whole in the arrived bytes
 * of its block (names->block), up to its count. A name's faults are reported
 * in the order of the names, as if each were checked and entered in turn. */
static int take_names(struct rcb_file* f, struct rcb_names* names, size_t arrived,
                      const char* keyword, const char* name, rcb_error* err) {
  struct ahead_name ring[HASH_AHEAD];
  unsigned first = 0, held = 0;
  size_t ahead = f->at;
  int hashing = 1;
  while (names->entered < names->count) {
    if (hashing) hashing = hash_ahead(f, names, arrived, ring, first, &held, &ahead);
    if (held == 0) break; /* the name at f->at stopped the ring */
    const struct ahead_name* a = &ring[first];
    first = (first + 1) % HASH_AHEAD;
    held--;
    if (names->entered == names->room && !make_room(f, names, arrived))
      return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
    if (!insert_hashed(names, a->offset, a->length, a->hash))
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "name %d of the %s list repeats an earlier name of that list",
                      (int)names->entered + 1, keyword);
    f->at += a->length + 1;
    names->entered++;
    names->starts[names->entered] = (uint32_t)f->at;
  }
  if (names->entered == names->count) return RCB_OK;
  const unsigned char* p = names->block + f->at;
  const unsigned char* end = memchr(p, 0, arrived - f->at);
  if (end == NULL) return RCB_OK; /* the rest of the name is still to come */
  size_t length = (size_t)(end - p);
  int number = (int)names->entered + 1;
  if (memchr(p, '"', length) != NULL)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "name %d of the %s list holds a double quote, which RCL cannot express", number,
                    keyword);
  return rcb_fail(err, RCB_ERROR_FORMAT, name,
                  "name %d of the %s list is %zu bytes long; RCL names have at most %d", number,
                  keyword, length, RCB_MAX_NAME);
}

/* Checks that the whole block of names, its names taken, ends with a NUL
 * byte and holds as many names as its count. */
static int check_block_end(const struct rcb_file* f, const struct rcb_names* names,
                           const char* keyword, const char* name, rcb_error* err) {
  const unsigned char* block = names->block;
  size_t bytes = names->bytes;
  if (bytes > 0 && block[bytes - 1] != '\0')
    return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s name block does not end with a NUL byte",
                    keyword);
  if (names->entered == names->count && f->at == bytes) return RCB_OK;
  size_t nuls = names->entered;
  for (const unsigned char* p = block + f->at;
       (p = memchr(p, 0, (size_t)(block + bytes - p))) != NULL; p++)
    nuls++;
  return rcb_fail(err, RCB_ERROR_FORMAT, name,
                  "the %s name block holds %zu NUL-ended names, but its count is %d", keyword, nuls,
                  (int)names->count);
}

int rcb_begin(const unsigned char* header, const char* name, rcb_file** file, rcb_error* err) {
  struct rcb_file* f = calloc(1, sizeof *f);
  if (f == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  f->key = name_hash_new_key();
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    f->lists[list].all = word(header, rcb_word_all(list));
    f->lists[list].count = (uint32_t)word(header, rcb_word_count(list));
    f->lists[list].bytes = (uint32_t)word(header, rcb_word_bytes(list));
  }
  for (int i = 0; i < RCB_NUMBER_COUNT; i++) f->numbers[i] = word(header, RCB_WORD_NUMBERS + i);
  for (int i = 0; i < RCB_SWITCH_COUNT; i++) f->switches[i] = word(header, RCB_WORD_SWITCHES + i);
  f->begin = RCB_HEADER_BYTES;
  *file = f;
  return RCB_OK;
}

int rcb_take(rcb_file* f, const unsigned char* image, size_t available, const char* name,
             rcb_error* err) {
  for (; f->list < RCB_LIST_COUNT && f->begin <= available; f->list++) {
    struct rcb_names* names = &f->lists[f->list];
    const char* keyword = RCB_LIST_KEYWORDS[f->list];
    size_t arrived = available - f->begin < names->bytes ? available - f->begin : names->bytes;
    names->block = image + f->begin;
    int code = take_names(f, names, arrived, keyword, name, err);
    if (code != RCB_OK) return code;
    if (arrived < names->bytes) return RCB_OK;
    code = check_block_end(f, names, keyword, name, err);
    if (code != RCB_OK) return code;
    f->begin += names->bytes;
    f->at = 0;
  }
  return RCB_OK;
}

void rcb_finish(rcb_file* f, unsigned char* image, size_t size) {
  f->image = image;
  f->size = size;
  size_t begin = RCB_HEADER_BYTES;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    f->lists[list].block = image + begin;
    begin += f->lists[list].bytes;
  }
}

int rcb_load(const void* bytes, size_t size, const char* name, rcb_file** file, rcb_error* err) {
  rcb_clear(err);
  if (file == NULL || (bytes == NULL && size > 0))
    return rcb_fail(err, RCB_ERROR_ARGUMENT, name, "a null pointer was given");
  *file = NULL;
  uint64_t total = 0;
  int code = rcb_check_header(bytes, size, name, &total, err);
  if (code != RCB_OK) return code;
  if (total != size) return rcb_fail_size(err, name, total, size);
  rcb_file* f = NULL;
  code = rcb_begin(bytes, name, &f, err);
  /* Checked where they lie, the bytes are copied only when they are sound. */
  if (code == RCB_OK) code = rcb_take(f, bytes, size, name, err);
  unsigned char* image = code == RCB_OK ? malloc(size) : NULL;
  if (code == RCB_OK && image == NULL)
    code = rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  if (code != RCB_OK) {
    rcb_close(f);
    return code;
  }
  memcpy(image, bytes, size);
  rcb_finish(f, image, size);
  *file = f;
  return RCB_OK;
}

void rcb_close(rcb_file* file) {
  if (file == NULL) return;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    free(file->lists[list].starts);
    free(file->lists[list].slots);
  }
  free(file->image);
  free(file);
}

static const struct rcb_names* names_of(const rcb_file* file, enum rcb_list list) {
  static const struct rcb_names NONE = {0, 0, 0, 0, 0, NULL, NULL, NULL, 0};
  if (file == NULL || (unsigned)list >= RCB_LIST_COUNT) return &NONE;
  return &file->lists[list];
}

int rcb_all(const rcb_file* file, enum rcb_list list) { return names_of(file, list)->all; }

size_t rcb_count(const rcb_file* file, enum rcb_list list) { return names_of(file, list)->count; }

const char* rcb_name(const rcb_file* file, enum rcb_list list, size_t i, size_t* length) {
  const struct rcb_names* names = names_of(file, list);
  if (i >= names->count) return NULL;
  if (length != NULL) *length = names->starts[i + 1] - names->starts[i] - 1;
  return (const char*)names->block + names->starts[i];
}

int rcb_enabled(const rcb_file* file, enum rcb_list list, const char* name, size_t length) {
  const struct rcb_names* names = names_of(file, list);
  if (names->all) return 1;
  if (names->count == 0 || length > RCB_MAX_NAME) return 0;
  if (name == NULL) {
    if (length > 0) return 0;
    name = "";
  }
  uint32_t tag;
  return find_slot(file->key, names, name, length, &tag)->offset != 0;
}

int32_t rcb_number(const rcb_file* file, enum rcb_number number) {
  if (file == NULL || (unsigned)number >= RCB_NUMBER_COUNT) return -1;
  return file->numbers[number];
}

int rcb_switch(const rcb_file* file, enum rcb_switch which) {
  if (file == NULL || (unsigned)which >= RCB_SWITCH_COUNT) return 0;
  return file->switches[which];
}

const char* rcb_list_keyword(enum rcb_list list) {
  return (unsigned)list < RCB_LIST_COUNT ? RCB_LIST_KEYWORDS[list] : NULL;
}

const char* rcb_number_keyword(enum rcb_number number) {
  return (unsigned)number < RCB_NUMBER_COUNT ? RCB_NUMBER_KEYWORDS[number] : NULL;
}

const char* rcb_switch_keyword(enum rcb_switch which) {
  return (unsigned)which < RCB_SWITCH_COUNT ? RCB_SWITCH_KEYWORDS[which] : NULL;
}

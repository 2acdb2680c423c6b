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
  uint32_t count;
  const unsigned char* block; /* the list's names, in the image */
  uint32_t* starts;       /* count + 1 offsets in block: name i is [starts[i], starts[i + 1] - 1) */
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
};

/* ORDER: the RCB header's order. */
static const char* const LIST_KEYWORDS[RCB_LIST_COUNT] = {
    "precondition", "postcondition", "invariant", "loop_invariant", "loop_variant",
    "debug",        "check",         "trace",     "debug_key"};
static const char* const NUMBER_KEYWORDS[RCB_NUMBER_COUNT] = {"threshold", "max_handles",
                                                              "cache_size"};
static const char* const SWITCH_KEYWORDS[RCB_SWITCH_COUNT] = {"collect", "sys_val_chk"};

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
  const unsigned char* p = image + 4 * index;
  uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  return (int32_t)u;
}

int rcb_check_header(const unsigned char* header, size_t got, const char* name, uint64_t* total,
                     rcb_error* err) {
  if (got < RCB_HEADER_BYTES)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "the file is %zu bytes long, shorter than the %d-byte header", got,
                    RCB_HEADER_BYTES);
  int32_t magic = word(header, 0);
  if (magic != RCB_MAGIC)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "the magic number is %d, not %d: this is no RCB file", (int)magic, RCB_MAGIC);
  /* Every block's place follows from the byte sizes before it, so all of them
   * must be sound before any block is looked at. */
  uint64_t sum = RCB_HEADER_BYTES;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    int32_t count = word(header, 2 + 3 * list);
    int32_t bytes = word(header, 3 + 3 * list);
    if (count < 0)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s list has a negative name count (%d)",
                      LIST_KEYWORDS[list], (int)count);
    if (bytes < 0)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s list has a negative byte size (%d)",
                      LIST_KEYWORDS[list], (int)bytes);
    sum += (uint64_t)bytes;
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

/* The slot of names's index that holds the length bytes at name, or else the
 * free slot where they would go; *tag is their tag. */
static struct rcb_slot* find_slot(name_hash_key key, const struct rcb_names* names,
                                  const void* name, size_t length, uint32_t* tag) {
  uint64_t hash = name_hash(key, name, length);
  *tag = ((uint32_t)(hash >> 32) & ~(uint32_t)RCB_MAX_NAME) | (uint32_t)length;
  for (size_t i = (size_t)hash & names->mask;; i = (i + 1) & names->mask) {
    struct rcb_slot* slot = &names->slots[i];
    if (slot->offset == 0) return slot;
    if (slot->tag == *tag && memcmp(names->block + slot->offset - 1, name, length) == 0)
      return slot;
  }
}

/* Enters the name at offset in the block (length bytes) into the index of
 * names, unless it is there already; returns 0 then, else 1. */
static int insert(const struct rcb_file* f, struct rcb_names* names, uint32_t offset,
                  size_t length) {
  uint32_t tag;
  struct rcb_slot* slot = find_slot(f->key, names, names->block + offset, length, &tag);
  if (slot->offset != 0) return 0;
  slot->offset = offset + 1;
  slot->tag = tag;
  return 1;
}

/* Splits list's block [begin, begin + bytes) into its names and indexes them. */
static int read_block(struct rcb_file* f, int list, size_t begin, size_t bytes, int32_t count,
                      const char* name, rcb_error* err) {
  const char* keyword = LIST_KEYWORDS[list];
  const unsigned char* block = f->image + begin;
  if (bytes > 0 && block[bytes - 1] != '\0')
    return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s name block does not end with a NUL byte",
                    keyword);
  size_t nuls = 0;
  for (const unsigned char* p = block; (p = memchr(p, 0, (size_t)(block + bytes - p))) != NULL; p++)
    nuls++;
  if (nuls != (size_t)count)
    return rcb_fail(err, RCB_ERROR_FORMAT, name,
                    "the %s name block holds %zu NUL-ended names, but its count is %d", keyword,
                    nuls, (int)count);
  struct rcb_names* names = &f->lists[list];
  if (count == 0) return RCB_OK;
  size_t capacity = 2;
  while (capacity < 2 * (size_t)count) capacity *= 2;
  names->starts = malloc(((size_t)count + 1) * sizeof *names->starts);
  names->slots = calloc(capacity, sizeof *names->slots);
  if (names->starts == NULL || names->slots == NULL)
    return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  names->mask = capacity - 1;
  names->count = (uint32_t)count;
  names->block = block;
  size_t at = 0;
  for (int32_t i = 0; i < count; i++) {
    size_t length = strlen((const char*)block + at);
    names->starts[i] = (uint32_t)at;
    if (memchr(block + at, '"', length) != NULL)
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "name %d of the %s list holds a double quote, which RCL cannot express",
                      (int)i + 1, keyword);
    if (length > RCB_MAX_NAME)
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "name %d of the %s list is %zu bytes long; RCL names have at most %d",
                      (int)i + 1, keyword, length, RCB_MAX_NAME);
    if (!insert(f, names, (uint32_t)at, length))
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "name %d of the %s list repeats an earlier name of that list", (int)i + 1,
                      keyword);
    at += length + 1;
  }
  names->starts[count] = (uint32_t)at;
  return RCB_OK;
}

static int check_image(struct rcb_file* f, const char* name, rcb_error* err) {
  size_t offset = RCB_HEADER_BYTES;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    const char* keyword = LIST_KEYWORDS[list];
    int32_t all = word(f->image, 1 + 3 * list);
    int32_t count = word(f->image, 2 + 3 * list);
    size_t bytes = (size_t)word(f->image, 3 + 3 * list);
    int code = read_block(f, list, offset, bytes, count, name, err);
    if (code != RCB_OK) return code;
    offset += bytes;
    if (all != 0 && all != 1)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s list has the all-flag %d, not 0 or 1",
                      keyword, (int)all);
    if (all == 1 && count > 0)
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "the %s list is set to all but also holds %d names", keyword, (int)count);
    f->lists[list].all = all;
  }
  for (int i = 0; i < RCB_NUMBER_COUNT; i++) {
    int32_t value = word(f->image, RCB_WORD_NUMBERS + i);
    if (value < -1)
      return rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "%s is %d; RCL numbers are 0 to 2147483647, or -1 for not set",
                      NUMBER_KEYWORDS[i], (int)value);
    f->numbers[i] = value;
  }
  for (int i = 0; i < RCB_SWITCH_COUNT; i++) {
    int32_t value = word(f->image, RCB_WORD_SWITCHES + i);
    if (value != 0 && value != 1)
      return rcb_fail(err, RCB_ERROR_FORMAT, name, "%s is %d, not 0 (off) or 1 (on)",
                      SWITCH_KEYWORDS[i], (int)value);
    f->switches[i] = value;
  }
  return RCB_OK;
}

int rcb_build(unsigned char* image, size_t size, const char* name, rcb_file** file,
              rcb_error* err) {
  struct rcb_file* f = calloc(1, sizeof *f);
  if (f == NULL) {
    free(image);
    return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  }
  f->image = image;
  f->size = size;
  f->key = name_hash_new_key();
  int code = check_image(f, name, err);
  if (code != RCB_OK) {
    rcb_close(f);
    return code;
  }
  *file = f;
  return RCB_OK;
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
  unsigned char* image = malloc(size);
  if (image == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  memcpy(image, bytes, size);
  return rcb_build(image, size, name, file, err);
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
  static const struct rcb_names NONE = {0, 0, NULL, NULL, NULL, 0};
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
  return (unsigned)list < RCB_LIST_COUNT ? LIST_KEYWORDS[list] : NULL;
}

const char* rcb_number_keyword(enum rcb_number number) {
  return (unsigned)number < RCB_NUMBER_COUNT ? NUMBER_KEYWORDS[number] : NULL;
}

const char* rcb_switch_keyword(enum rcb_switch which) {
  return (unsigned)which < RCB_SWITCH_COUNT ? SWITCH_KEYWORDS[which] : NULL;
}

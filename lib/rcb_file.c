/* librcb: checking an RCB image, and the queries. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "name_hash.h"
#include "rcb_index.h"
#include "rcb_internal.h"

/* Turns the bytes of an RCB image into an object that answers queries about its lists, numbers and
   switches. The steps run in a fixed order: rcb_check_header vets the header, rcb_begin copies its
   values into this struct, rcb_take enters the names list by list, and rcb_finish hands over the
   image to keep. rcb_load runs all four over bytes in memory. Until rcb_finish, image is null and
   the lists' blocks point into memory this struct does not own, so rcb_close can release a
   half-built file at any step. The queries only read, and each answers a null file or an index out
   of range with a neutral value. */
struct rcb_file {
  unsigned char* image;
  size_t size;
  struct rcb_keys keys;
  struct rcb_names lists[RCB_LIST_COUNT];
  int32_t numbers[RCB_NUMBER_COUNT];
  int switches[RCB_SWITCH_COUNT];
  /* While the image arrives: the list whose names come next, and where its
   * block begins in the image. */
  int list;
  size_t begin;
};

void rcb_clear(rcb_error* err) {
  if (err == NULL) return;
  err->code = RCB_OK;
  err->system_errno = 0;
  err->message[0] = '\0';
}

/* Returns code even when err is null, so a caller can report and return in one statement. It
   leaves system_errno as it stands. */
int rcb_fail(rcb_error* err, int code, const char* name, const char* format, ...) {
  if (err == NULL) return code;
  err->code = code;
  int used = snprintf(err->message, sizeof err->message, "%s: ", name ? name : "(memory)");
  /* snprintf gives the length it wanted, not the length it wrote. If the name alone fills the
     buffer, the rest is skipped, as the remaining size would otherwise wrap round to a huge value. */
  if (used >= 0 && (size_t)used < sizeof err->message) {
    va_list args;
    va_start(args, format);
    vsnprintf(err->message + used, sizeof err->message - (size_t)used, format, args);
    va_end(args);
  }
  return code;
}

/* The index counts 4-byte words, not bytes. The sign matters: a word of all one bits reads as -1,
   which the numbers use for "not set". */
static int32_t word(const unsigned char* image, int index) {
  return (int32_t)rcb_get_word(image + 4 * index);
}

/* Writes *total only on success: the header plus the nine byte sizes, which is the size the whole
   file must have. */
int rcb_check_header(const unsigned char* header, size_t got, const char* name, uint64_t* total,
                     rcb_error* err) {
  /* This comes before any word is read, so a null header with got 0, which rcb_load lets through,
     is never dereferenced. */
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
    /* Added up in 64 bits: nine sizes of up to 2147483647 overflow 32 bits but not this sum. */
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

/* Checks that the whole block of names, its names taken, ends with a NUL
 * byte and holds as many names as its count. */
static int check_block_end(const struct rcb_names* names, const char* keyword, const char* name,
                           rcb_error* err) {
  const unsigned char* block = names->block;
  size_t bytes = names->bytes;
  /* An empty block has no last byte to look at, so it skips this test and is judged by its count
     alone. */
  if (bytes > 0 && block[bytes - 1] != '\0')
    return rcb_fail(err, RCB_ERROR_FORMAT, name, "the %s name block does not end with a NUL byte",
                    keyword);
  if (names->entered == names->count && names->at == bytes) return RCB_OK;
  /* Only the message needs the true number of names, so the NULs past the last name taken are
     counted here, on the failure path. With a count of 2, two names entered and one more NUL after
     them, it reports 3. */
  size_t nuls = names->entered;
  for (const unsigned char* p = block + names->at;
       (p = memchr(p, 0, (size_t)(block + bytes - p))) != NULL; p++)
    nuls++;
  return rcb_fail(err, RCB_ERROR_FORMAT, name,
                  "the %s name block holds %zu NUL-ended names, but its count is %d", keyword, nuls,
                  (int)names->count);
}

/* The header must have passed rcb_check_header: the casts to unsigned below rely on counts and
   sizes that are not negative. *file is set only on success, and the caller then owns it. */
int rcb_begin(const unsigned char* header, const char* name, rcb_file** file, rcb_error* err) {
  /* Zeroed memory is what makes rcb_take start at list 0 and lets rcb_close run before there is an
     image. */
  struct rcb_file* f = calloc(1, sizeof *f);
  if (f == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  /* Names are entered and looked up under this copy of the keys, so it must stay the same for the
     life of the file. */
  f->keys = rcb_process_keys();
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

/* Can be called again as more bytes arrive, with available counted from the start of the image.
   RCB_OK means no fault so far, not that every list is complete. On failure f still belongs to the
   caller. */
int rcb_take(rcb_file* f, const unsigned char* image, size_t available, const char* name,
             rcb_error* err) {
  /* The test of begin against available also keeps the subtraction below from wrapping. */
  for (; f->list < RCB_LIST_COUNT && f->begin <= available; f->list++) {
    struct rcb_names* names = &f->lists[f->list];
    const char* keyword = RCB_LIST_KEYWORDS[f->list];
    /* For a block of 50 bytes that begins at 200, 220 available bytes give 20 arrived, and 300
       give 50. */
    size_t arrived = available - f->begin < names->bytes ? available - f->begin : names->bytes;
    /* Set afresh on each call, since the image may lie elsewhere than at the last one. */
    names->block = image + f->begin;
    int code = rcb_index_take(&f->keys, names, arrived, keyword, name, err);
    if (code != RCB_OK) return code;
    /* The list and its beginning stay put, so the next call resumes in this same block. */
    if (arrived < names->bytes) return RCB_OK;
    code = check_block_end(names, keyword, name, err);
    if (code != RCB_OK) return code;
    f->begin += names->bytes;
  }
  return RCB_OK;
}

/* Takes ownership of image, which rcb_close frees. It must hold the same bytes that rcb_take
   checked. */
void rcb_finish(rcb_file* f, unsigned char* image, size_t size) {
  f->image = image;
  f->size = size;
  size_t begin = RCB_HEADER_BYTES;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    /* The blocks still point into the memory the names were checked in, which may soon be gone.
       Name positions are offsets from the block, so moving the block pointer is enough. */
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
  /* With the sizes equal, the one call of rcb_take below sees every block whole and cannot stop
     half way. */
  if (total != size) return rcb_fail_size(err, name, total, size);
  rcb_file* f = NULL;
  code = rcb_begin(bytes, name, &f, err);
  /* Checked where they lie, the bytes are copied only when they are sound. */
  if (code == RCB_OK) code = rcb_take(f, bytes, size, name, err);
  unsigned char* image = code == RCB_OK ? malloc(size) : NULL;
  if (code == RCB_OK && image == NULL)
    code = rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  if (code != RCB_OK) {
    /* f is null here if rcb_begin failed. Otherwise its image is still null, so the caller's bytes
       are not freed. */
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
  for (int list = 0; list < RCB_LIST_COUNT; list++) rcb_index_free(&file->lists[list]);
  free(file->image);
  free(file);
}

static const struct rcb_names* names_of(const rcb_file* file, enum rcb_list list) {
  static const struct rcb_names NONE = {0, 0, 0, 0, 0, 0, NULL, NULL, NULL, 0, 0, 0};
  /* The cast turns a negative value into a large one, so a single comparison covers both ends of
     the range. */
  if (file == NULL || (unsigned)list >= RCB_LIST_COUNT) return &NONE;
  return &file->lists[list];
}

#ifdef RCB_TEST_FAST_HASH
/* Tests only: whether list's index fell back to the keyed hash. */
int rcb_test_keyed(const rcb_file* file, enum rcb_list list);
int rcb_test_keyed(const rcb_file* file, enum rcb_list list) { return names_of(file, list)->keyed; }
#endif

int rcb_all(const rcb_file* file, enum rcb_list list) { return names_of(file, list)->all; }

/* A list that is "all" gives 0 because rcb_check_header refuses one that also has names. */
size_t rcb_count(const rcb_file* file, enum rcb_list list) { return names_of(file, list)->count; }

const char* rcb_name(const rcb_file* file, enum rcb_list list, size_t i, size_t* length) {
  const struct rcb_names* names = names_of(file, list);
  if (i >= names->count) return NULL;
  /* The next start lies one past this name's NUL, hence the 1 taken off. For "ab" and "c" the
     starts are 0, 3 and 5, giving lengths 2 and 1. The last name needs the entry after it, so
     starts holds count + 1 entries. */
  if (length != NULL) *length = names->starts[i + 1] - names->starts[i] - 1;
  return (const char*)names->block + names->starts[i];
}

int rcb_enabled(const rcb_file* file, enum rcb_list list, const char* name, size_t length) {
  const struct rcb_names* names = names_of(file, list);
  /* Tested before name is looked at, so a list that is "all" answers 1 for any name, even a null
     one. */
  if (names->all) return 1;
  if (names->count == 0 || length > RCB_MAX_NAME) return 0;
  /* A null name of length 0 asks for the empty name, as a default std::string_view does. With any
     other length there are no bytes to compare. */
  if (name == NULL) {
    if (length > 0) return 0;
    name = "";
  }
  return rcb_index_has(&file->keys, names, name, length);
}

int32_t rcb_number(const rcb_file* file, enum rcb_number number) {
  /* An unknown number gives the same -1 that the header stores for a number not set, so callers
     cannot tell the two apart. */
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

/* The floor for veltc: a program written only to be as plainly fast as it can
 * at veltc's essential work on a correct RCL file, so that veltc's time can be
 * put beside it. It maps the file, scans it 16 bytes at a time, folds each
 * identifier straight into its place at the end of its list's name block,
 * enters it into an open-addressing set first sized from the file length
 * and keyed with the same SipHash as veltc's name lists (a random key), so
 * each name is copied once (a repeat is moved out again), and writes the RCB bytes to a temporary
 * file with one writev and renames it into place.
 *
 * It prints nothing and knows no errors: a file that veltc would refuse gives
 * some output or none. Its output must equal veltc's byte for byte on the
 * benchmark's files; bench/run.sh checks that on every input.
 *
 * usage: veltc_floor IN.rcl OUT.rcb */
#define _GNU_SOURCE
#include <emmintrin.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "name_hash.h"

enum { LISTS = 9, HEADER_WORDS = 33, SLACK = 64 };
enum { PRE, POST };

/* Token codes of the keywords, and what a statement keyword selects. */
enum {
  K_NONE_OF_THEM,
  K_LIST,   /* arg: list */
  K_NUMBER, /* arg: header word */
  K_SWITCH, /* arg: header word */
  K_ALL,
  K_NO, /* "none" */
  K_ON,
  K_OFF
};

struct keyword {
  const char* text;
  int kind, arg;
};
static const struct keyword KEYWORDS[] = {
    {"precondition", K_LIST, 0},
    {"postcondition", K_LIST, 1},
    {"invariant", K_LIST, 2},
    {"loop_invariant", K_LIST, 3},
    {"loop_variant", K_LIST, 4},
    {"debug", K_LIST, 5},
    {"check", K_LIST, 6},
    {"trace", K_LIST, 7},
    {"debug_key", K_LIST, 8},
    {"threshold", K_NUMBER, 28},
    {"max_handles", K_NUMBER, 29},
    {"cache_size", K_NUMBER, 30},
    {"collect", K_SWITCH, 31},
    {"sys_val_chk", K_SWITCH, 32},
    {"all", K_ALL, 0},
    {"none", K_NO, 0},
    {"on", K_ON, 0},
    {"off", K_OFF, 0},
};
enum { KEYWORD_COUNT = sizeof KEYWORDS / sizeof KEYWORDS[0] };

/* At most one keyword has a given first letter and length. */
static signed char keyword_at[26][16];
static unsigned char keyword_text[KEYWORD_COUNT][16];

/* A list's name block, reserved for the whole file. Its names up to
 * committed are in the set; those behind it wait in the queue. */
struct list {
  char* names;
  size_t committed, used;
  int32_t count, all;
};

/* One open-addressing set for all nine lists, sized from the file length: a
 * slot holds the hash's top 28 bits and the list (4 bits) over the name's
 * offset in its block + 1; 0 is free. One set rather than nine: nine sets
 * each sized for the whole file touched nine times the memory (320 MB and
 * 0.9 s for a 19 MB mix). */
struct set {
  uint64_t* slots;
  size_t mask, used;
  name_hash_key key;
};

/* A name waiting for its slot to arrive in the cache: scanning the next few
 * names hides the miss. */
enum { QUEUE = 16 };
struct waiting {
  uint64_t hash;
  size_t n;
  int list;
};
struct queue {
  struct waiting w[QUEUE];
  int first, count;
};

/* The hash for list: the same name lands elsewhere in another list. Its top
 * 28 bits place it and tell it apart, so that growing needs no name. */
static inline uint64_t for_list(uint64_t hash, int list) {
  return hash ^ (uint64_t)list * 0x9e3779b97f4a7c15ull;
}
static inline size_t home(const struct set* s, uint64_t hash) {
  return (size_t)(hash >> 36) & s->mask;
}
static inline uint32_t tag_of(uint64_t hash, int list) {
  return (uint32_t)(hash >> 36) << 4 | (uint32_t)list;
}

/* Zeroed pages on first touch; from 1 MiB on on 2 MiB pages (one fault where
 * there would be 512, and few TLB misses), which the block must be aligned to. */
static void* small_reserve(size_t bytes);
static void* reserve(size_t bytes) {
  size_t huge = (size_t)2 << 20;
  int big = bytes >= huge / 2;
  if (!big) return small_reserve(bytes);
  size_t length = big ? (bytes + huge - 1) / huge * huge + huge : bytes;
  char* p = mmap(NULL, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) exit(1);
  if (big) {
    p = (char*)(((uintptr_t)p + huge - 1) & ~(uintptr_t)(huge - 1));
    madvise(p, bytes, MADV_HUGEPAGE);
  }
  return p;
}

/* Zeroed pages on first touch, from a static pool while it lasts: a small
 * file then costs no system call for memory at all. */
static void* small_reserve(size_t bytes) {
  static char pool[256 << 10] __attribute__((aligned(64)));
  static size_t pool_used;
  bytes = (bytes + 63) / 64 * 64;
  if (bytes <= sizeof pool - pool_used) {
    pool_used += bytes;
    return pool + pool_used - bytes;
  }
  void* p =
      mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) exit(1);
  return p;
}

static void put(struct set* s, uint64_t entry, size_t slot) {
  while (s->slots[slot] != 0) slot = (slot + 1) & s->mask;
  s->slots[slot] = entry;
}

/* Rebuilds the set at twice the size or, with drop >= 0, without the names of
 * list drop. Rare: only for a file of very short names, or a list emptied. */
static void rebuild(struct set* s, int drop) {
  size_t old = s->mask + 1, size = drop >= 0 ? old : 2 * old;
  uint64_t* from = s->slots;
  s->slots = reserve(size * sizeof *s->slots);
  s->mask = size - 1;
  s->used = 0;
  for (size_t i = 0; i < old; i++) {
    uint64_t e = from[i];
    if (e == 0 || (int)((e >> 32) & 15) == drop) continue;
    put(s, e, (size_t)(e >> 36) & s->mask);
    s->used++;
  }
  (void)from; /* left mapped: it may come from the pool */
}

/* Decides the oldest waiting name: enters it into the set, or, when its list
 * holds it already, takes it out of the block by moving the names behind it
 * down. */
static void decide(struct set* s, struct list* lists, struct queue* q) {
  struct waiting* w = &q->w[q->first];
  q->first = (q->first + 1) % QUEUE;
  q->count--;
  struct list* l = &lists[w->list];
  /* The oldest waiting name of a list stands right behind its decided ones. */
  size_t at = l->committed;
  const char* name = l->names + at;
  uint32_t tag = tag_of(w->hash, w->list);
  size_t slot = home(s, w->hash);
  for (uint64_t e; (e = s->slots[slot]) != 0; slot = (slot + 1) & s->mask) {
    if ((uint32_t)(e >> 32) != tag) continue;
    const char* other = l->names + (uint32_t)e - 1;
    if (other[w->n] == '\0' && memcmp(other, name, w->n) == 0) {
      size_t gap = w->n + 1;
      memmove(l->names + at, l->names + at + gap, l->used - at - gap);
      l->used -= gap;
      return;
    }
  }
  s->slots[slot] = (uint64_t)tag << 32 | (at + 1);
  l->committed = at + w->n + 1;
  l->count++;
  if (++s->used * 4 > (s->mask + 1) * 3) rebuild(s, -1);
}

static void decide_all(struct set* s, struct list* lists, struct queue* q) {
  while (q->count) decide(s, lists, q);
}

/* Queues the name of n bytes that stands at the end of l's block, NUL behind
 * it. The queue has room. */
static inline void offer(struct set* s, struct list* lists, struct queue* q, int list,
                         uint64_t hash, size_t n) {
  hash = for_list(hash, list);
  __builtin_prefetch(&s->slots[home(s, hash)]);
  struct waiting* w = &q->w[(q->first + q->count++) % QUEUE];
  w->hash = hash;
  w->n = n;
  w->list = list;
  lists[list].used += n + 1;
}

static void copy64(char* to, const char* from) {
  for (int i = 0; i < 64; i += 16)
    _mm_storeu_si128((__m128i*)(to + i), _mm_loadu_si128((const __m128i*)(from + i)));
}

/* Empties a list: its all-flag becomes all. */
static void set_list(struct set* s, struct list* lists, struct queue* q, int list, int all) {
  decide_all(s, lists, q);
  if (lists[list].count) rebuild(s, list);
  lists[list].committed = lists[list].used = 0;
  lists[list].count = 0;
  lists[list].all = all;
}

static inline __m128i in_range(__m128i v, char lo, char hi) {
  return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8((char)(0x80 - lo))),
                        _mm_set1_epi8((char)(-0x80 + (hi - lo + 1))));
}

static unsigned char blank[256];

/* A program built on this one (bench/startup_floor.c) replaces its first
 * step and its last: what comes before the compilation, and the writing of
 * the RCB bytes. */
#ifndef FLOOR_BEGIN
#define FLOOR_BEGIN(argc, argv) (argc == 3 ? 0 : 2)
#endif
#ifndef FLOOR_WRITE
#define FLOOR_WRITE(iov, parts, argv) floor_write(iov, parts, argv[2])
/* Writes the parts to a temporary file and renames it to path. */
static int floor_write(const struct iovec* iov, int parts, const char* path) {
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor-tmp", path);
  int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || writev(out, iov, parts) < 0 || close(out) != 0 || rename(temp, path) != 0)
    return 1;
  return 0;
}
#endif

int main(int argc, char** argv) {
  int begun = FLOOR_BEGIN(argc, argv);
  if (begun != 0) return begun;
  for (int b = 0; b < 256; b++)
    blank[b] = (b >= 1 && b <= 0x20) || b >= 0x80 || b == ',' || b == ';';
  memset(keyword_at, -1, sizeof keyword_at);
  for (int k = 0; k < KEYWORD_COUNT; k++) {
    size_t n = strlen(KEYWORDS[k].text);
    keyword_at[KEYWORDS[k].text[0] - 'a'][n] = (signed char)k;
    memcpy(keyword_text[k], KEYWORDS[k].text, n);
  }

  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  size_t size = (size_t)st.st_size;
  /* The text ends in NUL bytes, and a 16-byte load may run past its end: a
   * small file is read into zeroed memory, a large one mapped over zeroed
   * pages. */
  size_t page = 4096, mapped = (size + page - 1) / page * page;
  char* text = small_reserve(mapped + page);
  if (size <= (64 << 10)) {
    for (size_t got = 0; got < size;) {
      ssize_t n = read(fd, text + got, size - got);
      if (n <= 0) return 1;
      got += (size_t)n;
    }
  } else if (mmap(text, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) ==
             MAP_FAILED)
    return 1;
  close(fd);

  /* The first size from the file length: a set for one name in 24 bytes
   * measured faster on every benchmark file than one that holds every name
   * without growing (size / 6): with repeats, a smaller set stays in the
   * cache, and growing is a pass over the slots, which place themselves. */
  struct set set;
  size_t slots = 16;
  while (slots < size / 24) slots *= 2;
  set.slots = reserve(slots * sizeof(uint64_t));
  set.mask = slots - 1;
  set.used = 0;
  set.key = name_hash_new_key();
  struct queue queue = {.first = 0, .count = 0};
  struct list lists[LISTS];
  for (int i = 0; i < LISTS; i++) {
    /* Huge pages for the blocks pay off once they may be filled a good part. */
    lists[i].names =
        size >= (size_t)4 << 20 ? reserve(size + 2 * SLACK) : small_reserve(size + 2 * SLACK);
    lists[i].committed = lists[i].used = 0;
    lists[i].count = lists[i].all = 0;
  }
  int32_t header[HEADER_WORDS] = {823};
  header[28] = header[29] = header[30] = -1;
  header[31] = 1;

  char scratch[2 * SLACK];
  int kind = K_NONE_OF_THEM, arg = 0, pending = 0; /* the statement being read */
  const unsigned char* p = (const unsigned char*)text;
  for (;;) {
    while (blank[*p]) p++;
    unsigned char c = *p;
    if (c == '\0') break;
    if (c == ':') {
      p++;
      continue;
    }
    if (c >= '0' && c <= '9') {
      uint32_t value = 0;
      while (*p >= '0' && *p <= '9') value = value * 10 + (uint32_t)(*p++ - '0');
      if (kind == K_NUMBER) header[arg] = (int32_t)value;
      kind = K_NONE_OF_THEM;
      continue;
    }
    /* Room for a name and its copy for the precondition list, made before the
     * name is written: deciding may move names within a block. */
    while (queue.count > QUEUE - 2) decide(&set, lists, &queue);
    struct list* l = kind == K_LIST ? &lists[arg] : NULL;
    char* to = l ? l->names + l->used : scratch;
    size_t n = 0;
    if (c == '"') {
      p++;
      for (;;) {
        __m128i v = _mm_loadu_si128((const __m128i*)p);
        _mm_storeu_si128((__m128i*)(to + n), v);
        unsigned stop = (unsigned)_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
        if (stop) {
          unsigned k = (unsigned)__builtin_ctz(stop);
          n += k;
          p += k + 1;
          break;
        }
        n += 16;
        p += 16;
      }
    } else {
      for (;;) {
        __m128i v = _mm_loadu_si128((const __m128i*)p);
        __m128i alpha = in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
        __m128i ident = _mm_or_si128(_mm_or_si128(alpha, in_range(v, '0', '9')),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
        __m128i upper = in_range(v, 'A', 'Z');
        _mm_storeu_si128((__m128i*)(to + n),
                         _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(0x20))));
        unsigned stop = ~(unsigned)_mm_movemask_epi8(ident) & 0xffff;
        if (stop) {
          unsigned k = (unsigned)__builtin_ctz(stop);
          n += k;
          p += k;
          break;
        }
        n += 16;
        p += 16;
      }
      if (n == 0) { /* no token begins here */
        p++;
        continue;
      }
      int k = n >= 2 && n <= 14 && to[0] >= 'a' ? keyword_at[to[0] - 'a'][n] : -1;
      if (k >= 0) {
        __m128i word = _mm_loadu_si128((const __m128i*)to);
        unsigned same = (unsigned)_mm_movemask_epi8(
            _mm_cmpeq_epi8(word, _mm_loadu_si128((const __m128i*)keyword_text[k])));
        if ((same | ~((1u << n) - 1)) == 0xffffffffu) {
          const struct keyword* kw = &KEYWORDS[k];
          if (kw->kind == K_LIST || kw->kind == K_NUMBER || kw->kind == K_SWITCH) {
            if (kind == K_LIST && pending) set_list(&set, lists, &queue, arg, 0);
            kind = kw->kind;
            arg = kw->arg;
            pending = 1;
          } else if (kind == K_LIST && (kw->kind == K_ALL || kw->kind == K_NO)) {
            set_list(&set, lists, &queue, arg, kw->kind == K_ALL);
            if (arg == POST && kw->kind == K_ALL) set_list(&set, lists, &queue, PRE, 1);
            kind = K_NONE_OF_THEM;
          } else if (kind == K_SWITCH && (kw->kind == K_ON || kw->kind == K_OFF)) {
            header[arg] = kw->kind == K_ON;
            kind = K_NONE_OF_THEM;
          }
          continue;
        }
      }
    }
    /* A name. */
    if (!l) continue;
    pending = 0;
    to[n] = '\0';
    uint64_t hash = name_hash(set.key, to, n);
    if (arg == POST && !lists[PRE].all) {
      copy64(lists[PRE].names + lists[PRE].used, to);
      offer(&set, lists, &queue, PRE, hash, n);
    }
    if (!l->all) offer(&set, lists, &queue, arg, hash, n);
  }
  decide_all(&set, lists, &queue);
  if (kind == K_LIST && pending) set_list(&set, lists, &queue, arg, 0);

  struct iovec iov[1 + LISTS];
  int parts = 0;
  iov[parts].iov_base = header;
  iov[parts++].iov_len = sizeof header;
  for (int i = 0; i < LISTS; i++) {
    header[1 + 3 * i] = lists[i].all;
    header[2 + 3 * i] = lists[i].count;
    header[3 + 3 * i] = (int32_t)lists[i].used;
    if (lists[i].used) {
      iov[parts].iov_base = lists[i].names;
      iov[parts++].iov_len = lists[i].used;
    }
  }
  /* The host is little-endian, as the RCB file is. */
  return FLOOR_WRITE(iov, parts, argv);
}

/* Inside librcb: the name index of a list, how it is built as the list's
 * block arrives, and how a name is looked up in it. Never installed. */
#ifndef RCB_INDEX_H
#define RCB_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include "name_hash.h"
#include "rcb_internal.h"

/* The keys of a file's indexes: the keyed hash's and the fast hash's seed. */
struct rcb_keys {
  name_hash_key key;
  name_fast_seed seed;
};

/* The process's keys, random, drawn once (by its first open) and safe to ask
 * for from threads at once: the seed comes from the key through the keyed
 * hash, so that it tells nothing of the key. */
struct rcb_keys rcb_process_keys(void);

/* One entry of a list's index: where the name starts in the list's block,
 * plus 1 (0: free), and a tag, the high bits of the name's hash over its
 * length, so that most mismatches cost no look at the name. A block is at
 * most 2^31 - 1 bytes, so 32 bits hold any place in it, in a file of any size. */
struct rcb_slot {
  uint32_t offset;
  uint32_t tag;
};

/* A list's names and their index. */
struct rcb_names {
  int all;
  uint32_t count;             /* as the header announces */
  uint32_t bytes;             /* the block's byte size */
  uint32_t entered;           /* the names checked and indexed so far */
  size_t at;                  /* while the block arrives: where its next name begins */
  size_t room;                /* how many names starts and slots have room for */
  const unsigned char* block; /* the list's names, in the image */
  uint32_t* starts; /* entered + 1 offsets in block: name i is [starts[i], starts[i + 1] - 1) */
  struct rcb_slot* slots; /* mask + 1 entries, at most half of them used */
  size_t mask;
  int keyed;              /* hashed with the keyed hash: see name_flood_guard.h */
  uint32_t false_matches; /* slots met of a name's tag but not the name, under the fast hash */
};

/* Checks and indexes the names of a list that lie whole in the arrived bytes
 * of its block (names->block), up to its count, hashing them under keys. A
 * name's faults are reported in the order of the names, as if each were
 * checked and entered in turn; keyword is the list's, name the file's. */
int rcb_index_take(const struct rcb_keys* keys, struct rcb_names* names, size_t arrived,
                   const char* keyword, const char* name, rcb_error* err);

/* 1 when the index of names holds the length bytes at name, else 0. */
int rcb_index_has(const struct rcb_keys* keys, const struct rcb_names* names, const void* name,
                  size_t length);

/* Releases the index of names (its starts and slots). */
void rcb_index_free(struct rcb_names* names);

#ifdef RCB_TEST_FAST_HASH
/* Tests only: the fast hash, the test's; the slots probed by entries so far. */
uint64_t rcb_test_fast_hash(const void* data, size_t n);
extern unsigned long long rcb_test_probes;
#endif

#endif

/* The flood guard of both name indexes: when names seem chosen to collide
 * under the fast hash (name_hash.h), an index gives it up for the keyed hash,
 * for good. They seem so when a lookup probes more than most_fast_probes
 * slots past a name's own, or when more than one lookup in false_match_share,
 * after false_match_slack of them, meets a slot of the name's hash bits that
 * holds another name. Names equal in every bit of the fast hash are found out
 * within one run of the bound, names that share only a slot at the first
 * lookup past it: a crafted text or file costs a few such runs more than
 * plain names, not a probe of every name before it for each name. C99 and
 * C++; internal to the project, never installed. */
#ifndef VELT_NAME_FLOOD_GUARD_H
#define VELT_NAME_FLOOD_GUARD_H

#include <stdint.h>

typedef struct name_flood_limits {
  uint64_t most_fast_probes;
  uint64_t false_match_share;
  uint64_t false_match_slack;
} name_flood_limits;

/* The compiler's lists fill their tables four fifths full and keep 8 (narrow
 * slots) or 32 bits of the hash in a slot: typical names ran at most 227 slots
 * on the benchmark's files (5 runs of each; linear probing four fifths full
 * makes a run rarer by about e for every 40 slots more) and met another name
 * of the slot's bits in at most one lookup in 446. The guard looks once a
 * batch, so the bound on a run is wide. */
#define NAME_FLOOD_COMPILER_LIMITS \
  { 1024, 8, 512 }

/* librcb's lists are at most half full and keep a 26-bit tag of the hash and
 * the length: typical names ran at most 47 slots on files of 100k to 3M plain
 * names and of 1M of the mix (three runs of each) and met no other name of
 * their tag. The guard looks after every entry, and a file is opened once
 * and asked often, so a crafted one is found out early, at a tighter bound. */
#define NAME_FLOOD_READER_LIMITS \
  { 128, 16, 256 }

/* Whether a lookup that probed steps slots past a name's own ran long. */
static inline int name_flood_ran_long(const name_flood_limits* limits, uint64_t steps) {
  return steps > limits->most_fast_probes;
}

/* Whether an index under the fast hash seems flooded: a lookup ran long, or
 * false_matches of its lookups met a slot of a name's hash bits holding
 * another name more often than typical names do. */
static inline int name_flood_seen(const name_flood_limits* limits, int ran_long,
                                  uint64_t false_matches, uint64_t lookups) {
  return ran_long ||
         false_matches * limits->false_match_share > lookups + limits->false_match_slack;
}

#endif

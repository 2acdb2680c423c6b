// The index behind a name list: a hash set that finds a name among the list's
// names, and how it grows. Its tuning is the table below, in one place; the
// measurements behind each value are in bench/FIGURES.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "name_flood_guard.h"
#include "name_hash.h"
#include "rcl/raw_array.h"

namespace rcl {

struct name_list;

/// The index's tuning: every value that was chosen by measuring rather than
/// fixed by a format.
namespace index_tuning {

/// Names entered together: their hashes are computed and their slots
/// prefetched before any is looked at, so that the cache misses overlap
/// (15-20% of a run of a million names; bench/FIGURES.md#batching); a batch of
/// the parser's is hashed as its names are offered (name_batch).
constexpr size_t BATCH_NAMES = 16;

/// Slots of a list's first index, and of the next one after it was emptied.
constexpr size_t FIRST_SLOTS = 16;

/// A text this long or longer is large: its lists start with wide slots
/// (narrow ones took 1.27 of the floor's time on the mix of 1M names, wide
/// 1.19; bench/FIGURES.md#large-texts) and with a first index sized by the
/// text. A shorter text's lists start narrow and small: indexes sized by the
/// text made such files up to 25% slower (bench/FIGURES.md#first-index).
constexpr uint64_t LARGE_TEXT = uint64_t{4} << 20;

/// A large text's lists start with one slot for every this many bytes of the
/// text: 0.84 of the time at 1M names of the mix; bench/FIGURES.md#first-index
constexpr uint64_t BYTES_PER_FIRST_SLOT = 96;

/// The most slots of a first index (4 MiB of wide slots): larger ones cost
/// 5-10% more time at 10M names with repeats; bench/FIGURES.md#first-index
constexpr size_t MOST_FIRST_SLOTS = size_t{1} << 19;

/// Narrow slots are filled to four fifths at most: 100k plain names peak at
/// 2.6 times the file, not 4.4; bench/FIGURES.md#narrow-slots
constexpr size_t NARROW_LOAD_NUM = 4, NARROW_LOAD_DEN = 5;

/// A narrow table is kept while a projection lies at most a quarter above
/// what it holds, as names grow longer through a text and projections run
/// high: without it 100k plain names peaked at 3.8 MiB;
/// bench/FIGURES.md#narrow-slots
constexpr double NARROW_PROJECTION_SLACK = 1.25;

/// Wide slots are filled to three quarters at most, and take projections as
/// they are.
constexpr size_t WIDE_LOAD_NUM = 3, WIDE_LOAD_DEN = 4;
constexpr double WIDE_PROJECTION_SLACK = 1;

/// Tables below this many slots grow fourfold, not twofold, so that a list of
/// thousands of names is rehashed half as often: 0.95 of the time on 100k
/// names of the mix; bench/FIGURES.md#fourfold-growth
constexpr size_t GROW_FOURFOLD_BELOW = 8192;

/// Growth and the name block follow a projection from the part of the text
/// read so far once this part of it (a 64th) is read; before, a growth takes
/// at most MOST_EARLY_GROWTH times the table, as a projection from so little
/// may be far out. Plain 10M names 1.00 of the floor's time against 1.24;
/// bench/FIGURES.md#projected-growth
constexpr uint64_t EARLY_PART = 64;
constexpr size_t MOST_EARLY_GROWTH = 8;

/// A list hashes its names with the fast hash (name_hash.h) until a batch in
/// which its names seem chosen to collide under it; from then on, with the
/// keyed hash. name_flood_guard.h says when, with the compiler's bounds beside
/// librcb's and why they differ. The fast hash: 0.93-0.98 of the time on the
/// mix of 1M names; a flooded list costs what the keyed hash alone would;
/// bench/FIGURES.md#fast-hash
constexpr name_flood_limits FLOOD_LIMITS = NAME_FLOOD_COMPILER_LIMITS;

/// A wide table that grows gives its old slots back this many bytes at a time
/// behind the rehash: 1M plain names peak at 26.4 MiB, not 32.4;
/// bench/FIGURES.md#stretched-rehash
constexpr size_t REHASH_STRETCH_BYTES = HUGE_PAGE;

/// A list whose names will fill this much, as projected from the text read so
/// far, takes a whole huge page for its name block at once: 0.89 of the time
/// on the mix of 1M names; bench/FIGURES.md#name-block-ahead
constexpr size_t NAMES_AHEAD_FROM = HUGE_PAGE / 2;

}  // namespace index_tuning

/// How long the text that a list's names come from is, and how much of it has
/// been read: the compile step tells the lists, so that those of a large text
/// grow by what the part read so far suggests.
struct text_progress {
  uint64_t bytes = 0;                              // the text's length (0: not known)
  uint64_t (*read)(const void* reader) = nullptr;  // bytes of it read so far (null: not known)
  const void* reader = nullptr;                    // what read is asked about
};

/// A test seam on a list's index: counts the slots it probes and the slots it
/// sets free (when it is made, grown or emptied); when hash is set, hashes
/// names with it in place of both the fast and the keyed hash, and when
/// fast_hash is set, in place of the fast hash alone.
struct index_seam {
  uint32_t (*hash)(std::string_view name) = nullptr;
  uint32_t (*fast_hash)(std::string_view name) = nullptr;
  uint64_t probes = 0;
  uint64_t slots_zeroed = 0;
};

/// A list's index: a hash set of slots, 0 when free, probed linearly in a
/// power-of-two table. It hashes names with a fast hash under a seed drawn at
/// random once a run (at the first use of a list); once its names seem chosen
/// to collide under it (FLOOD_LIMITS), with a keyed hash under a key drawn
/// alike, so that names cannot be chosen to collide.
/// While the name block is short, a narrow slot (4 bytes) keeps the top 8 bits
/// of a name's 32-bit hash << 24 | its offset in the block + 1; once the block
/// may outgrow 24 bits, or where the text is large, a wide slot keeps all 32
/// bits << 32 | the offset + 1. One of the two is in use: wide says which.
struct name_index {
  raw_array<uint32_t> narrow_slots;
  raw_array<uint64_t> wide_slots;
  bool wide = false;
  bool keyed = false;          // hashes with the keyed hash: see FLOOD_LIMITS
  bool ran_long = false;       // a lookup under the fast hash ran long
  uint64_t lookups = 0;        // names looked up, all told
  uint64_t false_matches = 0;  // slots met of a name's hash bits but not the name
  size_t first_slots = index_tuning::FIRST_SLOTS;  // the size of its first table, a power of two
  text_progress text;                              // where its names come from
  index_seam* seam = nullptr;                      // tests only
};

/// The hashes of names, computed by hash_ahead before they are entered, and
/// whether the index hashed with the keyed hash then: when it has changed
/// hashes since, they are computed again.
struct hashes_ahead {
  const uint32_t* hash = nullptr;  // one for each name (null: none computed)
  bool keyed = false;
};

/// Enters the n names into list one after the other, as n calls of add would.
/// padded: each name may be read name_batch::ROW bytes from its start. read:
/// the bytes of the text read when they came (0: not known). ahead: their
/// hashes, when computed already. Returns false, with the reason in
/// list.failure, when the list cannot take one; it then keeps the names it
/// had and takes no more.
bool enter_names(name_list& list, const std::string_view* names, size_t n, bool padded,
                 uint64_t read, hashes_ahead ahead = {});

/// The hash under which index looks up name now, a padded name (see
/// enter_names); asks for the slot where that lookup starts to be brought into
/// the cache, so that it is there when the name is entered a few names later.
uint32_t hash_ahead(const name_index& index, std::string_view name);

/// How a batch hashes its names for index and asks for their slots while its
/// half is filled, fixed between two entries of names (name_batch): in line,
/// with the fast hash under the seed of the run, where index hashes with it
/// and has no seam; through hash_ahead where it does not (the keyed hash, a
/// test's hash). In line, with the seed fetched once a half, the hash costs no
/// call, no guard of the run's keys and no test of the seams: 0.95-0.96 of
/// the time on 1M names, plain and the mixes;
/// bench/FIGURES.md#names-in-one-loop.
struct hash_plan {
  const name_fast_seed* seed = nullptr;  // null: through hash_ahead
  const unsigned char* slots = nullptr;  // the table's first slot (null: no table yet)
  size_t mask = 0;                       // its slots less one
  unsigned slot_shift = 0;               // log2 of a slot's bytes
};

/// The plan of index as it is now.
hash_plan plan_hashes(const name_index& index);

/// Asks for the slot where the lookup of a name of this hash starts.
inline void prefetch_slot(const hash_plan& plan, uint32_t hash) {
  if (plan.slots) __builtin_prefetch(plan.slots + ((hash & plan.mask) << plan.slot_shift));
}

/// hash_ahead(index, name), as plan (of index) says.
inline uint32_t hash_planned(const hash_plan& plan, const name_index& index,
                             std::string_view name) {
  if (!plan.seed) return hash_ahead(index, name);
  // The low half of the fast hash: a slot keeps at most 32 bits of it.
  uint32_t hash = static_cast<uint32_t>(name_fast_hash_padded(plan.seed, name.data(), name.size()));
  prefetch_slot(plan, hash);
  return hash;
}

/// Whether a and b hash every name alike now.
inline bool same_hashes(const name_index& a, const name_index& b) {
  return a.keyed == b.keyed && !a.seam && !b.seam;
}

/// Tells index about the text its names come from; a large text gives it a
/// large first table.
void expect_text(name_index& index, const text_progress& text);

/// Tells index that its text has been read: it asks nothing more about it.
inline void end_text(name_index& index) {
  index.text.read = nullptr;
  index.text.reader = nullptr;
}

/// Drops index's table, as its list was emptied: the next one starts small.
void drop_index(name_index& index);

/// The bytes of index's text read so far (0: not known).
inline uint64_t text_read(const name_index& index) {
  return index.text.read ? index.text.read(index.text.reader) : 0;
}

/// The number of slots of index's table (0 before its list's first name).
size_t index_slots(const name_index& index);

}  // namespace rcl

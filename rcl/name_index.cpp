#include "rcl/name_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "name_flood_guard.h"
#include "name_hash.h"
#include "rcl/name_list.h"

namespace rcl {

namespace {

using namespace index_tuning;

// The keys of a run: the keyed hash's and the fast hash's seed.
struct run_keys {
  name_hash_key key;
  name_fast_seed seed;
};

// One key for all lists of a run, random, drawn when the first list is first
// used: one system call at start-up rather than one for each list used (three
// on the shipped example).
const run_keys& keys_of_run() {
  static const run_keys keys = [] {
    run_keys k;
    k.key = name_hash_new_key();
    k.seed = name_fast_seed_of(k.key);
    return k;
  }();
  return keys;
}

// A padded name is a batch's copy: name_batch::ROW bytes from its start may be
// read, so its hash loads its tail as one word and it is entered with a copy of
// fixed length (0.92-0.95 of the time on the mix; bench/FIGURES.md#padded-names).
uint32_t hash_name(const name_index& index, const run_keys& keys, std::string_view name,
                   bool padded) {
  if (index.seam && index.seam->hash) return index.seam->hash(name);
  if (index.keyed) {
    if (padded) return static_cast<uint32_t>(name_hash_padded(keys.key, name.data(), name.size()));
    return static_cast<uint32_t>(name_hash(keys.key, name.data(), name.size()));
  }
  if (index.seam && index.seam->fast_hash) return index.seam->fast_hash(name);
  // The low half of the fast hash: a slot keeps at most 32 bits of it.
  if (padded)
    return static_cast<uint32_t>(name_fast_hash_padded(&keys.seed, name.data(), name.size()));
  return static_cast<uint32_t>(name_fast_hash(&keys.seed, name.data(), name.size()));
}

// A block keeps this many bytes of room behind its names, so that a padded
// name is copied in as one block of name_batch::ROW bytes.
constexpr size_t BLOCK_SLACK = name_batch::ROW;

// The two forms of an index slot (see name_index). A slot keeps bits of the
// name's hash beside where the name is, so that a probe rarely has to look at
// the name itself.
struct narrow_form {
  using slot = uint32_t;
  static constexpr size_t OFFSETS = size_t{1} << 24;  // offsets + 1 lie below this
  static constexpr size_t LOAD_NUM = NARROW_LOAD_NUM, LOAD_DEN = NARROW_LOAD_DEN;
  static constexpr double PROJECTION_SLACK = NARROW_PROJECTION_SLACK;
  static slot make(uint32_t hash, size_t at) {
    return (hash & 0xff000000u) | static_cast<uint32_t>(at + 1);
  }
  static bool may_be(slot entry, uint32_t hash) { return ((entry ^ hash) >> 24) == 0; }
  static size_t offset(slot entry) { return (entry & 0xffffffu) - 1; }
  static raw_array<slot>& of(name_index& index) { return index.narrow_slots; }
};

struct wide_form {
  using slot = uint64_t;
  static constexpr size_t LOAD_NUM = WIDE_LOAD_NUM, LOAD_DEN = WIDE_LOAD_DEN;
  static constexpr double PROJECTION_SLACK = WIDE_PROJECTION_SLACK;
  static slot make(uint32_t hash, size_t at) { return uint64_t{hash} << 32 | (at + 1); }
  static bool may_be(slot entry, uint32_t hash) {
    return static_cast<uint32_t>(entry >> 32) == hash;
  }
  static size_t offset(slot entry) { return (entry & 0xffffffffu) - 1; }
  static raw_array<slot>& of(name_index& index) { return index.wide_slots; }
};

// What so_far, an amount that grew with the part of the list's text read so
// far (read bytes), will be at the text's end if it goes on growing alike; 0
// when the text's length or the part read is not known.
double projected(const name_index& index, double so_far, uint64_t read) {
  if (read == 0 || index.text.bytes <= read) return 0;
  return so_far * static_cast<double>(index.text.bytes) / static_cast<double>(read);
}

// Whether the part read is still too small a part of the text to project from
// in full.
bool early(const name_index& index, uint64_t read) { return read < index.text.bytes / EARLY_PART; }

// Enters every name of the list's block into table (empty, with room for
// them all), hashing each again: how a narrow index grows, as its slots keep
// too little of the hash to say where a name goes in a larger table. The
// block keeps room behind its last name for a padded read.
template <typename F>
void rehash_names(const name_list& list, raw_array<typename F::slot>& table) {
  const run_keys& keys = keys_of_run();
  size_t mask = table.size() - 1;
  for (size_t at = 0; at < list.names.size();) {
    std::string_view name(list.names.data() + at);
    uint32_t hash = hash_name(list.index, keys, name, true);
    size_t slot = hash & mask;
    while (table[slot] != 0) slot = (slot + 1) & mask;
    table[slot] = F::make(hash, at);
    at += name.size() + 1;
  }
}

// read is how many bytes of the text had been read when the names that fill
// the index came (0: not known).
template <typename F>
bool grow_index(name_list& list, uint64_t read) {
  name_index& index = list.index;
  raw_array<typename F::slot>& old = F::of(index);
  size_t size = old.size();
  size_t capacity = size == 0 ? index.first_slots : size * (size < GROW_FOURFOLD_BELOW ? 4 : 2);
  // A list of a text of known length grows at once to what it will need if
  // the rest of the text brings it names as the part read so far did: early
  // in the text by at most MOST_EARLY_GROWTH, after that all the way.
  constexpr size_t HASHED_SLOTS = size_t{1} << 32;  // a slot keeps at most 32 bits of the hash
  size_t plain = capacity;
  double need = projected(index, list.count, read);
  if (size != 0 && need > 0) {
    size_t most = early(index, read) ? size * MOST_EARLY_GROWTH : HASHED_SLOTS;
    while (capacity < most &&
           static_cast<double>(capacity) * F::LOAD_NUM * F::PROJECTION_SLACK < need * F::LOAD_DEN)
      capacity *= 2;
  }
  raw_array<typename F::slot> table;
  // Where memory will not stretch to the projection, plain growth may.
  if (!table.assign_zeroed(capacity) &&
      (capacity == plain || !table.assign_zeroed(capacity = plain)))
    return false;
  if (index.seam) index.seam->slots_zeroed += capacity;
  if constexpr (std::is_same_v<F, narrow_form>) {
    old = raw_array<typename F::slot>();
    rehash_names<F>(list, table);
  } else {
    size_t mask = capacity - 1;
    // The old table is read in order and given back behind the reading while
    // the new one fills: the two tables are never both whole in memory.
    constexpr size_t STRETCH = REHASH_STRETCH_BYTES / sizeof(uint64_t);
    for (size_t from = 0; from < old.size(); from += STRETCH) {
      size_t to = std::min(from + STRETCH, old.size());
      for (size_t i = from; i < to; i++) {
        uint64_t entry = old[i];
        if (entry == 0) continue;
        size_t slot = (entry >> 32) & mask;
        while (table[slot] != 0) slot = (slot + 1) & mask;
        table[slot] = entry;
      }
      old.discard_values(from, to);
    }
  }
  old.swap(table);
  return true;
}

// Moves the names of a narrow index into a wide one of room enough for them.
bool widen(name_list& list) {
  name_index& index = list.index;
  size_t capacity = index.narrow_slots.size();
  if (capacity != 0) {
    while (static_cast<size_t>(list.count) * wide_form::LOAD_DEN > capacity * wide_form::LOAD_NUM)
      capacity *= 2;
    raw_array<uint64_t> table;
    if (!table.assign_zeroed(capacity)) return false;
    if (index.seam) index.seam->slots_zeroed += capacity;
    index.narrow_slots = raw_array<uint32_t>();
    rehash_names<wide_form>(list, table);
    index.wide_slots.swap(table);
  }
  index.wide = true;
  return true;
}

// Puts name at the end of the list's name block, at. The block has room for
// it within the RCB file's limits, or the result says why not. Inlined into
// each form's enter: out of line it cost 4% (bench/FIGURES.md#inlined-append).
[[gnu::always_inline]] inline add_result append(name_list& list, std::string_view name, bool padded,
                                                size_t& at) {
  // The block's byte size and the count are 32-bit signed words in the RCB file.
  constexpr size_t limit = std::numeric_limits<int32_t>::max();
  at = list.names.size();
  size_t needed = at + name.size() + 1;
  if (needed > limit) return ADD_TOO_LARGE;
  // Growing by half rather than doubling keeps less room unused.
  if (needed + BLOCK_SLACK > list.names.capacity() &&
      !list.names.reserve(needed + needed / 2 + BLOCK_SLACK))
    return ADD_NO_MEMORY;
  if (padded)
    std::memcpy(list.names.data() + at, name.data(), name_batch::ROW);
  else
    std::memcpy(list.names.data() + at, name.data(), name.size());
  list.names[at + name.size()] = '\0';
  list.names.set_size(needed);
  list.count++;
  return ADD_OK;
}

// Notes in index whether a lookup that ended at slot, from home, ran long.
// Measured once at its end, not slot by slot: the loop stays as it was.
inline void note_run(name_index& index, size_t home, size_t slot, size_t mask) {
  if (name_flood_ran_long(&FLOOD_LIMITS, (slot - home) & mask) && !index.keyed)
    index.ran_long = true;
}

// Looks name up in list, and enters it when it is not there. The index has
// room for it.
template <typename F>
add_result enter(name_list& list, std::string_view name, uint32_t hash, bool padded) {
  raw_array<typename F::slot>& table = F::of(list.index);
  index_seam* seam = list.index.seam;
  size_t mask = table.size() - 1;
  size_t home = hash & mask;
  size_t slot = home;
  for (; table[slot] != 0; slot = (slot + 1) & mask) {
    if (seam) seam->probes++;
    typename F::slot entry = table[slot];
    if (!F::may_be(entry, hash)) continue;
    size_t at = F::offset(entry);
    if (at + name.size() < list.names.size() && list.names[at + name.size()] == '\0' &&
        std::memcmp(list.names.data() + at, name.data(), name.size()) == 0) {
      note_run(list.index, home, slot, mask);
      return ADD_OK;
    }
    list.index.false_matches++;
  }
  note_run(list.index, home, slot, mask);
  size_t at;
  add_result result = append(list, name, padded, at);
  if (result == ADD_OK) table[slot] = F::make(hash, at);
  return result;
}

// Whether names seem chosen to collide under the fast hash: a lookup ran long,
// or lookups met slots of the same hash bits but another name more often than
// typical names do (wide slots keep 32 bits of the hash, narrow ones 8).
bool flooded(const name_index& index) {
  return !index.keyed &&
         name_flood_seen(&FLOOD_LIMITS, index.ran_long, index.false_matches, index.lookups);
}

// Hashes every name of the list anew with the keyed hash, into a table of the
// same size: names seem chosen to collide under the fast hash. The list keeps
// the keyed hash from then on.
template <typename F>
bool hash_with_key(name_list& list) {
  name_index& index = list.index;
  index.keyed = true;
  index.ran_long = false;
  raw_array<typename F::slot>& old = F::of(index);
  size_t size = old.size();
  // The old table goes first: the two are never both in memory.
  old = raw_array<typename F::slot>();
  raw_array<typename F::slot> table;
  if (!table.assign_zeroed(size)) return false;
  if (index.seam) index.seam->slots_zeroed += size;
  rehash_names<F>(list, table);
  old.swap(table);
  return true;
}

// A list of a text of known length whose names, as far as they have come,
// will fill NAMES_AHEAD_FROM or more takes a huge page for its name block at
// once, rather than faulting in its first 2 MiB 4 KiB at a time (512 faults
// a list).
void reserve_names_ahead(name_list& list, uint64_t read) {
  if (list.names.capacity() >= HUGE_PAGE || early(list.index, read)) return;
  // A failure here is no failure: the block grows as it would have.
  if (projected(list.index, static_cast<double>(list.names.size()), read) >= NAMES_AHEAD_FROM)
    list.names.reserve(HUGE_PAGE);
}

// Enters the k names (at most a batch) one after the other, as k calls of add
// would: the index is grown once for them, their hashes are computed together
// and their slots asked for ahead (prefetch) before any is looked at, so that
// the cache misses of the batch overlap.
template <typename F>
bool enter_batch(name_list& list, const std::string_view* names, size_t k, bool padded,
                 uint64_t read, const uint32_t* given) {
  // Grown first, so that no slot moves while the batch is entered.
  bool grew = false;
  while ((static_cast<size_t>(list.count) + k) * F::LOAD_DEN >
         F::of(list.index).size() * F::LOAD_NUM) {
    if (!grow_index<F>(list, read)) {
      list.failure = ADD_NO_MEMORY;
      return false;
    }
    grew = true;
  }
  reserve_names_ahead(list, read);
  const run_keys& keys = keys_of_run();
  raw_array<typename F::slot>& table = F::of(list.index);
  uint32_t hash[BATCH_NAMES];
  size_t mask = table.size() - 1;
  for (size_t i = 0; i < k; i++) {
    hash[i] = given ? given[i] : hash_name(list.index, keys, names[i], padded);
    // Hashes given had their slots asked for then, in the table of then.
    if (!given || grew) __builtin_prefetch(&table[hash[i] & mask]);
  }
  for (size_t i = 0; i < k; i++) {
    list.failure = enter<F>(list, names[i], hash[i], padded);
    if (list.failure != ADD_OK) return false;
  }
  // Asked once a batch: a batch's few names cost little however they collide.
  list.index.lookups += k;
  if (flooded(list.index) && !hash_with_key<F>(list)) {
    list.failure = ADD_NO_MEMORY;
    return false;
  }
  return true;
}

}  // namespace

bool enter_names(name_list& list, const std::string_view* names, size_t n, bool padded,
                 uint64_t read, hashes_ahead ahead) {
  if (list.failure != ADD_OK) return false;
  if (list.all) return true;
  name_index& index = list.index;
  if (index_slots(index) == 0) index.wide = index.text.bytes >= LARGE_TEXT;
  for (size_t start = 0; start < n; start += BATCH_NAMES) {
    size_t k = n - start < BATCH_NAMES ? n - start : BATCH_NAMES;
    if (!index.wide) {
      // Widened before a name could lie beyond what a narrow slot can say.
      size_t bytes = list.names.size();
      for (size_t i = 0; i < k; i++) bytes += names[start + i].size() + 1;
      if (bytes >= narrow_form::OFFSETS && !widen(list)) {
        list.failure = ADD_NO_MEMORY;
        return false;
      }
    }
    // Hashes computed under the hash the index has given up since are not used.
    const uint32_t* given = ahead.hash && ahead.keyed == index.keyed ? ahead.hash + start : nullptr;
    bool ok = index.wide ? enter_batch<wide_form>(list, names + start, k, padded, read, given)
                         : enter_batch<narrow_form>(list, names + start, k, padded, read, given);
    if (!ok) return false;
  }
  return true;
}

uint32_t hash_ahead(const name_index& index, std::string_view name) {
  uint32_t hash = hash_name(index, keys_of_run(), name, true);
  if (index.wide) {
    if (size_t slots = index.wide_slots.size())
      __builtin_prefetch(&index.wide_slots[hash & (slots - 1)]);
  } else if (size_t slots = index.narrow_slots.size()) {
    __builtin_prefetch(&index.narrow_slots[hash & (slots - 1)]);
  }
  return hash;
}

hash_plan plan_hashes(const name_index& index) {
  hash_plan plan;
  if (index.keyed || index.seam) return plan;
  plan.seed = &keys_of_run().seed;
  if (index_slots(index) == 0) return plan;
  if (index.wide) {
    plan.slots = reinterpret_cast<const unsigned char*>(index.wide_slots.data());
    plan.slot_shift = 3;
  } else {
    plan.slots = reinterpret_cast<const unsigned char*>(index.narrow_slots.data());
    plan.slot_shift = 2;
  }
  plan.mask = index_slots(index) - 1;
  return plan;
}

void expect_text(name_index& index, const text_progress& text) {
  size_t slots = FIRST_SLOTS;
  if (text.bytes >= LARGE_TEXT) {
    while (slots < text.bytes / BYTES_PER_FIRST_SLOT && slots < MOST_FIRST_SLOTS) slots *= 2;
  }
  index.first_slots = slots;
  index.text = text;
}

void drop_index(name_index& index) {
  // Dropped rather than zeroed: emptying a list stays cheap however large it
  // was, so that a file of many "none" statements is still read in linear time.
  index.wide_slots = raw_array<uint64_t>();
  index.narrow_slots = raw_array<uint32_t>();
  // Only the first table is made large for a large text: a text of many
  // statements that empty the list would otherwise make one for each.
  index.first_slots = FIRST_SLOTS;
}

size_t index_slots(const name_index& index) {
  return index.wide ? index.wide_slots.size() : index.narrow_slots.size();
}

}  // namespace rcl

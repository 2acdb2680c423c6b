#include "settings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace veltc {

namespace {

// A padded name is a batch's copy: name_batch::ROW bytes from its start may be
// read, so its hash loads its tail as one word and it is entered with a copy of
// fixed length. Both take the run to 0.92-0.95 of its time on the mix without
// repeats at 100k and 1M names, 0.95-0.98 on plain names.
uint32_t hash_name(const name_list& list, name_hash_key key, std::string_view name, bool padded) {
  if (list.seam && list.seam->hash) return list.seam->hash(name);
  if (padded) return static_cast<uint32_t>(name_hash_padded(key, name.data(), name.size()));
  return static_cast<uint32_t>(name_hash(key, name.data(), name.size()));
}

// One key for all lists of a run, random, drawn when the first list is first
// used: one system call at start-up rather than one for each list used (three
// on the shipped example).
name_hash_key run_key() {
  static const name_hash_key key = name_hash_new_key();
  return key;
}

// A block keeps this many bytes of room behind its names, so that a padded
// name is copied in as one block of name_batch::ROW bytes.
constexpr size_t BLOCK_SLACK = name_batch::ROW;

// The two forms of an index slot (see name_list). Each is probed linearly in
// a power-of-two table. A slot keeps bits of the name's hash beside where the
// name is, so that a probe rarely has to look at the name itself.
struct narrow_form {
  using slot = uint32_t;
  static constexpr size_t OFFSETS = size_t{1} << 24;  // offsets + 1 lie below this
  // Four fifths full at most: 100k plain names fit 2^17 slots (half a MiB)
  // and peak at 2.6 times the file, where wide slots, three quarters full,
  // took 2^18 (2 MiB on a huge page) and 4.4 times the file. Same rounds,
  // against wide slots: 1.08 of the time on those names, 1.03 on 100k names
  // of the mix without repeats, whose peak goes from 5.2 MiB to 4.4.
  static constexpr size_t LOAD_NUM = 4, LOAD_DEN = 5;
  // A projection up to a quarter above what a table holds keeps the table:
  // names tend to grow longer through a text, so that a projection runs high.
  // Without it, 100k plain names took 2^18 slots and peaked at 3.8 MiB.
  static constexpr double PROJECTION_SLACK = 1.25;
  static slot make(uint32_t hash, size_t at) {
    return (hash & 0xff000000u) | static_cast<uint32_t>(at + 1);
  }
  static bool may_be(slot entry, uint32_t hash) { return ((entry ^ hash) >> 24) == 0; }
  static size_t offset(slot entry) { return (entry & 0xffffffu) - 1; }
  static raw_array<slot>& of(name_list& list) { return list.narrow_index; }
};

struct wide_form {
  using slot = uint64_t;
  static constexpr size_t LOAD_NUM = 3, LOAD_DEN = 4;
  static constexpr double PROJECTION_SLACK = 1;
  static slot make(uint32_t hash, size_t at) { return uint64_t{hash} << 32 | (at + 1); }
  static bool may_be(slot entry, uint32_t hash) {
    return static_cast<uint32_t>(entry >> 32) == hash;
  }
  static size_t offset(slot entry) { return (entry & 0xffffffffu) - 1; }
  static raw_array<slot>& of(name_list& list) { return list.index; }
};

// A list's growth follows a projection from the part of its text read so
// far only once this part of the text is read (see grow_index).
constexpr uint64_t EARLY_PART = 64;

// What so_far, an amount that grew with the part of the list's text read so
// far (read bytes), will be at the text's end if it goes on growing alike; 0
// when the text's length or the part read is not known.
double projected(const name_list& list, double so_far, uint64_t read) {
  if (read == 0 || list.text_bytes <= read) return 0;
  return so_far * static_cast<double>(list.text_bytes) / static_cast<double>(read);
}

// A list of a text known to be this long starts with wide slots; a shorter
// one starts narrow and widens only if its own names come near 16 MiB. A wide
// index grows without hashing a name again: on the mix of 1M names (19 MB)
// without repeats, narrow slots took 1.27 of the floor's time, wide 1.19.
constexpr uint64_t WIDE_FROM = uint64_t{4} << 20;

// Enters every name of the list's block into index (empty, with room for
// them all), hashing each again: how a narrow index grows, as its slots keep
// too little of the hash to say where a name goes in a larger table.
template <typename F>
void rehash_names(const name_list& list, raw_array<typename F::slot>& index) {
  const name_hash_key key = run_key();
  size_t mask = index.size() - 1;
  for (size_t at = 0; at < list.names.size();) {
    std::string_view name(list.names.data() + at);
    // The block keeps room behind its last name for a padded read: on 100k
    // names of the mix without repeats, 0.98 of the time of hashing each
    // name's bytes as they are.
    uint32_t hash = hash_name(list, key, name, true);
    size_t slot = hash & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = F::make(hash, at);
    at += name.size() + 1;
  }
}

// read is how many bytes of the text had been read when the names that fill
// the index came (0: not known).
template <typename F>
bool grow_index(name_list& list, uint64_t read) {
  raw_array<typename F::slot>& old = F::of(list);
  // Small tables grow fourfold, so that a list of thousands of names is
  // rehashed half as often: 0.95 of the time on 100k names of the mix without
  // repeats, level elsewhere. Fourfold up to 32768 slots also took plain 100k
  // names to 0.95, but the mix's precondition list to a table twice its need
  // (3.02 times the file at its peak).
  constexpr size_t GROW_FOURFOLD_BELOW = 8192;  // slots
  size_t size = old.size();
  size_t capacity = size == 0 ? list.first_slots : size * (size < GROW_FOURFOLD_BELOW ? 4 : 2);
  // A list of a text of known length grows at once to what it will need if
  // the rest of the text brings it names as the part read so far did: while
  // less than a 64th of the text is read, at most eightfold, as a projection
  // from so little may be far out; after that, all the way (to at most 64
  // times its names, then). Eightfold growth against doubling, same rounds:
  // plain names 0.83 of the floor's time at 100k (against 1.14) and 1.00 at
  // 10M (against 1.24), the mix without repeats 1.27 at 10M (against 1.53).
  // Taking the projection whole after a 64th, against eightfold: 0.90-0.94 of
  // the time on plain names at every size, 0.94 on the mix without repeats at
  // 100k, 0.97 at 10M; plain 1M names peak at 2.85 times the file, not 3.07,
  // as their last, largest growth is skipped.
  constexpr size_t MOST_EARLY_GROWTH = 8;
  constexpr size_t HASHED_SLOTS = size_t{1} << 32;  // a slot keeps at most 32 bits of the hash
  size_t plain = capacity;
  double need = projected(list, list.count, read);
  if (size != 0 && need > 0) {
    size_t most = read < list.text_bytes / EARLY_PART ? size * MOST_EARLY_GROWTH : HASHED_SLOTS;
    while (capacity < most &&
           static_cast<double>(capacity) * F::LOAD_NUM * F::PROJECTION_SLACK < need * F::LOAD_DEN)
      capacity *= 2;
  }
  raw_array<typename F::slot> index;
  // Where memory will not stretch to the projection, plain growth may.
  if (!index.assign_zeroed(capacity) &&
      (capacity == plain || !index.assign_zeroed(capacity = plain)))
    return false;
  if (list.seam) list.seam->slots_zeroed += capacity;
  if constexpr (std::is_same_v<F, narrow_form>) {
    old = raw_array<typename F::slot>();
    rehash_names<F>(list, index);
  } else {
    size_t mask = capacity - 1;
    // The old table is read in order and given back behind the reading, a
    // huge page at a time, while the new one fills: the two tables are never
    // both whole in memory. A million plain names then peak at 26.4 MiB, not
    // 32.4 (2.8 times the file, not 3.4), in the same time.
    constexpr size_t STRETCH = (size_t{2} << 20) / sizeof(uint64_t);
    for (size_t from = 0; from < old.size(); from += STRETCH) {
      size_t to = std::min(from + STRETCH, old.size());
      for (size_t i = from; i < to; i++) {
        uint64_t entry = old[i];
        if (entry == 0) continue;
        size_t slot = (entry >> 32) & mask;
        while (index[slot] != 0) slot = (slot + 1) & mask;
        index[slot] = entry;
      }
      old.discard_values(from, to);
    }
  }
  old.swap(index);
  return true;
}

// Moves the names of a narrow index into a wide one of room enough for them.
bool widen(name_list& list) {
  size_t capacity = list.narrow_index.size();
  if (capacity != 0) {
    while (static_cast<size_t>(list.count) * wide_form::LOAD_DEN > capacity * wide_form::LOAD_NUM)
      capacity *= 2;
    raw_array<uint64_t> index;
    if (!index.assign_zeroed(capacity)) return false;
    if (list.seam) list.seam->slots_zeroed += capacity;
    list.narrow_index = raw_array<uint32_t>();
    rehash_names<wide_form>(list, index);
    list.index.swap(index);
  }
  list.wide = true;
  return true;
}

// Puts name at the end of the list's name block, at. The block has room for
// it within the RCB file's limits, or the result says why not. Inlined into
// each form's enter: called out of line, the mix without repeats at 1M names
// took 1.04 of the time.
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

// Looks name up in list, and enters it when it is not there. The index has
// room for it.
template <typename F>
add_result enter(name_list& list, std::string_view name, uint32_t hash, bool padded) {
  raw_array<typename F::slot>& index = F::of(list);
  size_t mask = index.size() - 1;
  size_t slot = hash & mask;
  for (; index[slot] != 0; slot = (slot + 1) & mask) {
    if (list.seam) list.seam->probes++;
    typename F::slot entry = index[slot];
    if (!F::may_be(entry, hash)) continue;
    size_t at = F::offset(entry);
    if (at + name.size() < list.names.size() && list.names[at + name.size()] == '\0' &&
        std::memcmp(list.names.data() + at, name.data(), name.size()) == 0)
      return ADD_OK;
  }
  size_t at;
  add_result result = append(list, name, padded, at);
  if (result == ADD_OK) index[slot] = F::make(hash, at);
  return result;
}

// A list of a text of known length whose names, as far as they have come,
// will fill half a huge page or more takes one for its name block at once,
// rather than faulting in its first 2 MiB 4 KiB at a time (512 faults a
// list). Same rounds, on the mix of 1M names without repeats: 0.89 of the
// time (241 page faults, not 3,558), peaking at 50.3 MB against 48.9; with a
// whole huge page as the bar, 0.93 (1,540 faults), as lists that start late
// in the text reach it late.
void reserve_names_ahead(name_list& list, uint64_t read) {
  if (list.names.capacity() >= HUGE_PAGE || read < list.text_bytes / EARLY_PART) return;
  // A failure here is no failure: the block grows as it would have.
  if (projected(list, static_cast<double>(list.names.size()), read) >= HUGE_PAGE / 2)
    list.names.reserve(HUGE_PAGE);
}

// Enters the k names (at most a batch) one after the other, as k calls of add
// would: the index is grown once for them, their hashes are computed together
// and their slots asked for ahead (prefetch) before any is looked at, so that
// the cache misses of the batch overlap. At a million names, against entering
// them one by one, batching makes the whole run 15-20% faster, and of that
// the prefetch 10% (more with the keyed hash).
template <typename F>
bool enter_batch(name_list& list, const std::string_view* names, size_t k, bool padded,
                 uint64_t read) {
  // Grown first, so that no slot moves while the batch is entered.
  while ((static_cast<size_t>(list.count) + k) * F::LOAD_DEN > F::of(list).size() * F::LOAD_NUM) {
    if (!grow_index<F>(list, read)) {
      list.failure = ADD_NO_MEMORY;
      return false;
    }
  }
  reserve_names_ahead(list, read);
  const name_hash_key key = run_key();
  raw_array<typename F::slot>& index = F::of(list);
  uint32_t hash[name_batch::SIZE];
  size_t mask = index.size() - 1;
  for (size_t i = 0; i < k; i++) {
    hash[i] = hash_name(list, key, names[i], padded);
    __builtin_prefetch(&index[hash[i] & mask]);
  }
  for (size_t i = 0; i < k; i++) {
    list.failure = enter<F>(list, names[i], hash[i], padded);
    if (list.failure != ADD_OK) return false;
  }
  return true;
}

// Enters the n names one after the other, as n calls of add would, a batch
// at a time. A failure stays with the list: it takes no name after it.
bool add_names(name_list& list, const std::string_view* names, size_t n, bool padded,
               uint64_t read = 0) {
  if (list.failure != ADD_OK) return false;
  if (list.all) return true;
  if (index_slots(list) == 0) list.wide = list.text_bytes >= WIDE_FROM;
  constexpr size_t BATCH = name_batch::SIZE;
  for (size_t start = 0; start < n; start += BATCH) {
    size_t k = n - start < BATCH ? n - start : BATCH;
    if (!list.wide) {
      // Widened before a name could lie beyond what a narrow slot can say.
      size_t bytes = list.names.size();
      for (size_t i = 0; i < k; i++) bytes += names[start + i].size() + 1;
      if (bytes >= narrow_form::OFFSETS && !widen(list)) {
        list.failure = ADD_NO_MEMORY;
        return false;
      }
    }
    bool ok = list.wide ? enter_batch<wide_form>(list, names + start, k, padded, read)
                        : enter_batch<narrow_form>(list, names + start, k, padded, read);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void start_batch(name_batch& batch, name_list& list, name_list* also) {
  batch.list = &list;
  batch.also = also;
  batch.n = 0;
  batch.read = 0;
}

bool finish_batch(name_batch& batch) {
  size_t n = batch.n;
  batch.n = 0;
  bool ok = add_names(*batch.list, batch.names, n, true, batch.read);
  return (!batch.also || add_names(*batch.also, batch.names, n, true, batch.read)) && ok;
}

bool offer(name_batch& batch, std::string_view name) {
  if (name.size() > rcb::MAX_NAME_LENGTH) {
    // Longer than any token: entered at once, after the names before it.
    bool ok = finish_batch(batch) && add_names(*batch.list, &name, 1, false);
    return (!batch.also || add_names(*batch.also, &name, 1, false)) && ok;
  }
  std::memcpy(batch.text[batch.n], name.data(), name_batch::ROW);
  batch.names[batch.n] = std::string_view(batch.text[batch.n], name.size());
  return ++batch.n < name_batch::SIZE || finish_batch(batch);
}

bool add(name_list& list, std::string_view name) { return add_names(list, &name, 1, false); }

size_t index_slots(const name_list& list) {
  return list.wide ? list.index.size() : list.narrow_index.size();
}

std::vector<std::string_view> names_of(const name_list& list) {
  std::vector<std::string_view> names;
  names.reserve(static_cast<size_t>(list.count));
  for (size_t at = 0; at < list.names.size();) {
    names.emplace_back(list.names.data() + at);
    at += names.back().size() + 1;
  }
  return names;
}

void clear_names(name_list& list) {
  list.count = 0;
  list.names.set_size(0);
  // Dropped rather than zeroed: emptying a list stays cheap however large it
  // was, so that a file of many "none" statements is still read in linear time.
  list.index = raw_array<uint64_t>();
  list.narrow_index = raw_array<uint32_t>();
  // Only the first index is made large for a large text: a text of many
  // statements that empty the list would otherwise make one for each.
  list.first_slots = 16;
}

std::string_view block(const name_list& list) {
  return std::string_view(list.names.data(), list.names.size());
}

int32_t compute(const name_list& list) { return static_cast<int32_t>(list.names.size()); }

// A list of a large text starts with an index of one slot for every 96 bytes
// of the text: it grows a few times at most, where from 16 slots it would grow
// a dozen times, rehashing all it holds each time. At a million names of the
// mix without repeats the run takes 0.84 of its time (1.21 of the floor's
// against 1.45) and peaks lower (47.8 MiB against 51.0), on the mix with half
// repeats 0.90. Only from 4 MiB on: smaller files, in which each list holds
// far fewer names than their share of the text would suggest, ran up to 25%
// slower with indexes so large (their pages are faulted in 4 KiB at a time).
void expect_bytes(settings& s, uint64_t bytes) {
  constexpr uint64_t LARGE_FROM = uint64_t{4} << 20;
  constexpr uint64_t BYTES_PER_SLOT = 96;
  // At most 4 MiB for each list's first index: at 10M names, on the mix with
  // half or nine tenths repeats, larger ones cost 5-10% more time and twice
  // the memory, for no gain without repeats.
  constexpr size_t MOST_FIRST_SLOTS = size_t{1} << 19;
  size_t slots = 16;
  if (bytes >= LARGE_FROM) {
    while (slots < bytes / BYTES_PER_SLOT && slots < MOST_FIRST_SLOTS) slots *= 2;
  }
  for (name_list& list : s.lists) {
    list.first_slots = slots;
    list.text_bytes = bytes;
  }
}

void start_run(settings& s) {
  for (const scalar_row& row : SCALARS) s.*row.member = row.run_start;
}

}  // namespace veltc

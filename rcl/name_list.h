// A name list: the names an RCL file gives one kind of run-time check, in the
// order in which they were first entered, none twice. This is all the parser
// sees of a list; how a name is found among the others is the index's
// (name_index.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "rcb_format.h"
#include "rcl/name_index.h"
#include "rcl/raw_array.h"

namespace rcl {

/// Why a list could not take a name.
enum add_result {
  ADD_OK,
  ADD_NO_MEMORY,  // memory ran out
  ADD_TOO_LARGE,  // the name block would outgrow the 32-bit byte size of an RCB file
};

/// One list of names. The names are kept back to back, each followed by a NUL
/// byte, which is exactly the list's name block in the RCB file.
struct name_list {
  raw_array<char> names;        // the packed names: the RCB name block
  int32_t count = 0;            // number of names
  int32_t all = 0;              // 1: the list stands for every name
  add_result failure = ADD_OK;  // why a name could not be entered; then no more are
  name_index index;             // finds a name among names
};

/// Enters name into list unless list.all is set or list holds name already
/// (exact byte comparison); copies name. Returns false, with the reason in
/// list.failure, when the list cannot take it; it then keeps the names it had
/// and takes no more.
bool add(name_list& list, std::string_view name);

/// Names on their way into a list, and into a second one beside it (the
/// precondition list takes the names of a postcondition statement too). Each
/// list gets the names in the order they are offered, as calls of add would
/// give them, but in batches, which is faster.
/// A name is hashed as it is offered, once for both lists where they hash
/// alike, and its slot asked for then; it is entered a batch or two later,
/// once the batch after its own is full, so that the slot has arrived in the
/// cache while the next names were scanned: the batches are the two halves of
/// a ring of rows. Against hashing a batch's names when it is full (928c575),
/// 0.89-0.93 of the time on 1M names of the mix with 90% repeats, 0.93-0.98
/// on 1M of the others and on 100k of the mix, 1.00-1.03 on 100k plain
/// names; bench/FIGURES.md#hashed-as-offered.
struct name_batch {
  static constexpr size_t SIZE = index_tuning::BATCH_NAMES;
  static constexpr size_t ROWS = 2 * SIZE;
  /// An offered name may be read this many bytes from its start, whatever its
  /// length (the scanner's token text can): it is copied as one block.
  static constexpr size_t ROW = 64;
  static_assert(RCB_MAX_NAME + 1 <= ROW, "a name and its tail word fit a row");
  name_list* list = nullptr;
  name_list* also = nullptr;
  size_t first = 0;                  // the row of the oldest name held: 0 or SIZE
  size_t n = 0;                      // names held
  alignas(64) char text[ROWS][ROW];  // their copies, each with bytes behind it
  std::string_view names[ROWS];
  uint32_t hash[ROWS];       // each name's hash for list ...
  uint32_t also_hash[ROWS];  // ... and for also
  // Each half's hashes were computed under the keyed hash (see hashes_ahead).
  bool keyed[2] = {}, also_keyed[2] = {};
  // How the half being filled hashes its names (set by plan_batch, after
  // every entry of names): for list unless it stands for all, and for also
  // unless it does, as list's hash where the two hash alike.
  hash_plan plan, also_plan;
  bool hash_list = false, hash_also = false, also_as_list = false;
  bool list_keyed = false, also_is_keyed = false;
};

/// Starts batch for list and, unless null, also.
void start_batch(name_batch& batch, name_list& list, name_list* also);

/// Sets how the batch hashes the names of the half it fills next, from what
/// its lists are now.
void plan_batch(name_batch& batch);

/// The ring is full: enters its older half. Returns false when one of the
/// lists has failed (see add).
bool enter_older_half(name_batch& batch);

/// Enters a name longer than any token at once, after the names before it.
bool offer_long(name_batch& batch, std::string_view name);

/// The row where the next name offered goes.
inline char* next_row(name_batch& batch) {
  return batch.text[(batch.first + batch.n) % name_batch::ROWS];
}

/// Offers the name of length bytes (at most RCB_MAX_NAME) already in
/// next_row(batch), with bytes behind it to the row's end: hashes it and
/// asks for its slots, in line where the plan says so. The hash reads the
/// name at from, the row or where the row's bytes came from (as readable as
/// the row). Returns false when one of the lists has failed (see add).
inline bool offer_in_row(name_batch& batch, const char* from, size_t length) {
  size_t row = (batch.first + batch.n) % name_batch::ROWS, half = row / name_batch::SIZE;
  batch.names[row] = std::string_view(batch.text[row], length);
  const std::string_view name(from, length);
  // A half's hashes are all computed between two entries of names: under one hash.
  batch.keyed[half] = batch.list_keyed;
  if (batch.hash_list) batch.hash[row] = hash_planned(batch.plan, batch.list->index, name);
  if (batch.hash_also) {
    batch.also_keyed[half] = batch.also_is_keyed;
    if (batch.also_as_list) {
      // Hashed once for both lists; the second slot asked for too: 0.97-0.98
      // of the time on 1M names of the mixes.
      batch.also_hash[row] = batch.hash[row];
      prefetch_slot(batch.also_plan, batch.hash[row]);
    } else {
      batch.also_hash[row] = hash_planned(batch.also_plan, batch.also->index, name);
    }
  }
  if (++batch.n < name_batch::ROWS) return true;
  return enter_older_half(batch);
}

/// Offers name to the batch's lists: copies the name_batch::ROW bytes from
/// name.data() on (they must all be readable, whatever name's length). Returns
/// false when one of the lists has failed (see add).
inline bool offer(name_batch& batch, std::string_view name) {
  if (name.size() > RCB_MAX_NAME) return offer_long(batch, name);
  std::memcpy(next_row(batch), name.data(), name_batch::ROW);
  // Hashed from where it came rather than from the copy just stored: 100k
  // plain names 0.97 of the time.
  return offer_in_row(batch, name.data(), name.size());
}

/// Offers the first length bytes of text, a token's text in an array that
/// holds a whole row whatever the length.
template <size_t N>
bool offer(name_batch& batch, const char (&text)[N], int32_t length) {
  static_assert(N >= name_batch::ROW, "offer reads a whole row");
  return offer(batch, std::string_view(text, static_cast<size_t>(length)));
}

/// Enters the names the batch still holds. Returns false when one of its
/// lists has failed (see add).
bool finish_batch(name_batch& batch);

/// Empties list, as a statement's "none" or "all" does: count 0, no names,
/// its all-flag as it was. The capacity of its name block stays; its index
/// goes, and the next one starts small.
void clear_names(name_list& list);

/// The names of list in order, without their NUL bytes.
std::vector<std::string_view> names_of(const name_list& list);

/// list's name block: its names back to back, each followed by a NUL byte.
std::string_view block(const name_list& list);

/// compute: the byte size of list's name block, the sum of each name's length
/// plus one.
int32_t compute(const name_list& list);

}  // namespace rcl

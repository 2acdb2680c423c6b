// The control settings: everything an RCL file can say. Nine name lists, one
// for each kind of run-time check, and five scalar settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "name_hash.h"
#include "raw_array.h"
#include "rcb_format.h"

namespace veltc {

/// A test seam on a list's index: counts the slots it probes and, when hash
/// is set, hashes names with it in place of the list's keyed hash.
struct index_seam {
  uint32_t (*hash)(std::string_view name) = nullptr;
  uint64_t probes = 0;
};

/// One list of names, in the order in which they were first entered, with no
/// name twice. The names are kept back to back, each followed by a NUL byte,
/// which is exactly the list's name block in the RCB file.
struct name_list {
  raw_array<char> names;  // the packed names: the RCB name block
  int32_t count = 0;      // number of names
  int32_t size = 0;       // capacity in entries: 0 until first use, then 8, 16, 32, ...
  int32_t all = 0;        // 1: the list stands for every name
  raw_array<uint64_t>
      index;  // hash set: a name's 32-bit hash << 32 | its offset in names + 1; 0: free
  // The index hashes names under a key drawn at random at the list's first
  // use, so that names cannot be chosen to collide.
  name_hash_key key = {0, 0};
  bool keyed = false;
  index_seam* seam = nullptr;  // tests only
};

/// Enters name into list unless list.all is set or list holds name already
/// (exact byte comparison); copies name. Throws std::bad_alloc when memory runs
/// out, and std::length_error when the list would outgrow what an RCB file can hold.
void add(name_list& list, std::string_view name);

/// Names on their way into a list, and into a second one beside it (the
/// precondition list takes the names of a postcondition statement too). Each
/// list gets the names in the order they are offered, as calls of add would
/// give them, but in batches, which is faster.
struct name_batch {
  static constexpr size_t SIZE = 16;
  name_list* list = nullptr;
  name_list* also = nullptr;
  size_t n = 0;                               // names held
  char text[SIZE][rcb::MAX_NAME_LENGTH + 1];  // their copies
  std::string_view names[SIZE];
};

/// Starts batch for list and, unless null, also.
void start_batch(name_batch& batch, name_list& list, name_list* also);

/// Offers name (copied) to the batch's lists.
void offer(name_batch& batch, std::string_view name);

/// Enters the names the batch still holds.
void finish_batch(name_batch& batch);

/// Empties list: count 0, no names. The capacity stays.
void clear_names(name_list& list);

/// The names of list in order, without their NUL bytes.
std::vector<std::string_view> names_of(const name_list& list);

/// list's name block: its names back to back, each followed by a NUL byte.
std::string_view block(const name_list& list);

/// The byte size of list's name block: the sum of each name's length plus one.
int32_t compute(const name_list& list);

/// Everything an RCL file can say.
struct settings {
  name_list lists[rcb::RCB_LIST_COUNT];  // same order as the RCB header
  int32_t threshold = 0;
  int32_t cache = 0;
  int32_t handles = 0;
  int32_t collect = 0;
  int32_t sysval = 0;
};

/// Gives the scalar settings their values for the start of a compilation run:
/// threshold, cache and handles -1, collect 1, sysval 0. The lists are left alone.
void start_run(settings& s);

}  // namespace veltc

// The control settings: everything an RCL file can say. Nine name lists, one
// for each kind of run-time check, and five scalar settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rcb_format.h"

namespace veltc {

/// One list of names, in the order in which they were first entered, with no
/// name twice. The names are kept back to back, each followed by a NUL byte,
/// which is exactly the list's name block in the RCB file.
struct name_list {
  std::string names;            // the packed names: the RCB name block
  std::vector<uint32_t> items;  // where each name starts in names; count entries
  int32_t count = 0;            // number of names
  int32_t size = 0;             // capacity in entries: 0 until first use, then 8, 16, 32, ...
  int32_t all = 0;              // 1: the list stands for every name
  std::vector<uint32_t> index;  // hash set of entry numbers + 1 (0: free slot)
};

/// Enters name into list unless list.all is set or list holds name already
/// (exact byte comparison); copies name. Throws std::bad_alloc when memory runs
/// out, and std::length_error when the list would outgrow what an RCB file can hold.
void add(name_list& list, std::string_view name);

/// Empties list: count 0, no names. The capacity stays.
void clear_names(name_list& list);

/// Entry i of list (0 <= i < count), without its NUL.
std::string_view name_at(const name_list& list, int32_t i);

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

#include "settings.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace veltc {

namespace {

// Names are short (at most 63 bytes from the scanner), so a word-at-a-time
// multiply-and-fold hash is cheap and spreads them well.
uint64_t hash_name(std::string_view name) {
  const char* p = name.data();
  size_t n = name.size();
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 32;
  return h;
}

// The index is a power-of-two table, at most half full, probed linearly.
void grow_index(name_list& list) {
  size_t capacity = list.index.empty() ? 16 : list.index.size() * 2;
  std::vector<uint32_t> index(capacity, 0);
  size_t mask = capacity - 1;
  for (int32_t i = 0; i < list.count; i++) {
    size_t slot = hash_name(name_at(list, i)) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = static_cast<uint32_t>(i) + 1;
  }
  list.index.swap(index);
}

}  // namespace

std::string_view name_at(const name_list& list, int32_t i) {
  size_t begin = list.items[i];
  size_t end = i + 1 < list.count ? list.items[i + 1] : list.names.size();
  return std::string_view(list.names.data() + begin, end - begin - 1);
}

void add(name_list& list, std::string_view name) {
  if (list.all) return;
  if (list.size == 0) list.size = 8;
  if (list.index.empty()) grow_index(list);

  size_t mask = list.index.size() - 1;
  size_t slot = hash_name(name) & mask;
  for (; list.index[slot] != 0; slot = (slot + 1) & mask) {
    if (name_at(list, static_cast<int32_t>(list.index[slot] - 1)) == name) return;
  }

  // The block's byte size and the count are 32-bit signed words in the RCB file.
  constexpr size_t limit = std::numeric_limits<int32_t>::max();
  if (list.names.size() + name.size() + 1 > limit) throw std::length_error("name list too large");

  if (list.count >= list.size) list.size *= 2;
  list.index[slot] = static_cast<uint32_t>(list.count) + 1;
  list.items.push_back(static_cast<uint32_t>(list.names.size()));
  list.names.append(name.data(), name.size());
  list.names.push_back('\0');
  list.count++;
  if (static_cast<size_t>(list.count) * 2 > list.index.size()) grow_index(list);
}

void clear_names(name_list& list) {
  list.count = 0;
  list.names.clear();
  list.items.clear();
  std::fill(list.index.begin(), list.index.end(), 0);
}

int32_t compute(const name_list& list) { return static_cast<int32_t>(list.names.size()); }

void start_run(settings& s) {
  s.threshold = -1;
  s.cache = -1;
  s.handles = -1;
  s.collect = 1;
  s.sysval = 0;
}

}  // namespace veltc

// Names chosen to collide: an unkeyed hash of the kind the name index once
// used, which anyone could aim names at, and names aimed at it. For the name
// lists' flood tests and bench/name_flood_bench.cpp.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace crafted {

// The unkeyed hash the index once used.
inline uint32_t unkeyed_hash(std::string_view name) {
  const char* p = name.data();
  size_t n = name.size();
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// The inverse of odd modulo 2^64.
inline uint64_t inverse(uint64_t odd) {
  uint64_t x = odd;
  for (int i = 0; i < 6; i++) x *= 2 - odd * x;
  return x;
}

// n distinct names of 8 bytes that unkeyed_hash maps to one value, found by
// running that hash backwards from chosen results.
inline std::vector<std::string> aimed_names(size_t n) {
  std::vector<std::string> names;
  const uint32_t target = 0x12345678;
  for (uint64_t high = 1; names.size() < n; high++) {
    uint64_t h = (high * 0x9e3779b97f4a7c15ull) << 32;
    h |= static_cast<uint32_t>(h >> 32) ^ target;
    h *= inverse(0xc4ceb9fe1a85ec53ull);
    h ^= h >> 29 ^ h >> 58;  // undoes h ^= h >> 29
    uint64_t w = h * inverse(0xff51afd7ed558ccdull) ^ (0x9e3779b97f4a7c15ull ^ 8);
    std::string name(8, ' ');
    std::memcpy(name.data(), &w, 8);
    if (name.find('\0') == std::string::npos) names.push_back(name);
  }
  return names;
}

}  // namespace crafted

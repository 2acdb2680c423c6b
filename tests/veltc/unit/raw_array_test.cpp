#include "rcl/raw_array.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The byte a test keeps at position i.
unsigned char pattern(size_t i) { return static_cast<unsigned char>(i * 7 + (i >> 12)); }

// Grown from nothing past the size where blocks are mapped and on through
// mapped blocks of several huge pages, an array keeps every value it holds.
TEST(RawArray, GrowingKeepsTheValues) {
  rcl::raw_array<unsigned char> a;
  const size_t steps[] = {100,
                          4096,
                          1000000,
                          (size_t{3} << 20) + 5,
                          size_t{9} << 20,
                          (size_t{9} << 20) + 1,
                          size_t{25} << 20};
  for (size_t n : steps) {
    size_t held = a.size();
    ASSERT_TRUE(a.reserve(n));
    ASSERT_GE(a.capacity(), n);
    for (size_t i = 0; i < held; i++)
      ASSERT_EQ(a[i], pattern(i)) << "at " << i << " after growing to " << n;
    for (size_t i = held; i < n; i++) a[i] = pattern(i);
    a.set_size(n);
  }
  // A mapped block given back in part, then replaced, is still sound.
  a.discard_values(0, a.size() / 2);
  for (size_t i = a.size() / 2; i < a.size(); i++) ASSERT_EQ(a[i], pattern(i));
  ASSERT_TRUE(a.assign_zeroed(size_t{3} << 20));
  for (size_t i = 0; i < a.size(); i += 4093) ASSERT_EQ(a[i], 0);
}

// Wider values grow the same way, and a moved array takes its block along.
TEST(RawArray, WideValuesGrowAndMove) {
  rcl::raw_array<uint64_t> a;
  for (size_t n : {size_t{10}, size_t{200000}, size_t{700000}}) {
    size_t held = a.size();
    ASSERT_TRUE(a.reserve(n));
    for (size_t i = 0; i < held; i++) ASSERT_EQ(a[i], i * 0x9e3779b97f4a7c15u);
    for (size_t i = held; i < n; i++) a[i] = i * 0x9e3779b97f4a7c15u;
    a.set_size(n);
  }
  rcl::raw_array<uint64_t> b(std::move(a));
  EXPECT_EQ(a.size(), 0u);
  ASSERT_EQ(b.size(), 700000u);
  for (size_t i = 0; i < b.size(); i++) ASSERT_EQ(b[i], i * 0x9e3779b97f4a7c15u);
}

}  // namespace

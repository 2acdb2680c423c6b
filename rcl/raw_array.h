// A growable array of plain values for the large tables of the name lists.
// Growing goes through realloc, which moves a large block by remapping its
// pages rather than copying them; a table that must start out zeroed can come
// from fresh pages, on huge pages where it is large enough, so that filling
// tables of many megabytes costs few page faults (25-35% of a run of a million
// names, where the kernel grants them on advice; bench/FIGURES.md#huge-pages).
// A large block that grows (a name block) is mapped on huge pages too, its
// pages moved rather than copied when it grows.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace rcl {

/// A block that grows to at least this many bytes is mapped on huge pages of
/// this size (see regrow).
constexpr size_t HUGE_PAGE = size_t{2} << 20;

/// Where a block came from, so that it goes back the same way.
enum block_kind { BLOCK_MALLOC, BLOCK_MAPPED };

/// Allocates bytes zeroed; sets kind. Returns nullptr when memory runs out.
void* allocate_zeroed(size_t bytes, block_kind& kind);
/// Releases a block of the given size and kind.
void release(void* block, size_t bytes, block_kind kind);
/// Gives the pages of a mapped block of the given size that lie wholly within
/// its bytes from from to to (to == bytes: the end of its last page) back to
/// the system; they read as zeros afterwards. A block from malloc is left as
/// it is.
void discard(void* block, size_t bytes, size_t from, size_t to, block_kind kind);

/// Makes room for at least bytes in a block that grows, keeping the first used
/// bytes of block (of old_bytes, from kind; nullptr: none). Sets bytes to the
/// new block's size and kind to its kind. Returns nullptr, the block as it was,
/// when memory runs out.
void* regrow(void* block, size_t used, size_t old_bytes, size_t& bytes, block_kind& kind);

template <typename T>
class raw_array {
  static_assert(std::is_trivially_copyable_v<T>, "raw_array holds plain values only");

 public:
  raw_array() = default;
  ~raw_array() { release(data_, capacity_ * sizeof(T), kind_); }
  raw_array(raw_array&& other) noexcept { swap(other); }
  raw_array& operator=(raw_array&& other) noexcept {
    swap(other);
    return *this;
  }
  raw_array(const raw_array&) = delete;
  raw_array& operator=(const raw_array&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  /// Makes room for n values in all, keeping those in use. Returns false when
  /// memory runs out (the array is then as it was).
  bool reserve(size_t n) {
    if (n <= capacity_) return true;
    size_t bytes = n * sizeof(T);
    void* block = regrow(data_, size_ * sizeof(T), capacity_ * sizeof(T), bytes, kind_);
    if (!block) return false;
    data_ = static_cast<T*>(block);
    capacity_ = bytes / sizeof(T);
    return true;
  }
  /// Replaces the content by n zero values. Returns false when memory runs out.
  bool assign_zeroed(size_t n) {
    block_kind kind;
    T* block = static_cast<T*>(allocate_zeroed(n * sizeof(T), kind));
    if (!block) return false;
    release(data_, capacity_ * sizeof(T), kind_);
    data_ = block;
    size_ = capacity_ = n;
    kind_ = kind;
    return true;
  }
  /// Lets the values from from to to (within the size) be lost, so that their
  /// memory may go back to the system before the array does (discard).
  void discard_values(size_t from, size_t to) {
    discard(data_, capacity_ * sizeof(T), from * sizeof(T), to * sizeof(T), kind_);
  }
  /// Sets the size to n values (n within the capacity).
  void set_size(size_t n) { size_ = n; }
  void swap(raw_array& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(kind_, other.kind_);
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  block_kind kind_ = BLOCK_MALLOC;
};

}  // namespace rcl

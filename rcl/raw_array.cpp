#include "rcl/raw_array.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace rcl {

namespace {

// From this size on a zeroed table is mapped on its own; smaller ones would
// leave too much of a huge page unused (from 512 KiB, a file of nine mid-size
// lists peaked at 6.2 MB, not 4.8; bench/FIGURES.md#huge-pages).
constexpr size_t MAPPED_FROM = HUGE_PAGE / 2;
// From this size on a growing block is mapped: at least one huge page is
// filled by the time it grows again (from 1 MiB, 100k plain names peaked at
// 7.1 MiB, not 6.0; bench/FIGURES.md#huge-pages).
constexpr size_t GROWN_MAPPED_FROM = HUGE_PAGE;

size_t mapped_length(size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

// A fresh mapping of length bytes (a multiple of HUGE_PAGE) that starts on a
// huge page, advised to use them; nullptr when there is none.
void* map_huge(size_t length) {
  // Huge pages need a block aligned to their size: map one more, then give
  // back what lies before and behind the aligned part.
  void* mapped =
      mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  if (aligned > start) munmap(mapped, aligned - start);
  munmap(reinterpret_cast<void*>(aligned + length), start + HUGE_PAGE - aligned);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, length, MADV_HUGEPAGE);
#endif
  return block;
}

}  // namespace

// The kernel hands out mapped pages zeroed on first touch, and the advice lets
// it use 2 MiB pages: one fault where there would be 512.
void* allocate_zeroed(size_t bytes, block_kind& kind) {
  kind = BLOCK_MALLOC;
  if (bytes < MAPPED_FROM) return std::calloc(bytes ? bytes : 1, 1);
  void* block = map_huge(mapped_length(bytes));
  if (block) kind = BLOCK_MAPPED;
  return block;
}

// A growing block of GROWN_MAPPED_FROM bytes or more is mapped on huge pages:
// huge pages from 2 MiB: 0.89 of the time on a million plain names;
// bench/FIGURES.md#huge-pages. Blocks are resident to the end of their last
// huge page, which raises the peak a little.
// Once mapped, it grows by moving its pages into a larger mapping (mremap):
// nothing is copied, and pages on huge pages stay on them. Where no mapping
// can be had, the block grows through the allocator.
void* regrow(void* block, size_t used, size_t old_bytes, size_t& bytes, block_kind& kind) {
  if (bytes >= GROWN_MAPPED_FROM) {
    size_t length = mapped_length(bytes);
    if (void* fresh = map_huge(length)) {
      // The moved pages keep their advice, the rest of fresh has it.
      bool moved = false;
#ifdef MREMAP_FIXED
      if (kind == BLOCK_MAPPED)
        moved = mremap(block, mapped_length(old_bytes), mapped_length(old_bytes),
                       MREMAP_MAYMOVE | MREMAP_FIXED, fresh) != MAP_FAILED;
#endif
      if (!moved && block) {
        std::memcpy(fresh, block, used);
        release(block, old_bytes, kind);
      }
      bytes = length;
      kind = BLOCK_MAPPED;
      return fresh;
    }
  }
  if (kind == BLOCK_MALLOC) return std::realloc(block, bytes);
  void* fresh = std::malloc(bytes);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, used);
  release(block, old_bytes, kind);
  kind = BLOCK_MALLOC;
  return fresh;
}

void discard(void* block, size_t bytes, size_t from, size_t to, block_kind kind) {
  if (kind != BLOCK_MAPPED) return;
  // A mapped block starts on a huge page, so whole huge pages are given back.
  from = (from + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  to = to >= bytes ? mapped_length(bytes) : to / HUGE_PAGE * HUGE_PAGE;
  if (from < to) madvise(static_cast<char*>(block) + from, to - from, MADV_DONTNEED);
}

void release(void* block, size_t bytes, block_kind kind) {
  if (!block) return;
  if (kind == BLOCK_MALLOC)
    std::free(block);
  else
    munmap(block, mapped_length(bytes));
}

}  // namespace rcl

#include "raw_array.h"

#include <sys/mman.h>

#include <cstdint>

namespace veltc {

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;
// From this size on a zeroed table is mapped on its own; smaller ones would
// leave too much of a huge page unused. From 1 MiB rather than 512 KiB: nine
// lists of 10-30 thousand names (a file of 1.8 MB) peaked at 6.2 MB against
// 4.8 MB, for 1-5% more time on the benchmark files.
constexpr size_t MAPPED_FROM = HUGE_PAGE / 2;

size_t mapped_length(size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

}  // namespace

// The kernel hands out mapped pages zeroed on first touch, and the advice lets
// it use 2 MiB pages: one fault where there would be 512.
void* allocate_zeroed(size_t bytes, block_kind& kind) {
  kind = BLOCK_MALLOC;
  if (bytes < MAPPED_FROM) return std::calloc(bytes ? bytes : 1, 1);
  // Huge pages need a block aligned to their size: map one more, then give
  // back what lies before and behind the aligned part.
  size_t length = mapped_length(bytes);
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
  kind = BLOCK_MAPPED;
  return block;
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

}  // namespace veltc

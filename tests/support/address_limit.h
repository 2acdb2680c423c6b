// Address-space limits for the tests of running out of memory: such a test
// limits a child (setrlimit RLIMIT_AS), which the address sanitizer's shadow
// memory cannot run under.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZED = true;
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif

/// The bytes of the address space the process has mapped now (0 when
/// /proc/self/statm cannot be read).
inline size_t mapped_bytes() {
  unsigned long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
  std::fclose(f);
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

/// Limits the process's address space to bytes.
inline void limit_address_space(size_t bytes) {
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace testsupport

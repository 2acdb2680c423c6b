#define _DEFAULT_SOURCE /* getentropy */
#include "name_hash.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

name_hash_key name_hash_new_key(void) {
  name_hash_key key = {0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
#ifndef VELT_FIXED_HASH_KEY
  if (getentropy(&key, sizeof key) != 0) {
    /* No entropy source (a very old kernel, a seccomp filter): the clock, the
     * process and where this program was loaded still differ from run to run. */
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    key.k0 ^= (uint64_t)now.tv_nsec * 0x9e3779b97f4a7c15ull ^ (uint64_t)now.tv_sec;
    key.k1 ^= (uint64_t)getpid() << 32 ^ (uint64_t)(uintptr_t)&key;
  }
#endif
  return key;
}

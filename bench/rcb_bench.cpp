// rcb_bench FILE.rcb: librcb beside a plain C++ reader, in one run.
//   open:   rcb_open + rcb_close of FILE, against a plain program that reads
//           the file and builds a std::unordered_set<std::string> of each
//           list's names, and against one read of the whole file into memory
//           (the limit: no open can do less), with `cat FILE >/dev/null` as a
//           reference;
//   lookup: rcb_enabled per name, hits and misses, against find in those sets
//           and against a floor that does one hash and one table load per
//           name: the keyed hash librcb uses, then the slot it selects in a
//           table of each list's hashes as large as librcb's index.
// Each figure is the median of several runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "name_hash.h"
#include "rcb.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// The median time of runs calls of work, in seconds.
double median_seconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; i++) {
    auto start = clock_type::now();
    work();
    times.push_back(std::chrono::duration<double>(clock_type::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The plain program: the whole file read, then each list's names in a set.
struct plain_lists {
  std::unordered_set<std::string> lists[RCB_LIST_COUNT];
};

bool plain_open(const char* path, plain_lists& out) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  std::string bytes;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (bytes.size() < 132) return false;
  auto word = [&bytes](int w) {
    uint32_t u;
    std::memcpy(&u, bytes.data() + 4 * w, 4);
    return u;
  };
  size_t at = 132;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    uint32_t count = word(2 + 3 * list);
    out.lists[list].reserve(count);
    for (uint32_t i = 0; i < count; i++) {
      size_t length = std::strlen(bytes.data() + at);
      out.lists[list].emplace(bytes.data() + at, length);
      at += length + 1;
    }
  }
  return true;
}

// One read of the whole file into memory, as an open must do at least.
bool read_once(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  off_t size = lseek(fd, 0, SEEK_END);
  std::vector<char> bytes(static_cast<size_t>(size > 0 ? size : 0));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == bytes.size();
}

// The lookup floor's tables: each list's name hashes, placed by linear
// probing in a table of a power of two slots at least twice its count, the
// size of librcb's index.
struct hash_floor {
  name_hash_key key{0x243f6a8885a308d3ull, 0x13198a2e03707344ull};
  std::vector<uint64_t> slots[RCB_LIST_COUNT];
  size_t mask[RCB_LIST_COUNT] = {};
};

void build_floor(const rcb_file* file, hash_floor& floor) {
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    size_t count = rcb_count(file, list), capacity = 2;
    while (capacity < 2 * count) capacity *= 2;
    floor.slots[i].assign(capacity, 0);
    floor.mask[i] = capacity - 1;
    for (size_t n = 0; n < count; n++) {
      size_t length = 0;
      const char* name = rcb_name(file, list, n, &length);
      uint64_t hash = name_hash(floor.key, name, length) | 1;
      size_t at = hash & floor.mask[i];
      while (floor.slots[i][at] != 0) at = (at + 1) & floor.mask[i];
      floor.slots[i][at] = hash;
    }
  }
}

double cat_seconds(const char* path) {
  return median_seconds(9, [path] {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(path), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
  });
}

void row(const char* what, double ours, double plain, const char* unit, double scale,
         const char* goal) {
  std::printf("%-34s %10.1f%s %10.1f%s %8.2f %8s\n", what, ours * scale, unit, plain * scale, unit,
              ours / plain, goal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: rcb_bench FILE.rcb\n", stderr);
    return 2;
  }
  const char* path = argv[1];
  rcb_file* file = nullptr;
  rcb_error err;
  if (rcb_open(path, &file, &err) != RCB_OK) {
    std::fprintf(stderr, "rcb_bench: %s\n", err.message);
    return 1;
  }
  plain_lists plain;
  if (!plain_open(path, plain)) {
    std::fprintf(stderr, "rcb_bench: %s: cannot read\n", path);
    return 1;
  }

  // The queries: every name once in a shuffled order, and as many misses
  // (each name with its last byte changed), for both readers alike.
  struct query {
    rcb_list list;
    std::string name;
  };
  std::vector<query> hits, misses;
  size_t names = 0;
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    for (size_t n = 0; n < rcb_count(file, list); n++) {
      size_t length = 0;
      const char* name = rcb_name(file, list, n, &length);
      hits.push_back({list, std::string(name, length)});
      std::string miss(name, length);
      miss += '#';
      misses.push_back({list, miss});
    }
    names += rcb_count(file, list);
  }
  std::mt19937 rng(7);
  std::shuffle(hits.begin(), hits.end(), rng);
  std::shuffle(misses.begin(), misses.end(), rng);

  double open_ours = median_seconds(9, [path] {
    rcb_file* f = nullptr;
    rcb_error e;
    if (rcb_open(path, &f, &e) != RCB_OK) std::abort();
    rcb_close(f);
  });
  double open_plain = median_seconds(9, [path] {
    plain_lists p;
    if (!plain_open(path, p)) std::abort();
  });
  double cat = cat_seconds(path);
  double read = median_seconds(9, [path] {
    if (!read_once(path)) std::abort();
  });
  hash_floor floor;
  build_floor(file, floor);

  enum reader { OURS, PLAIN, FLOOR };
  auto lookups = [&](const std::vector<query>& queries, reader which, size_t& found) {
    return median_seconds(9,
                          [&] {
                            size_t n = 0;
                            if (which == FLOOR) {
                              for (const query& q : queries) {
                                uint64_t hash =
                                    name_hash(floor.key, q.name.data(), q.name.size()) | 1;
                                n += floor.slots[q.list][hash & floor.mask[q.list]] == hash;
                              }
                            } else if (which == OURS) {
                              for (const query& q : queries)
                                n += static_cast<size_t>(
                                    rcb_enabled(file, q.list, q.name.data(), q.name.size()));
                            } else {
                              for (const query& q : queries) n += plain.lists[q.list].count(q.name);
                            }
                            found = n;
                          }) /
           static_cast<double>(queries.size());
  };
  size_t ours_hits = 0, plain_hits = 0, ours_misses = 0, plain_misses = 0, floor_found = 0;
  double hit_ours = lookups(hits, OURS, ours_hits);
  double hit_plain = lookups(hits, PLAIN, plain_hits);
  double hit_floor = lookups(hits, FLOOR, floor_found);
  double miss_ours = lookups(misses, OURS, ours_misses);
  double miss_plain = lookups(misses, PLAIN, plain_misses);
  double miss_floor = lookups(misses, FLOOR, floor_found);
  if (ours_hits != hits.size() || plain_hits != hits.size() || ours_misses != 0 ||
      plain_misses != 0) {
    std::fprintf(stderr, "rcb_bench: the readers disagree\n");
    return 1;
  }

  std::printf("%s: %zu names\n", path, names);
  std::printf("%-34s %12s %12s %8s %8s\n", "", "librcb", "plain C++", "ratio", "goal");
  row("open and close", open_ours, open_plain, "ms", 1e3, "<= 1.0");
  row("enabled, hit", hit_ours, hit_plain, "ns", 1e9, "<= 1.5");
  row("enabled, miss", miss_ours, miss_plain, "ns", 1e9, "<= 1.5");
  std::printf("\n%-34s %12s %12s %8s %8s\n", "", "librcb", "floor", "ratio", "goal");
  row("open and close / one read", open_ours, read, "ms", 1e3, "<= 50");
  row("enabled, hit / hash + load", hit_ours, hit_floor, "ns", 1e9, "<= 1.2");
  row("enabled, miss / hash + load", miss_ours, miss_floor, "ns", 1e9, "<= 1.0");
  std::printf("%-34s %10.1fms\n", "cat FILE >/dev/null (reference)", cat * 1e3);
  rcb_close(file);
  return 0;
}

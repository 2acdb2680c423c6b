// rcb_bench FILE.rcb [ROUNDS]: librcb beside a plain C++ reader, in one run.
//   open:   rcb_open + rcb_close of FILE, against a plain program that reads
//           the file and builds a std::unordered_set<std::string> of each
//           list's names, and against one read of the whole file into memory
//           (the limit: no open can do less), with `cat FILE >/dev/null` as a
//           reference;
//   lookup: rcb_enabled per name, hits and misses, against find in those sets
//           and against a floor that does one hash and one table load per
//           name: the fast hash librcb uses on typical names, then the slot
//           it selects in a table of each list's hashes, a power of two at
//           least twice the list's count; and the same floor with the keyed
//           hash, for reference.
// The work is done in ROUNDS rounds (default 15), each timing librcb and the
// other readers one after the other; a time is the median over the rounds, a
// ratio the median of the rounds' ratios, with its quartiles in brackets.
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

// The time of one call of work, in seconds.
double seconds(const std::function<void()>& work) {
  auto start = clock_type::now();
  work();
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The median time of runs calls of work, in seconds.
double median_seconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; i++) times.push_back(seconds(work));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The quartiles and the median of values (q1, median, q3), by the inclusive
// method of bench/round_stats.py.
struct spread {
  double q1, median, q3;
};

spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&values](double p) {
    double x = p * static_cast<double>(values.size() - 1);
    size_t i = static_cast<size_t>(x);
    if (i + 1 >= values.size()) return values.back();
    return values[i] + (x - static_cast<double>(i)) * (values[i + 1] - values[i]);
  };
  return {at(0.25), at(0.5), at(0.75)};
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
  bool keyed = false;
  name_hash_key key{0x243f6a8885a308d3ull, 0x13198a2e03707344ull};
  name_fast_seed seed{0x452821e638d01377ull, 0xbe5466cf34e90c6cull, 0xc0ac29b7c97c50ddull};
  std::vector<uint64_t> slots[RCB_LIST_COUNT];
  size_t mask[RCB_LIST_COUNT] = {};
  uint64_t hash(const char* name, size_t length) const {
    return (keyed ? name_hash(key, name, length) : name_fast_hash(&seed, name, length)) | 1;
  }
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
      uint64_t hash = floor.hash(name, length);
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

// One row: the median times of librcb and the other reader over the rounds,
// and the median and quartiles of their ratio round by round.
void row(const char* what, const std::vector<double>& ours, const std::vector<double>& other,
         const char* unit, double scale, const char* goal) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size() && i < other.size(); i++) ratios.push_back(ours[i] / other[i]);
  spread r = spread_of(ratios);
  std::printf("%-34s %10.1f%s %10.1f%s %7.2f [%5.2f %5.2f] %7s\n", what,
              spread_of(ours).median * scale, unit, spread_of(other).median * scale, unit, r.median,
              r.q1, r.q3, goal);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc == 3 ? std::atoi(argv[2]) : 15;
  if ((argc != 2 && argc != 3) || rounds < 1) {
    std::fputs("usage: rcb_bench FILE.rcb [ROUNDS]\n", stderr);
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

  auto open_ours = [path] {
    rcb_file* f = nullptr;
    rcb_error e;
    if (rcb_open(path, &f, &e) != RCB_OK) std::abort();
    rcb_close(f);
  };
  auto open_plain = [path] {
    plain_lists p;
    if (!plain_open(path, p)) std::abort();
  };
  auto read = [path] {
    if (!read_once(path)) std::abort();
  };
  hash_floor floor, keyed_floor;
  keyed_floor.keyed = true;
  build_floor(file, floor);
  build_floor(file, keyed_floor);

  enum reader { OURS, PLAIN, FLOOR };
  size_t found = 0;
  // The time of one lookup of each query, on average.
  auto lookups = [&](const std::vector<query>& queries, reader which, const hash_floor& f) {
    return seconds([&] {
             size_t n = 0;
             if (which == FLOOR) {
               for (const query& q : queries) {
                 uint64_t hash = f.hash(q.name.data(), q.name.size());
                 n += f.slots[q.list][hash & f.mask[q.list]] == hash;
               }
             } else if (which == OURS) {
               for (const query& q : queries)
                 n += static_cast<size_t>(rcb_enabled(file, q.list, q.name.data(), q.name.size()));
             } else {
               for (const query& q : queries) n += plain.lists[q.list].count(q.name);
             }
             found = n;
           }) /
           static_cast<double>(queries.size());
  };
  auto agree = [&found](size_t want) {
    if (found == want) return true;
    std::fprintf(stderr, "rcb_bench: the readers disagree\n");
    return false;
  };
  // The plain reader takes a second or more a round on large files: it has a
  // few rounds, beside the first ones of librcb.
  const int plain_rounds = rounds < 5 ? rounds : 5;
  std::vector<double> open_ours_s, open_plain_s, read_s, hit_ours, hit_plain, hit_floor, hit_keyed,
      miss_ours, miss_plain, miss_floor, miss_keyed;
  for (int round = 0; round < rounds; round++) {
    open_ours_s.push_back(seconds(open_ours));
    // The second of two reads: its memory comes from what the first gave
    // back, as in a process that has read files before (0.3-0.5 ms here, not
    // 0.8-1.1 for memory fresh from the kernel): the stricter floor.
    read();
    read_s.push_back(seconds(read));
    hit_ours.push_back(lookups(hits, OURS, floor));
    if (!agree(hits.size())) return 1;
    hit_floor.push_back(lookups(hits, FLOOR, floor));
    hit_keyed.push_back(lookups(hits, FLOOR, keyed_floor));
    miss_ours.push_back(lookups(misses, OURS, floor));
    if (!agree(0)) return 1;
    miss_floor.push_back(lookups(misses, FLOOR, floor));
    miss_keyed.push_back(lookups(misses, FLOOR, keyed_floor));
    if (round < plain_rounds) {
      open_plain_s.push_back(seconds(open_plain));
      hit_plain.push_back(lookups(hits, PLAIN, floor));
      if (!agree(hits.size())) return 1;
      miss_plain.push_back(lookups(misses, PLAIN, floor));
      if (!agree(0)) return 1;
    }
  }
  double cat = cat_seconds(path);

  std::printf("%s: %zu names, %d rounds\n", path, names, rounds);
  std::printf("%-34s %12s %12s %-21s %7s\n", "", "librcb", "plain C++", "ratio [q1 q3]", "goal");
  row("open and close", open_ours_s, open_plain_s, "ms", 1e3, "<= 1.0");
  row("enabled, hit", hit_ours, hit_plain, "ns", 1e9, "<= 1.5");
  row("enabled, miss", miss_ours, miss_plain, "ns", 1e9, "<= 1.5");
  std::printf("\n%-34s %12s %12s %-21s %7s\n", "", "librcb", "floor", "ratio [q1 q3]", "goal");
  row("open and close / one read", open_ours_s, read_s, "ms", 1e3, "<= 50");
  row("enabled, hit / hash + load", hit_ours, hit_floor, "ns", 1e9, "<= 1.2");
  row("enabled, miss / hash + load", miss_ours, miss_floor, "ns", 1e9, "<= 1.0");
  row("  hit / keyed hash + load", hit_ours, hit_keyed, "ns", 1e9, "");
  row("  miss / keyed hash + load", miss_ours, miss_keyed, "ns", 1e9, "");
  std::printf("%-34s %10.1fms\n", "cat FILE >/dev/null (reference)", cat * 1e3);
  rcb_close(file);
  return 0;
}

// Names chosen to collide beside plain names of the same count: the time to
// enter each set into a fresh name list through batches, as the parser does,
// over interleaved rounds; the figure is the median of the per-round ratios to
// the plain names' time, with its quartiles, and the goal is 1.2 at most. The
// sets: names aimed at the unkeyed hash the index once used, under the list's
// own hashes; and, with the fast hash replaced through the index's test seam,
// those names under the unkeyed hash, every name on one hash, and every name
// on one slot with distinct hash bits; and for reference plain names on the
// keyed hash from the start, the most a fallback can cost.
// Each list is told of a text of 10 bytes a name: wide slots from 4 MiB on
// (1M names), narrow below. "keyed" says whether the list ended on the keyed
// hash.
//
// usage: name_flood_bench [ROUNDS] [COUNT ...]   (defaults: 15, 100000 1000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crafted_names.h"
#include "rcl/name_list.h"

namespace {

// n names as bench/gen_rcl.py writes plain ones: two letters, "_", a number.
std::vector<std::string> plain_names(size_t n) {
  std::vector<std::string> names;
  uint64_t r = 1234;
  for (size_t i = 0; i < n; i++) {
    r = r * 6364136223846793005ull + 1442695040888963407ull;
    std::string name = {static_cast<char>('a' + (r >> 33) % 26),
                        static_cast<char>('a' + (r >> 45) % 26)};
    names.push_back(name + "_" + std::to_string(i));
  }
  return names;
}

uint32_t one_hash(std::string_view) { return 0x5eed; }

// Distinct for each name (its place in the set, as the seam's names carry it
// in their last bytes), all on one slot of any table up to 2^20 slots.
uint32_t one_slot(std::string_view name) {
  uint32_t i = 0;
  for (char c : name.substr(3)) i = i * 10 + static_cast<uint32_t>(c - '0');
  return i << 20 | 0x5eed;
}

struct name_set {
  const char* what;
  std::vector<std::string> names;
  uint32_t (*fast_hash)(std::string_view);  // the seam's, or null for the list's own
  bool keyed;                               // on the keyed hash from the start
};

// Enters the names into a fresh list; returns the seconds it took and whether
// the list ended on the keyed hash.
double enter(const name_set& set, uint64_t text_bytes, bool& keyed) {
  rcl::index_seam seam;
  seam.fast_hash = set.fast_hash;
  rcl::name_list list;
  list.index.seam = &seam;
  rcl::expect_text(list.index, rcl::text_progress{text_bytes});
  list.index.keyed = set.keyed;
  auto start = std::chrono::steady_clock::now();
  rcl::name_batch batch;
  rcl::start_batch(batch, list, nullptr);
  char row[rcl::name_batch::ROW] = {};
  for (const std::string& name : set.names) {
    std::memcpy(row, name.data(), name.size());
    if (!rcl::offer(batch, row, static_cast<int32_t>(name.size()))) std::exit(1);
  }
  if (!rcl::finish_batch(batch)) std::exit(1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (list.count != static_cast<int32_t>(set.names.size())) std::exit(1);
  keyed = list.index.keyed;
  return seconds;
}

double quartile(std::vector<double> v, int q) {
  std::sort(v.begin(), v.end());
  double at = (v.size() - 1) * q / 4.0;
  size_t i = static_cast<size_t>(at);
  return i + 1 < v.size() ? v[i] + (v[i + 1] - v[i]) * (at - i) : v[i];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  std::vector<size_t> counts;
  for (int i = 2; i < argc; i++) counts.push_back(std::strtoul(argv[i], nullptr, 10));
  if (counts.empty()) counts = {100000, 1000000};
  std::printf("%-26s %8s %6s %9s  %-19s %4s %s\n", "names", "count", "rounds", "ms",
              "/plain [q1 q3]", "goal", "keyed");
  for (size_t n : counts) {
    std::vector<std::string> plain = plain_names(n), aimed = crafted::aimed_names(n);
    std::vector<std::string> numbered;
    for (size_t i = 0; i < n; i++) numbered.push_back("id_" + std::to_string(i));
    std::vector<name_set> sets = {
        {"plain", plain, nullptr, false},
        {"plain, keyed hash only", plain, nullptr, true},
        {"aimed at the unkeyed hash", aimed, nullptr, false},
        {"seam: the unkeyed hash", aimed, crafted::unkeyed_hash, false},
        {"seam: one hash", numbered, one_hash, false},
        {"seam: one slot", numbered, one_slot, false},
    };
    std::vector<std::vector<double>> times(sets.size());
    std::vector<bool> keyed(sets.size());
    for (int r = -1; r < rounds; r++) {
      for (size_t k = 0; k < sets.size(); k++) {
        size_t s = (static_cast<size_t>(r + 1) + k) % sets.size();  // interleaved
        bool was_keyed;
        double t = enter(sets[s], n * 10, was_keyed);
        keyed[s] = was_keyed;
        if (r >= 0) times[s].push_back(t);
      }
    }
    for (size_t s = 0; s < sets.size(); s++) {
      std::vector<double> ratio;
      for (int r = 0; r < rounds; r++) ratio.push_back(times[s][r] / times[0][r]);
      double median = quartile(ratio, 2);
      std::printf("%-26s %8zu %6d %9.3f  %5.2f [%5.2f %5.2f] %-4s %s\n", sets[s].what, n, rounds,
                  quartile(times[s], 2) * 1e3, median, quartile(ratio, 1), quartile(ratio, 3),
                  median <= 1.2 ? "ok" : "OVER", keyed[s] ? "yes" : "no");
    }
  }
  return 0;
}

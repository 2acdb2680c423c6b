#!/usr/bin/env bash
# librcb's open and lookup beside a plain C++ reader (std::unordered_set per
# list), one read of the file and `cat`, and a floor of one hash and one table
# load per lookup, on RCB files of 1,000,000 names that veltc makes from
# generated RCL files: plain names, and the mix without repeats. Every ratio
# is the median of the per-round ratios, with its quartiles. First, the open
# of a small file (examples/app.rcl's, 256 copies opened in turn, the first 16
# or all) beside its floor of open, fstat, read and close (rcb_open_bench).
# Usage: bench/rcb_bench.sh [BUILD_DIR] [--before LIBRCB_A] [--rounds N] [--cpu N]
#                          [--small-only]
#   (build first: cmake --build --preset default)
#   --before LIBRCB_A  an earlier librcb.a: the same benchmarks are built
#                      against it and run in turn with today's: the small
#                      file's in alternating rounds, the others twice each
#   --rounds N         rounds of each run (default 15)
#   --cpu N            the CPU to pin the runs to (default: none)
#   --small-only       the small file's rows alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=""
before=""
rounds=15
cpu=""
small_only=no
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$(realpath "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --small-only) small_only=yes; shift ;;
    *) build=$(realpath "$1"); shift ;;
  esac
done
build=${build:-$(realpath "$here/../build")}
for program in veltc/veltc lib/rcb_bench lib/rcb_open_bench; do
  [ -x "$build/$program" ] || { echo "no $build/$program (build it first)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
pin=()
[ -n "$cpu" ] && pin=(taskset -c "$cpu")
if [ -n "$before" ]; then
  # The benchmark of today, against the earlier library, built as CMake builds
  # today's (Release: -O3 -DNDEBUG).
  ${CXX:-c++} -std=c++17 -O3 -DNDEBUG -I"$top/lib" -o rcb_bench_before "$here/rcb_bench.cpp" "$before"
  ${CC:-cc} -std=c99 -O3 -DNDEBUG -I"$top/lib" -o rcb_open_bench_before "$here/rcb_open_bench.c" "$before"
fi

# The small file: one process a build a round, today's first in every other
# round, each printing its time per open beside the floor's in that process.
cp "$top/examples/app.rcl" small.rcl
"$build/veltc/veltc" small >/dev/null
mkdir small
for i in $(seq 0 255); do cp small.rcb "small/f$i.rcb"; done
: >small_today.txt
: >small_before.txt
for round in $(seq 1 "$rounds"); do
  if [ -z "$before" ] || [ $((round % 2)) -eq 1 ]; then
    "${pin[@]}" "$build/lib/rcb_open_bench" small >>small_today.txt
    [ -z "$before" ] || "${pin[@]}" ./rcb_open_bench_before small >>small_before.txt
  else
    "${pin[@]}" ./rcb_open_bench_before small >>small_before.txt
    "${pin[@]}" "$build/lib/rcb_open_bench" small >>small_today.txt
  fi
done
python3 - "$here" "$(stat -c %s small.rcb)" "$rounds" small_today.txt small_before.txt <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from round_stats import median_time, ratio
size, rounds = sys.argv[2], sys.argv[3]
today = [[float(v) for v in line.split()] for line in open(sys.argv[4])]
before = [[float(v) for v in line.split()] for line in open(sys.argv[5])]
def cell(rows, c, floor):
    return "%5.2f [%4.2f %4.2f]" % ratio(rows, c, floor)
print(f"small file open ({size} bytes), {rounds} rounds: ns per open (median), "
      "ratio median [q1 q3] of the rounds'")
head = f"{'':20} {'today':>8} {'floor':>8} {'today/floor':>18}"
if before:
    head += f" {'before':>8} {'before/floor':>18} {'today/before':>18}"
print(head)
for i, files in enumerate((16, 256)):
    o, f = 2 * i, 2 * i + 1
    line = (f"{files:>3} files in turn     {median_time(today, o):8.1f} {median_time(today, f):8.1f}"
            f" {cell(today, o, f):>18}")
    if before:
        both = [t + b for t, b in zip(today, before)]
        line += (f" {median_time(before, o):8.1f} {cell(before, o, f):>18}"
                 f" {cell(both, o, 4 + o):>18}")
    print(line)
print()
PY
[ $small_only = yes ] && exit 0
python3 "$here/gen_rcl.py" 1000000 plain.rcl --kind plain
python3 "$here/gen_rcl.py" 1000000 mix0.rcl --kind mix --repeats 0.0
for name in plain mix0; do
  "$build/veltc/veltc" "$name" >/dev/null
  if [ -z "$before" ]; then
    "${pin[@]}" "$build/lib/rcb_bench" "$name.rcb" "$rounds"
    continue
  fi
  for turn in 1 2; do
    echo "== today, turn $turn"
    "${pin[@]}" "$build/lib/rcb_bench" "$name.rcb" "$rounds"
    echo "== before ($before), turn $turn"
    "${pin[@]}" ./rcb_bench_before "$name.rcb" "$rounds"
  done
done

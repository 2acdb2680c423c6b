#!/usr/bin/env bash
# librcb's open and lookup beside a plain C++ reader (std::unordered_set per
# list), one read of the file and `cat`, and a floor of one hash and one table
# load per lookup, on RCB files of 1,000,000 names that veltc makes from
# generated RCL files: plain names, and the mix without repeats. Every ratio
# is the median of the per-round ratios, with its quartiles.
# Usage: bench/rcb_bench.sh [BUILD_DIR] [--before LIBRCB_A] [--rounds N] [--cpu N]
#   (build first: cmake --build --preset default)
#   --before LIBRCB_A  an earlier librcb.a: the same benchmark is built against
#                      it and run in turn with today's, twice each, per file
#   --rounds N         rounds of each run (default 15)
#   --cpu N            the CPU to pin the runs to (default: none)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=""
before=""
rounds=15
cpu=""
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$(realpath "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    *) build=$(realpath "$1"); shift ;;
  esac
done
build=${build:-$(realpath "$here/../build")}
for program in veltc/veltc lib/rcb_bench; do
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
fi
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

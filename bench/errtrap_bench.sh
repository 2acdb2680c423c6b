#!/usr/bin/env bash
# errtrap's start-up beside a floor: bench/errtrap_floor.c, a static launcher that
# only opens the two files, starts the command with vfork, waits and removes the
# files. Both run "e w o w /bin/true" in interleaved rounds pinned to one CPU; the
# figure is the median of the per-round ratios errtrap/floor, with its quartiles.
#
# usage: bench/errtrap_bench.sh [errtrap [another errtrap ...]]
#   (default build/errtrap/errtrap; more binaries, an older build say, are
#   measured in the same rounds)
# ERRTRAP_BENCH_ROUNDS (default 2000) sets the rounds, ERRTRAP_BENCH_CPU (default
# the last CPU) the CPU.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

launchers=()
for binary in "${@:-build/errtrap/errtrap}"; do
  binary=$(realpath "$binary")
  if [[ ! -x $binary ]]; then
    echo "errtrap_bench: no program at $binary (build it first)" >&2
    exit 1
  fi
  launchers+=("$binary")
done
rounds=${ERRTRAP_BENCH_ROUNDS:-2000}
cpu=${ERRTRAP_BENCH_CPU:-$(($(nproc) - 1))}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/errtrap_floor" "$here/errtrap_floor.c"
cc -O2 -o "$work/errtrap_rounds" "$here/errtrap_rounds.c"
mkdir "$work/run"
cd "$work/run"  # the launchers create and remove e and o here

echo "errtrap e w o w /bin/true: $rounds interleaved rounds pinned to CPU $cpu"
taskset -c "$cpu" "$work/errtrap_rounds" "$rounds" /bin/true "$work/errtrap_floor" "${launchers[@]}"
echo "target: errtrap within 1.03 of the floor (median ratio)"

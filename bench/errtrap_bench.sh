#!/usr/bin/env bash
# errtrap's start-up beside a floor: bench/errtrap_floor.c, a static launcher that
# only opens the two files, starts the command with vfork, waits and removes the
# files. Both run "e w o w /bin/true" in the rounds of bench/round_runner.c, whose
# one rule (order, statistics, CPU) every benchmark follows: the figure is the
# median of the per-round ratios errtrap/floor, with its quartiles.
#
# usage: bench/errtrap_bench.sh [errtrap [another errtrap ...]]
#   (default build/errtrap/errtrap; more binaries, an older build say, are
#   measured in the same rounds)
# ERRTRAP_BENCH_ROUNDS (default 2000) sets the rounds, ERRTRAP_BENCH_CPU the CPU
# (default: the runner's choice).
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
cpu_option=()
[ -n "${ERRTRAP_BENCH_CPU:-}" ] && cpu_option=(--cpu "$ERRTRAP_BENCH_CPU")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cc -O2 -static -o "$work/bin/errtrap_floor" "$here/errtrap_floor.c"
cc -O2 -static -o "$work/round_runner" "$here/round_runner.c"
# Every launcher, the floor too, is copied and dropped from the page cache, so
# that each is read back from the disk alike (see drop_from_cache.py).
copies=()
for binary in "${launchers[@]}"; do
  mkdir "$work/bin/${#copies[@]}"
  cp "$binary" "$work/bin/${#copies[@]}/"
  copies+=("$work/bin/${#copies[@]}/$(basename "$binary")")
done
python3 "$here/drop_from_cache.py" "$work/bin/errtrap_floor" "${copies[@]}"
mkdir "$work/run"
cd "$work/run"  # the launchers create and remove e and o here

# The floor first, then each launcher: one command each for the runner.
commands=("$work/bin/errtrap_floor" e w o w /bin/true)
names=(errtrap_floor)
for copy in "${copies[@]}"; do
  commands+=(-- "$copy" e w o w /bin/true)
  names+=("$(basename "$copy")")
done
echo "errtrap e w o w /bin/true: $rounds interleaved rounds"
"$work/round_runner" "${cpu_option[@]}" "$rounds" 200 "${commands[@]}" >"$work/rounds.txt"
python3 "$here/round_stats.py" 0 "${names[@]}" <"$work/rounds.txt"
echo "target: errtrap within 1.03 of the floor (median ratio)"

#!/usr/bin/env bash
# errtrap's start-up beside a floor: bench/errtrap_floor.c, a static launcher that
# only opens the two files, starts the command with vfork, waits and removes the
# files. Both run "e w o w /bin/true" in interleaved rounds pinned to one CPU; the
# figure is the median of the per-round ratios errtrap/floor, with its quartiles.
#
# usage: bench/errtrap_bench.sh [errtrap [another errtrap ...]]
#   (default build/errtrap/errtrap; more binaries, an older build say, are
#   measured in the same rounds)
# ERRTRAP_BENCH_ROUNDS (default 2000) sets the rounds, ERRTRAP_BENCH_CPU the CPU
# (default: the one that was idlest over the second before the run, since one
# busy neighbour spreads the ratios far more than anything measured here).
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
# Prints the CPU, of those this process may use, with the most idle time over a second.
idlest_cpu() {
  local allowed
  allowed=$(taskset -cp $$ | sed 's/.*: //')
  { grep '^cpu[0-9]' /proc/stat; sleep 1; grep '^cpu[0-9]' /proc/stat; } | awk -v allowed="$allowed" '
    BEGIN {
      n = split(allowed, parts, ",")
      for (i = 1; i <= n; i++) {
        if (split(parts[i], range, "-") == 2) { for (c = range[1]; c <= range[2]; c++) ok[c] = 1 }
        else ok[parts[i]] = 1
      }
    }
    { cpu = substr($1, 4); idle = $5 + $6
      if (cpu in first) { gain = idle - first[cpu]; if (ok[cpu] && (best == "" || gain > most)) { best = cpu; most = gain } }
      else first[cpu] = idle }
    END { print best }'
}
cpu=${ERRTRAP_BENCH_CPU:-$(idlest_cpu)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cc -O2 -static -o "$work/bin/errtrap_floor" "$here/errtrap_floor.c"
cc -O2 -o "$work/errtrap_rounds" "$here/errtrap_rounds.c"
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

echo "errtrap e w o w /bin/true: $rounds interleaved rounds pinned to CPU $cpu"
taskset -c "$cpu" "$work/errtrap_rounds" "$rounds" /bin/true "$work/bin/errtrap_floor" "${copies[@]}"
echo "target: errtrap within 1.03 of the floor (median ratio)"

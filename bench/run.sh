#!/usr/bin/env bash
# Every benchmark of the project in one run, each beside its floor:
#   veltc on generated files of 100k, 1M and 10M names (plain names, and a
#   realistic mix with 0%, 50% and 90% repeats) beside two floors, which do
#   the same job as plainly fast as they can and must write the same bytes:
#   bench/veltc_floor.c, with the keyed hash veltc falls back to, and
#   bench/veltc_fast_floor.c, with an unkeyed fast hash; veltc's peak memory
#   beside the file size;
#   veltc's start-up on the shipped example beside two floors:
#   bench/startup_floor.c, the replica floor (the compilation and the work
#   around it that veltc must do: the closed-handle check, the signal guards,
#   the existence check, the replacement through an unnamed temporary file
#   with its checks and its flush), and the keyed floor as the bare floor (the
#   compilation alone); on a disk, by default and with --no-sync, and on tmpfs;
#   names chosen to collide beside plain ones (bench/name_flood_bench.cpp);
#   then bench/errtrap_bench.sh and the RCB library's benchmark, where present.
# The rounds, their order, the statistics and the CPU follow the one rule of
# bench/round_runner.c: the figure is the median of the per-round ratios
# veltc/floor, with its quartiles; veltc/fast is the same against the
# fast-hash floor; at start-up, veltc/replica and veltc/bare; with --before,
# veltc/before is the same against the earlier veltc.
#
# usage: bench/run.sh [--build DIR] [--cpu N] [--rounds N] [--rounds-10m N]
#                     [--rounds-startup N] [--sizes "100000 1000000 10000000"]
#                     [--only veltc] [--before PATH] [--before-lib PATH]
#                     [--dir DIR] [--tmpfs DIR]
#   --build DIR        the build tree with veltc/veltc (default: build)
#   --cpu N            the CPU to pin the runs to (default: the idlest one)
#   --rounds N         rounds for the files of 100k and 1M names (default 20)
#   --rounds-10m N     rounds for the files of 10M names (default 20)
#   --rounds-startup N rounds for start-up (default 1000)
#   --sizes LIST       the numbers of names (default "100000 1000000 10000000")
#   --only veltc       skip errtrap's and the library's benchmarks
#   --before PATH      an earlier veltc, run in the same rounds: its ratios to the
#                      floors are printed beside today's (a before/after figure)
#   --before-lib PATH  an earlier librcb.a, whose figures the library's benchmark
#                      prints in turn with today's
#   --dir DIR          where the rounds write their files (default: a fresh
#                      directory under $TMPDIR): one on a disk and one on tmpfs
#                      show what veltc's flush to the disk costs
#   --tmpfs DIR        a directory on tmpfs for the start-up rows on tmpfs
#                      (default: /dev/shm); none when it is not on tmpfs
# The generated files are kept in DIR/bench-data for the next run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build
cpu=""
rounds=20
rounds_10m=20
rounds_startup=1000
sizes="100000 1000000 10000000"
only=""
before=""
before_lib=""
dir=${TMPDIR:-/tmp}
tmpfs=/dev/shm
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(realpath "$2"); shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --rounds-10m) rounds_10m=$2; shift 2 ;;
    --rounds-startup) rounds_startup=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --before) before=$(realpath "$2"); shift 2 ;;
    --before-lib) before_lib=$(realpath "$2"); shift 2 ;;
    --dir) dir=$(realpath "$2"); shift 2 ;;
    --tmpfs) tmpfs=$(realpath "$2"); shift 2 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

veltc=$build/veltc/veltc
[ -x "$veltc" ] || { echo "run.sh: no veltc at $veltc (build it first)" >&2; exit 2; }

# The floor and the runner, built as veltc is: optimised and static.
tools=$build/bench
mkdir -p "$tools"
cc=${CC:-cc}
$cc -std=c11 -O2 -Wall -Wextra -Wshadow -Wpedantic -Werror -static -I"$top/lib" \
  -o "$tools/veltc_floor" "$here/veltc_floor.c" "$top/lib/name_hash.c"
$cc -std=c11 -O2 -Wall -Wextra -Wshadow -Wpedantic -Werror -static \
  -o "$tools/veltc_fast_floor" "$here/veltc_fast_floor.c"
$cc -std=c11 -O2 -Wall -Wextra -Wshadow -Wpedantic -Werror -static -I"$top/lib" \
  -o "$tools/startup_floor" "$here/startup_floor.c" "$top/lib/name_hash.c"
$cc -std=c11 -O2 -Wall -Wextra -Wshadow -Wpedantic -Werror -static -o "$tools/round_runner" "$here/round_runner.c"
floor=$tools/veltc_floor
fast_floor=$tools/veltc_fast_floor
runner=("$tools/round_runner")
if [ -z "$cpu" ]; then
  # One choice for every row: the runner's, made once here.
  cpu=$("$tools/round_runner" --idlest-cpu)
fi
runner+=(--cpu "$cpu")

# The inputs: made once for each version of the generator.
data=$build/bench-data/$(sha1sum "$here/gen_rcl.py" | cut -c1-12)
mkdir -p "$data"
inputs=()
for n in $sizes; do
  for kind in plain mix0 mix50 mix90; do
    file=$data/$kind-$n.rcl
    if [ ! -s "$file" ]; then
      case $kind in
        plain) python3 "$here/gen_rcl.py" "$n" "$file.part" --kind plain ;;
        mix*) python3 "$here/gen_rcl.py" "$n" "$file.part" --kind mix --repeats "0.${kind#mix}" ;;
      esac
      mv "$file.part" "$file"
    fi
    inputs+=("$kind-$n")
  done
done

work=$(mktemp -d -p "$dir")
trap 'rm -rf "$work"' EXIT
cd "$work"
# Every timed program is copied and dropped from the page cache, so that each
# is read back from the disk alike (see drop_from_cache.py).
# veltc and the earlier one under the same name, each in a directory of its
# own: their paths are alike but for one letter.
mkdir -p bin/now bin/old
cp "$veltc" bin/now/veltc
cp "$floor" bin/veltc_floor
cp "$fast_floor" bin/veltc_fast_floor
cp "$tools/startup_floor" bin/startup_floor
veltc=$work/bin/now/veltc
floor=$work/bin/veltc_floor
fast_floor=$work/bin/veltc_fast_floor
replica=$work/bin/startup_floor
if [ -n "$before" ]; then
  cp "$before" bin/old/veltc
  before=$work/bin/old/veltc
fi
find bin -type f -exec python3 "$here/drop_from_cache.py" {} +
echo "veltc $(git -C "$top" describe --always --dirty 2>/dev/null || echo '?'), pinned to CPU $cpu, $(date -u '+%Y-%m-%d %H:%M UTC'), in $dir ($(stat -f -c %T "$dir"))"
echo

# One row: NAME ROUNDS FILE_SIZE GOAL FAST_GOAL MEMORY_GOAL (1: peak <= 3x the
# file) BEFORE (1: with --before) FLOORS (1: the keyed floor, 2: both)
# [DIGITS (of the ratios; default 2)], with
# the runner's lines on standard input: veltc's time, the earlier veltc's
# (with --before), the keyed floor's, the fast floor's, then their peak sizes
# in the same order.
summary() {
  python3 -c '
import statistics, sys
sys.path.insert(0, sys.argv[9])
import round_stats
name, rounds, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
goal, fast_goal = float(sys.argv[4]), float(sys.argv[5])
memory_goal, before, floors = sys.argv[6] == "1", sys.argv[7] == "1", int(sys.argv[8])
rows = [[float(v) for v in line.split()] for line in sys.stdin]
k = len(rows[0]) // 2
floor = 1 + before
fast = floor + 1 if floors == 2 else None
digits = int(sys.argv[10]) if len(sys.argv) > 10 else 2
def ratio(c, f):
    med, q1, q3 = round_stats.ratio(rows, c, f)
    return med, "%5.*f [%5.*f %5.*f]" % (digits, med, digits, q1, digits, q3)
def ratios(c):
    med, text = ratio(c, floor)
    verdict = lambda med, g: "    " if g <= 0 else "ok  " if med <= g else "OVER"
    cells = [text, verdict(med, goal)]
    if fast is None:
        cells += ["%19s" % "-", "    "]
    else:
        med, text = ratio(c, fast)
        cells += [text, verdict(med, fast_goal)]
    return cells
cells = [name, "%5d" % len(rows), "%8.1f" % (size / 2**20),
         "%9.3f" % (statistics.median(r[0] for r in rows) * 1e3),
         "%9.3f" % (statistics.median(r[floor] for r in rows) * 1e3),
         "%9.3f" % (statistics.median(r[fast] for r in rows) * 1e3) if fast else "%9s" % "-"]
cells += ratios(0)
peak = max(r[k] for r in rows) * 1024
cells.append("%8.1f" % (peak / 2**20))
cells.append(("%5.2f %-4s" % (peak / size, "ok" if peak <= 3 * size else "OVER")) if memory_goal else "%5s %-4s" % ("-", ""))
if before:
    cells += ratios(1)[0:4:2]
    cells.append("%8.1f" % (max(r[k + 1] for r in rows) / 1024))
    cells.append(ratio(0, 1)[1])
cells[0] = "%-14s" % cells[0]
print(" ".join(cells))
' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$here" "${9:-2}"
}

header=$(printf '%-14s %5s %8s %9s %9s %9s %-19s %4s %-19s %4s %8s %-10s' input rounds MiB "veltc ms" \
  "floor ms" "fast ms" "veltc/floor [q1 q3]" goal "veltc/fast [q1 q3]" goal "peak MiB" " /file")
[ -n "$before" ] && header+=$(printf ' %-19s %-19s %8s %-19s' "before/floor" "before/fast" "peak MiB" "veltc/before")
[ ${#inputs[@]} -gt 0 ] && echo "$header"
# The commands of a round for base name NAME: veltc and the earlier veltc,
# each in a directory of its own alike (the same directory entries, the same
# change of directory in the child), so that the same binary in both slots
# measures the same; the keyed floor and, with a second argument, the fast
# floor.
commands() {
  local name=$1
  mkdir -p now
  cp "$name.rcl" now/
  echo -C now "$veltc" "$name"
  if [ -n "$before" ]; then
    mkdir -p before
    cp "$name.rcl" before/
    echo -- -C before "$before" "$name"
  fi
  echo -- "$floor" "$name.rcl" "$name.floor.rcb"
  [ $# -gt 1 ] && echo -- "$fast_floor" "$name.rcl" "$name.fast.rcb"
  return 0
}
# Checks that every veltc wrote the floor's bytes for NAME.
same_bytes() {
  local name=$1
  cmp -s "now/$name.rcb" "$name.floor.rcb" && { [ -z "$before" ] || cmp -s "before/$name.rcb" "$name.floor.rcb"; } &&
    { [ ! -e "$name.fast.rcb" ] || cmp -s "$name.fast.rcb" "$name.floor.rcb"; } && return 0
  echo "run.sh: veltc and the floor wrote different bytes for $name" >&2
  exit 1
}

for input in "${inputs[@]}"; do
  cp "$data/$input.rcl" "$work/$input.rcl"
  n=${input##*-}
  r=$rounds
  [ "$n" -ge 10000000 ] && r=$rounds_10m
  # shellcheck disable=SC2046  # the words of the commands, split on purpose
  "${runner[@]}" "$r" 1 $(commands "$input" fast) >rounds.txt
  same_bytes "$input"
  summary "$input" "$r" "$(stat -c %s "$input.rcl")" 1.2 1.15 1 "${before:+1}" 2 <rounds.txt
  rm -rf "$input.rcl" "$input.floor.rcb" "$input.fast.rcb" now before
done

# Start-up: veltc, the earlier veltc, the replica floor and the bare floor on
# the shipped example, in DIR, with the options given (--no-sync or none).
# The goal is for veltc/replica; the bare floor is for reference.
startup_row() {
  local label=$1 where=$2 goal=$3 at
  local -a sync=("${@:4}")
  at=$(mktemp -d -p "$where")
  (
    cd "$at"
    cp "$top/examples/app.rcl" app.rcl
    mkdir now
    cp app.rcl now/
    set -- -C now "$veltc" "${sync[@]}" app
    if [ -n "$before" ]; then
      mkdir before
      cp app.rcl before/
      set -- "$@" -- -C before "$before" "${sync[@]}" app
    fi
    set -- "$@" -- "$replica" "${sync[@]}" app.rcl app.replica.rcb -- "$floor" app.rcl app.floor.rcb
    "${runner[@]}" "$rounds_startup" 20 "$@" >rounds.txt
    if ! cmp -s now/app.rcb app.replica.rcb || ! cmp -s now/app.rcb app.floor.rcb ||
      { [ -n "$before" ] && ! cmp -s before/app.rcb now/app.rcb; }; then
      echo "run.sh: veltc and the floors wrote different bytes for app" >&2
      exit 1
    fi
    summary "$label" "$rounds_startup" "$(stat -c %s app.rcl)" "$goal" 0 0 "${before:+1}" 2 3 <rounds.txt
  )
  rm -rf "$at"
}
echo
header=$(printf '%-14s %5s %8s %9s %9s %9s %-19s %4s %-19s %4s %8s %-10s' start-up rounds MiB "veltc ms" \
  "replica" "bare ms" "veltc/replica" goal "veltc/bare" "" "peak MiB" "")
[ -n "$before" ] && header+=$(printf ' %-19s %-19s %8s %-19s' "before/replica" "before/bare" "peak MiB" "veltc/before")
echo "$header"
if [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
  startup_row "tmpfs" "$dir" 1.03
else
  startup_row "disk" "$dir" 0
  startup_row "disk no-sync" "$dir" 1.03 --no-sync
fi
if [ -d "$tmpfs" ] && [ "$(stat -f -c %T "$tmpfs")" = tmpfs ] && [ "$(stat -f -c %T "$dir")" != tmpfs ]; then
  startup_row "tmpfs" "$tmpfs" 1.03
fi
echo
echo "goals: veltc/floor <= 1.2 on every file; veltc/fast <= 1.15 on every file; peak memory"
echo "<= 3x the file; at start-up veltc/replica <= 1.03 on tmpfs and with --no-sync on a disk (the"
echo "default on a disk, whose flush swamps 3%, for information)"

# Names chosen to collide beside plain ones, in the index alone.
if [ -x "$build/rcl/name_flood_bench" ]; then
  echo
  # shellcheck disable=SC2086  # the sizes, split on purpose
  taskset -c "$cpu" "$build/rcl/name_flood_bench" "$rounds" $sizes
fi

[ "$only" = veltc ] && exit 0
if [ -x "$here/errtrap_bench.sh" ] && [ -x "$build/errtrap/errtrap" ]; then
  echo
  ERRTRAP_BENCH_CPU=$cpu "$here/errtrap_bench.sh" "$build/errtrap/errtrap" || echo "run.sh: errtrap_bench.sh failed" >&2
fi
for lib_bench in "$here"/rcb_bench*; do
  case $lib_bench in
    *.c | *.cpp | *.h) continue ;;  # the benchmark's sources, built by its script
  esac
  [ -e "$lib_bench" ] || continue
  echo
  case $lib_bench in
    *.sh) bash "$lib_bench" "$build" --cpu "$cpu" ${before_lib:+--before "$before_lib"} ;;
    *.py) python3 "$lib_bench" "$build" ;;
    *) [ -x "$lib_bench" ] && "$lib_bench" "$build" ;;
  esac || echo "run.sh: $lib_bench failed" >&2
done

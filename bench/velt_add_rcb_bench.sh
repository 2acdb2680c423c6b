#!/usr/bin/env bash
# velt_add_rcb at scale: 2,000 RCL files compiled through velt_add_rcb, with
# the Ninja and the Makefile generators, beside a plain make pattern rule
# running the same veltc command over the same files (the floor). Each build
# is timed cold (every RCB file to make) and after touching one RCL file; the
# figure is the median over interleaved rounds, with its ratio to the plain
# rule's. The goal is at most 1.3 for both.
#   bench/velt_add_rcb_bench.sh [--build DIR] [--files N] [--jobs N] [--rounds N]
#   --build DIR   the build tree with veltc/veltc (default: build)
#   --files N     the number of RCL files (default 2000)
#   --jobs N      the jobs of every build (default 3)
#   --rounds N    the rounds (default 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build
files=2000
jobs=3
rounds=5
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(realpath "$2"); shift 2 ;;
    --files) files=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--files N] [--jobs N] [--rounds N]" >&2; exit 2 ;;
  esac
done
veltc=$build/veltc/veltc
[ -x "$veltc" ] || { echo "no $veltc: build first" >&2; exit 1; }
for tool in ninja make; do
  command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources: small RCL files like the shipped example, each of its own.
mkdir -p "$work/src/rcl"
for ((i = 0; i < files; i++)); do
  printf 'precondition : all\ndebug : name_%d other_%d\nthreshold : %d\n' $i $i $i \
    >"$work/src/rcl/file_$i.rcl"
done
cat >"$work/src/CMakeLists.txt" <<EOC
cmake_minimum_required(VERSION 3.25)
project(bench NONE)
include("$top/cmake/VeltAddRcb.cmake")
file(GLOB sources rcl/*.rcl)
foreach(source IN LISTS sources)
  velt_add_rcb(rcb SOURCE "\${source}" DESTINATION out)
  list(APPEND rcbs "\${rcb}")
endforeach()
add_custom_target(rcbs ALL DEPENDS \${rcbs})
EOC
# The floors: the README's plain pattern rule, and the same without make's
# built-in rules (which make otherwise tries on every source: most of its
# time after a touch). Each makes its directory beforehand, as velt_add_rcb
# does at configure time.
for floor in plain plain_r; do
  mkdir -p "$work/$floor/out"
  {
    [ $floor = plain_r ] && echo 'MAKEFLAGS += -r'
    cat <<EOC
sources := \$(wildcard $work/src/rcl/*.rcl)
all: \$(patsubst $work/src/rcl/%.rcl,out/%.rcb,\$(sources))
out/%.rcb: $work/src/rcl/%.rcl
	@$veltc --batch --quiet --diagnostics=gnu --rcl=\$< --rcb=\$@
EOC
  } >"$work/$floor/Makefile"
done
cmake -S "$work/src" -B "$work/ninja" -G Ninja -DVELT_VELTC="$veltc" >/dev/null
cmake -S "$work/src" -B "$work/make" -G "Unix Makefiles" -DVELT_VELTC="$veltc" >/dev/null

variants=(plain plain_r ninja make)
# build VARIANT: one build, as its user runs it.
build_once() {
  case $1 in
    plain | plain_r) make -s -C "$work/$1" -j"$jobs" ;;
    ninja) ninja -C "$work/ninja" -j"$jobs" >/dev/null ;;
    make) make -s -C "$work/make" -j"$jobs" >/dev/null ;;
  esac
}
clean() {
  case $1 in
    plain | plain_r) rm -f "$work/$1/out/"*.rcb ;;
    ninja) ninja -C "$work/ninja" -t clean >/dev/null ;;
    make) make -s -C "$work/make" clean >/dev/null ;;
  esac
}
# timed VARIANT: seconds of one build.
timed() {
  local start end
  start=$(date +%s.%N)
  build_once "$1"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for variant in "${variants[@]}"; do build_once "$variant"; done # warm the page cache
for ((round = 0; round < rounds; round++)); do
  for variant in "${variants[@]}"; do
    clean "$variant"
    timed "$variant" >>"$work/$variant.cold"
    touch "$work/src/rcl/file_7.rcl"
    timed "$variant" >>"$work/$variant.touch"
  done
done
# Every variant wrote the same bytes.
for variant in plain_r ninja make; do
  diff -rq "$work/plain/out" "$work/$variant/out" >/dev/null ||
    { echo "$variant wrote other RCB files than the plain rule" >&2; exit 1; }
done

echo "velt_add_rcb: $files RCL files, -j$jobs, median of $rounds rounds; ratios to the README's"
echo "plain rule (goal: at most 1.3) and, in brackets, to the same with make -r"
printf '%-34s %8s %6s %8s %13s %6s %8s\n' build cold ratio "(-r)" "touched one" ratio "(-r)"
for kind in cold touch; do
  for floor in plain plain_r; do median <"$work/$floor.$kind" >"$work/$floor.$kind.median"; done
done
for variant in "${variants[@]}"; do
  case $variant in
    plain) label="plain pattern rule (floor)" ;;
    plain_r) label="plain pattern rule, make -r" ;;
    ninja) label="velt_add_rcb, Ninja" ;;
    make) label="velt_add_rcb, Unix Makefiles" ;;
  esac
  awk -v l="$label" -v c="$(median <"$work/$variant.cold")" -v t="$(median <"$work/$variant.touch")" \
    -v pc="$(cat "$work/plain.cold.median")" -v pt="$(cat "$work/plain.touch.median")" \
    -v rc="$(cat "$work/plain_r.cold.median")" -v rt="$(cat "$work/plain_r.touch.median")" \
    'BEGIN { printf "%-34s %7.3fs %6.2f %8s %12.3fs %6.2f %8s\n", l, c, c / pc, "(" sprintf("%.2f", c / rc) ")",
             t, t / pt, "(" sprintf("%.2f", t / rt) ")" }'
done

#!/usr/bin/env bash
# veltc's start-up on the shipped example, built with each linker and
# compiler option apart and all together, beside the replica floor
# (bench/startup_floor.c), in the same interleaved rounds of
# bench/round_runner.c: which option carries which gain.
#   base     the build as it is (with the options it applies already)
#   gc       -ffunction-sections -fdata-sections -Wl,--gc-sections
#   norelro  -Wl,-z,norelro
#   nosep    -Wl,-z,noseparate-code
#   strip    -s
#   all      the four together
# Each is built from this tree into BUILD/startup-options/NAME (veltc only).
#
# usage: bench/startup_options.sh [--build DIR] [--cpu N] [--rounds N] [--dir DIR]
#                                 [--no-sync] [NAME=PROGRAM]
#   --build DIR   where the variants are built (default: build)
#   --cpu N       the CPU to pin the runs to (default: the idlest one)
#   --rounds N    rounds (default 2000)
#   --dir DIR     where the rounds write (default: a fresh directory under $TMPDIR)
#   --no-sync     run every veltc and the floor with --no-sync
#   NAME=PROGRAM  one more veltc to run beside them (a scratch build, say)
# Prints each program's median time and its median ratio to the floor with
# the quartiles.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$top/build
cpu=""
rounds=2000
dir=${TMPDIR:-/tmp}
sync=()
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(realpath "$2"); shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --dir) dir=$(realpath "$2"); shift 2 ;;
    --no-sync) sync=(--no-sync); shift ;;
    *=*) extra+=("$1"); shift ;;
    *) echo "startup_options.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

sections="-ffunction-sections -fdata-sections"
names=(base gc norelro nosep strip all)
declare -A cflags=([base]="" [gc]="$sections" [norelro]="" [nosep]="" [strip]="" [all]="$sections")
declare -A ldflags=([base]="" [gc]="-Wl,--gc-sections" [norelro]="-Wl,-z,norelro"
  [nosep]="-Wl,-z,noseparate-code" [strip]="-s"
  [all]="-Wl,--gc-sections -Wl,-z,norelro -Wl,-z,noseparate-code -s")
variants=$build/startup-options
for name in "${names[@]}"; do
  cmake -S "$top" -B "$variants/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="${cflags[$name]}" -DCMAKE_CXX_FLAGS="${cflags[$name]}" \
    -DCMAKE_EXE_LINKER_FLAGS="${ldflags[$name]}" >/dev/null
  cmake --build "$variants/$name" --target veltc -j6 >/dev/null
done

tools=$build/bench
mkdir -p "$tools"
cc=${CC:-cc}
$cc -std=c11 -O2 -Wall -Wextra -Wshadow -Wpedantic -Werror -static -I"$top/lib" \
  -o "$tools/startup_floor" "$here/startup_floor.c" "$top/lib/name_hash.c"
$cc -std=c11 -O2 -Wall -Wextra -Wshadow -Wpedantic -Werror -static -o "$tools/round_runner" "$here/round_runner.c"
runner=("$tools/round_runner")
[ -n "$cpu" ] && runner+=(--cpu "$cpu")

work=$(mktemp -d -p "$dir")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin
for name in "${names[@]}"; do cp "$variants/$name/veltc/veltc" "bin/$name"; done
for pair in "${extra[@]}"; do
  names+=("${pair%%=*}")
  cp "${pair#*=}" "bin/${pair%%=*}"
done
cp "$tools/startup_floor" bin/floor
# As bench/run.sh does: every program read back from the disk alike.
python3 "$here/drop_from_cache.py" bin/*
cp "$top/examples/app.rcl" app.rcl
commands=()
for name in "${names[@]}"; do
  mkdir "$name"
  cp app.rcl "$name/"
  commands+=(-C "$name" "$work/bin/$name" "${sync[@]}" app --)
done
commands+=("$work/bin/floor" "${sync[@]}" app.rcl app.rcb)
echo "veltc $(git -C "$top" describe --always --dirty 2>/dev/null || echo '?'), $rounds rounds," \
  "in $dir ($(stat -f -c %T "$dir"))${sync[0]:+, --no-sync}"
"${runner[@]}" "$rounds" 20 "${commands[@]}" >rounds.txt
python3 "$here/round_stats.py" "${#names[@]}" "${names[@]}" floor <rounds.txt

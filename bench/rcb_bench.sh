#!/usr/bin/env bash
# librcb's open and lookup beside a plain C++ reader (std::unordered_set per
# list) and `cat`, on an RCB file of 1,000,000 names that veltc makes from a
# generated RCL file.
# Usage: bench/rcb_bench.sh [BUILD_DIR]   (build first: cmake --build --preset default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
for program in veltc/veltc lib/rcb_bench; do
  [ -x "$build/$program" ] || { echo "no $build/$program (build it first)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/gen_rcl.py" 1000000 big.rcl
"$build/veltc/veltc" big >/dev/null
"$build/lib/rcb_bench" big.rcb

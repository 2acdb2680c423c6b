#!/usr/bin/env bash
# Measures veltc beside baselines, in one run:
#   scale:    a file of 1,000,000 distinct names (with repeats) against `LC_ALL=C wc -w`
#             on the same file, and a file of twice the names;
#   memory:   peak resident size against the file's size;
#   start-up: a small file against /bin/true, on the disk and, where there is
#             one, in a memory file system (/dev/shm), where writing the RCB
#             file costs next to nothing.
#   before:   with a second veltc (an older build, say), the same two large files
#             through it in the same run, side by side.
# Usage: bench/veltc_bench.sh [path/to/veltc [path/to/other/veltc]]   (needs hyperfine and python3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
veltc=$(realpath "${1:-$here/../build/veltc/veltc}")
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 2; }
[ -x "$veltc" ] || { echo "no veltc at $veltc (build it first)" >&2; exit 2; }
other=""
if [ $# -ge 2 ]; then
  other=$(realpath "$2")
  [ -x "$other" ] || { echo "no veltc at $other" >&2; exit 2; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/gen_rcl.py" 1000000 big.rcl
python3 "$here/gen_rcl.py" 2000000 twice.rcl
printf 'precondition : all\ndebug : "Parser" scan_token\nthreshold : 100\n' > small.rcl

export LC_ALL=C
hyperfine -N --warmup 3 --runs 15 --export-json scale.json \
  "$veltc big" "wc -w big.rcl" "$veltc twice" ${other:+"$other big" "$other twice"} >/dev/null
hyperfine -N --warmup 20 --runs 300 --export-json start.json \
  "$veltc small" "/bin/true" >/dev/null
shm=""
if [ -d /dev/shm ] && shm=$(mktemp -d /dev/shm/veltc-bench.XXXXXX); then
  trap 'rm -rf "$work" "$shm"' EXIT
  cp small.rcl "$shm/"
  (cd "$shm" && hyperfine -N --warmup 20 --runs 300 --export-json "$work/start_shm.json" \
    "$veltc small" "/bin/true" >/dev/null)
fi

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
big_peak=$(peak_kb "$veltc" big)
twice_peak=$(peak_kb "$veltc" twice)

python3 - "$big_peak" "$twice_peak" "$(stat -c %s big.rcl)" "$(stat -c %s twice.rcl)" <<'PY'
import json, sys
big_peak, twice_peak, big_size, twice_size = (int(v) for v in sys.argv[1:])
def means(path):
    return [r["mean"] for r in json.load(open(path))["results"]]
veltc_big, wc_big, veltc_twice, *other = means("scale.json")
veltc_small, true_small = means("start.json")
print("%-46s %10s %10s %8s %8s" % ("", "veltc", "baseline", "ratio", "target"))
print("%-46s %8.1fms %8.1fms %8.2f %8s" % ("1M names (%.1f MB) vs LC_ALL=C wc -w" % (big_size / 1e6),
      veltc_big * 1e3, wc_big * 1e3, veltc_big / wc_big, "<= 1.5"))
print("%-46s %8.1fms %8.1fms %8.2f %8s" % ("2M names vs 1M names", veltc_twice * 1e3, veltc_big * 1e3,
      veltc_twice / veltc_big, "~ 2"))
if other:
    print("%-46s %8.1fms %8.1fms %8.2f %8s" % ("1M names vs the other veltc", veltc_big * 1e3,
          other[0] * 1e3, veltc_big / other[0], "<= 1"))
    print("%-46s %8.1fms %8.1fms %8.2f %8s" % ("2M names vs the other veltc", veltc_twice * 1e3,
          other[1] * 1e3, veltc_twice / other[1], "<= 1"))
print("%-46s %8.1fMB %8.1fMB %8.2f %8s" % ("peak memory vs file size (1M names)", big_peak / 1024,
      big_size / 2**20, big_peak * 1024 / big_size, "<= 4"))
print("%-46s %8.1fMB %8.1fMB %8.2f %8s" % ("peak memory vs file size (2M names)", twice_peak / 1024,
      twice_size / 2**20, twice_peak * 1024 / twice_size, "<= 4"))
print("%-46s %8.2fms %8.2fms %8.2f %8s" % ("start-up: small file vs /bin/true (disk)", veltc_small * 1e3,
      true_small * 1e3, veltc_small / true_small, "<= 1.3"))
try:
    shm_small, shm_true = means("start_shm.json")
    print("%-46s %8.2fms %8.2fms %8.2f %8s" % ("start-up: small file vs /bin/true (/dev/shm)",
          shm_small * 1e3, shm_true * 1e3, shm_small / shm_true, "<= 1.3"))
except OSError:
    pass
PY

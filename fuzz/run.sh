#!/usr/bin/env bash
# Runs every fuzz target at once, each from its seed corpus, for a given time.
#   fuzz/run.sh [SECONDS [JOBS]]     60 seconds and 1 process per target unless told
# Build them first: cmake --workflow --preset fuzz. What the runs add to the
# corpus goes to fuzz-out/TARGET/corpus (kept for the next run), an input that
# fails a check or crashes to fuzz-out/TARGET/crash-*, the log to
# fuzz-out/TARGET/*.log; the seeds in fuzz/corpus stay as they are. Exits 1
# when a target found a fault. VELT_FUZZ_BUILD (the directory of the two
# programs) and VELT_FUZZ_OUT (instead of fuzz-out) change where they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${2:-1}
build=${VELT_FUZZ_BUILD:-$root/build-fuzz/fuzz}
out_root=${VELT_FUZZ_OUT:-$root/fuzz-out}

run_target() {
  local target=$1 out=$out_root/$1
  mkdir -p "$out/corpus"
  rm -f "$out"/*.log
  local options=(-max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1
                 -artifact_prefix="$out/")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  [ "$target" = rcb_fuzzer ] && options+=(-use_value_profile=1)
  # With several jobs libFuzzer writes one log per job, fuzz-N.log, into the
  # working directory; the jobs share the corpus directory.
  if [ "$jobs" -gt 1 ]; then
    (cd "$out" && exec "$build/$target" "${options[@]}" -jobs="$jobs" -workers="$jobs" \
      corpus "$root/fuzz/corpus/$target" >"$out/run.log" 2>&1)
  else
    "$build/$target" "${options[@]}" "$out/corpus" "$root/fuzz/corpus/$target" >"$out/fuzz-0.log" 2>&1
  fi
}

targets=(rcl_fuzzer rcb_fuzzer rclfmt_fuzzer lsp_fuzzer edit_fuzzer)

# The number of files in directory $1.
entries() { find "$1" -mindepth 1 -maxdepth 1 | wc -l; }

summary() {
  local target=$1 out=$out_root/$1 runs
  runs=$(cat "$out"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{n += $1} END {print n + 0}')
  echo "$target: $runs executions in $seconds s with $jobs process(es), corpus $(entries "$out/corpus") + $(entries "$root/fuzz/corpus/$target") seeds"
}

for target in "${targets[@]}"; do
  [ -x "$build/$target" ] || { echo "no $build/$target: run cmake --workflow --preset fuzz first" >&2; exit 2; }
done
pids=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    status=1
    echo "$target FOUND A FAULT:" >&2
    grep -h -B2 -A30 -E "^check failed|ERROR: (libFuzzer|AddressSanitizer)|runtime error" "$out_root/$target"/fuzz-*.log | head -60 >&2 || true
    ls "$out_root/$target"/crash-* "$out_root/$target"/timeout-* "$out_root/$target"/oom-* 2>/dev/null >&2 || true
  fi
  summary "$target"
done
exit $status

#!/usr/bin/env bash
# Start-up cost of errtrap with both streams sent to files, beside /bin/true alone
# and beside the shell idiom that errtrap replaces, measured in one hyperfine run.
#
# usage: bench/errtrap_bench.sh [path/to/errtrap]   (default build/errtrap/errtrap)
#
# ERRTRAP_BENCH_CPU=n pins the whole run to CPU n with taskset. On a virtual machine
# most of the spread comes from the parent and the child landing on different CPUs
# (waking an idle virtual CPU is slow); pinning takes that out for all three commands
# alike, so use it to compare builds, and the unpinned figures for what users see.
set -euo pipefail

errtrap=$(realpath "${1:-build/errtrap/errtrap}")
if [[ ! -x $errtrap ]]; then
  echo "errtrap_bench: no program at $errtrap (build it first)" >&2
  exit 1
fi
command -v hyperfine >/dev/null || { echo "errtrap_bench: hyperfine is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # errtrap and the idiom create and remove e and o here

pin=()
if [[ -n ${ERRTRAP_BENCH_CPU:-} ]]; then
  pin=(taskset -c "$ERRTRAP_BENCH_CPU")
  echo "pinned to CPU $ERRTRAP_BENCH_CPU"
else
  echo "not pinned (set ERRTRAP_BENCH_CPU=n to pin to one CPU)"
fi

# -N starts each command without a shell, so only the commands themselves are timed.
"${pin[@]}" hyperfine -N --warmup 300 --runs 3000 --export-json "$work/times.json" \
  --command-name '/bin/true' '/bin/true' \
  --command-name 'errtrap e w o w /bin/true' "'$errtrap' e w o w /bin/true" \
  --command-name "shell idiom" "sh -c '/bin/true 2>e >o && rm -f e o'"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
true, errtrap, idiom = (results[name] for name in
                        ("/bin/true", "errtrap e w o w /bin/true", "shell idiom"))
print()
for name, r in (("/bin/true", true), ("errtrap", errtrap), ("shell idiom", idiom)):
    print(f"{name:<12} mean {r['mean'] * 1e6:8.1f} us  (+/- {r['stddev'] * 1e6:6.1f} us)")
print()
to_true = errtrap["mean"] / true["mean"]
to_idiom = errtrap["mean"] / idiom["mean"]
print(f"errtrap / /bin/true    = {to_true:.2f}  (target: at most 2.3)  "
      + ("ok" if to_true <= 2.3 else "OVER TARGET"))
print(f"errtrap / shell idiom  = {to_idiom:.2f}  (errtrap should be below 1)  "
      + ("ok" if to_idiom < 1 else "SLOWER"))
PY

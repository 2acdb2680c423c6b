#!/usr/bin/env bash
# Runs the end-to-end tests of veltc and rcbdump (CTest label e2e) with every
# program under valgrind memcheck, and fails on any error it reports and on
# any definitely or indirectly lost block. Skips, with status 0, when valgrind
# is not installed.
#   tools/valgrind_e2e.sh
# The programs are built dynamically linked (preset valgrind, in
# build-valgrind/): memcheck cannot follow a static program's allocations.
# Each program's report goes to build-valgrind/valgrind/PID.log.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: the end-to-end tests under valgrind are skipped"
  exit 0
fi

cmake --preset valgrind >/dev/null
cmake --build --preset valgrind
logs=$PWD/build-valgrind/valgrind
rm -rf "$logs"
mkdir -p "$logs"

# An error, or a leak of those kinds, makes the program exit with 97 instead of
# its own status, which fails the test; the logs say what it was.
export VELT_TEST_WRAPPER="valgrind -q --tool=memcheck --error-exitcode=97 --leak-check=full
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
  --log-file=$logs/%p.log"
status=0
ctest --preset valgrind || status=$?

runs=$(find "$logs" -name '*.log' | wc -l)
reports=$(find "$logs" -name '*.log' -size +0 | sort)
if [ -n "$reports" ]; then
  status=1
  for report in $reports; do
    echo "== $report"
    cat "$report"
  done
fi
if [ "$runs" -eq 0 ]; then
  echo "valgrind ran no program" >&2
  status=1
fi
echo "valgrind: $runs program runs, $(echo -n "$reports" | grep -c . || true) with a report"
exit $status

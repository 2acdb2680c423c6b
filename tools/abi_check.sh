#!/usr/bin/env bash
# Compares librcb's ABI with the dump of the release's, lib/abi/librcb.abi:
# the functions rcb.h declares, rcb_error's layout and rcb.h's enums. A
# change other than an added function fails, unless the soname changed with
# it (then the new dump is to be committed with --update). The library must
# carry debug information (lib/CMakeLists.txt compiles it with -g).
#   tools/abi_check.sh [--update] LIBRARY [BASELINE]
# Exit status 0 when the ABI is the baseline's (or the soname changed), 1
# when it changed, 2 on a fault.
set -euo pipefail
update=no
if [ "${1:-}" = --update ]; then
  update=yes
  shift
fi
[ $# -ge 1 ] || { echo "usage: tools/abi_check.sh [--update] LIBRARY [BASELINE]" >&2; exit 2; }
tools=$(cd "$(dirname "$0")" && pwd)
suppressions=$tools/../lib/abi/public.suppr
library=$1
baseline=${2:-$tools/../lib/abi/librcb.abi}
for tool in abidw abidiff; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool not found (Debian package abigail-tools)"
    exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every type the debug information holds, less those not defined in rcb.h
# (public.suppr): so rcb.h's enums are in, though no function names them.
# The dump names the sources without their folders, so that a build
# elsewhere, or with its paths mapped (-ffile-prefix-map), compares equal.
abidw --load-all-types --suppr "$suppressions" \
  --no-corpus-path --no-comp-dir-path --no-show-locs "$library" >"$work/dump.abi" ||
  { echo "abidw cannot read $library" >&2; exit 2; }
sed -i "s|path='[^']*/|path='|" "$work/dump.abi"
if [ $update = yes ]; then
  cp "$work/dump.abi" "$baseline"
  echo "wrote $baseline"
  exit 0
fi

soname() { sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$1"; }
old=$(soname "$baseline")
new=$(soname "$work/dump.abi")
status=0
abidiff --non-reachable-types --no-added-syms "$baseline" "$work/dump.abi" >"$work/diff.txt" || status=$?
# abidiff's status: bit 1 a fault, bit 2 a usage error, bit 4 a change, bit 8
# an incompatible one.
if [ $((status & 3)) -ne 0 ]; then
  cat "$work/diff.txt" >&2
  echo "abidiff failed (status $status)" >&2
  exit 2
fi
added=0
abidiff --non-reachable-types "$baseline" "$work/dump.abi" >"$work/all.txt" || added=$?
if [ "$status" = 0 ]; then
  [ "$added" = 0 ] || { cat "$work/all.txt"; echo "functions added: librcb's ABI otherwise as in $baseline"; exit 0; }
  echo "librcb's ABI is the one in $baseline ($new)"
  exit 0
fi
cat "$work/diff.txt"
if [ "$old" != "$new" ]; then
  echo "librcb's ABI changed with its soname ($old, now $new): commit the new dump (tools/abi_check.sh --update)"
  exit 0
fi
echo "librcb's ABI changed, but its soname is still $new: keep the interface, or raise the soname (RCB_SOVERSION in lib/CMakeLists.txt) and commit the new dump"
exit 1

#!/usr/bin/env bash
# The test vectors against the built tools: veltc compiles each valid RCL
# file into exactly its RCB file, rcbdump --json prints exactly its JSON and
# rcbdump's RCL compiles back into the same bytes; rcbdump refuses each
# damaged file with exactly its message, status 255 and nothing on standard
# output. And vectors/generate.py, run on a copy, writes the files as they
# are committed, so that its table and the files cannot drift apart.
#   tests/vectors_test.sh VELTC RCBDUMP PYTHON VECTORS_DIR WORK_DIR
set -euo pipefail
veltc=$1
rcbdump=$2
python=$3
vectors=$4
work=$5
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

valid=0
for rcl in "$vectors"/valid/*.rcl; do
  base=${rcl%.rcl}
  name=$(basename "$base")
  if [ ! -f "$base.rcb" ] || [ ! -f "$base.json" ]; then
    fail "$name has no .rcb or no .json"
    continue
  fi
  "$veltc" --batch --quiet --rcl="$rcl" --rcb="$work/$name.rcb" >"$work/$name.out" ||
    { fail "veltc $name.rcl: $(cat "$work/$name.out")"; continue; }
  cmp "$base.rcb" "$work/$name.rcb" || fail "veltc wrote other bytes for $name.rcl"
  "$rcbdump" --json "$base.rcb" >"$work/$name.json" || fail "rcbdump --json $name.rcb"
  diff -u "$base.json" "$work/$name.json" >&2 || fail "rcbdump --json $name.rcb printed other JSON"
  "$rcbdump" "$base.rcb" >"$work/$name.back.rcl" || fail "rcbdump $name.rcb"
  "$veltc" --batch --quiet --rcl="$work/$name.back.rcl" --rcb="$work/$name.back.rcb" >/dev/null ||
    fail "veltc on rcbdump's RCL for $name"
  cmp "$base.rcb" "$work/$name.back.rcb" || fail "rcbdump's RCL for $name compiles into other bytes"
  valid=$((valid + 1))
done
for rcb in "$vectors"/valid/*.rcb; do
  [ -f "${rcb%.rcb}.rcl" ] || fail "$(basename "$rcb") has no RCL file"
done

damaged=0
for rcb in "$vectors"/damaged/*.rcb; do
  name=$(basename "$rcb")
  refusal=${rcb%.rcb}.refusal
  [ -f "$refusal" ] || { fail "$name has no .refusal"; continue; }
  status=0
  (cd "$vectors/damaged" && "$rcbdump" "$name") >"$work/out" 2>"$work/err" || status=$?
  [ $status = 255 ] || fail "rcbdump $name: status $status, not 255"
  [ ! -s "$work/out" ] || fail "rcbdump $name printed on standard output"
  printf 'rcbdump: %s: %s\n' "$name" "$(cat "$refusal")" >"$work/want"
  diff -u "$work/want" "$work/err" >&2 || fail "rcbdump $name gave another refusal"
  damaged=$((damaged + 1))
done

if command -v "$python" >/dev/null; then
  cp -r "$vectors" "$work/copy"
  "$python" "$work/copy/generate.py" "$veltc" "$rcbdump"
  diff -r "$vectors" "$work/copy" >&2 || fail "vectors/generate.py writes other files than are committed"
else
  echo "python3 is not installed: vectors/generate.py not checked"
fi

if [ $valid = 0 ] || [ $damaged = 0 ]; then fail "no vectors found in $vectors"; fi
[ $failed = 0 ] || exit 1
echo "$valid valid and $damaged damaged vectors as the tools read them"
rm -rf "$work"

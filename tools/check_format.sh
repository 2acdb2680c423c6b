#!/usr/bin/env bash
# Fails when a C or C++ file of the checkout differs from what clang-format
# makes of it (the style is .clang-format); prints the differences. git lists
# the files: without it, or outside a checkout, the check fails rather than
# pass with no file checked.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in git clang-format; do
  command -v "$tool" >/dev/null || { echo "check_format.sh: $tool not found" >&2; exit 2; }
done
listing=$(git ls-files '*.c' '*.h' '*.cpp' '*.hpp') ||
  { echo "check_format.sh: git cannot list the files to check" >&2; exit 2; }
[ -n "$listing" ] || { echo "check_format.sh: no C or C++ files found" >&2; exit 2; }
status=0
while IFS= read -r file; do
  if ! clang-format --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
    status=1
  fi
done <<<"$listing"
[ $status = 0 ] && echo "formatting: every file as clang-format makes it"
exit $status

#!/usr/bin/env bash
# Fails when a C or C++ file of the checkout differs from what clang-format
# makes of it (the style is .clang-format); prints the differences.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
  if ! clang-format --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
    status=1
  fi
done < <(git ls-files '*.c' '*.h' '*.cpp')
[ $status = 0 ] && echo "formatting: every file as clang-format makes it"
exit $status

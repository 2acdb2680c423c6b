#!/usr/bin/env bash
# Fails when a Python file of the checkout draws a pyflakes warning (an unused
# import or name, a name never defined, a redefinition); prints the findings.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in git pyflakes3; do
  command -v "$tool" >/dev/null || { echo "check_python.sh: $tool not found" >&2; exit 2; }
done
listing=$(git ls-files -- '*.py') || { echo "check_python.sh: git cannot list the files to check" >&2; exit 2; }
[ -n "$listing" ] || { echo "check_python.sh: no Python files found" >&2; exit 2; }
mapfile -t files <<<"$listing"
pyflakes3 "${files[@]}"
echo "pyflakes: ${#files[@]} Python files without a warning"

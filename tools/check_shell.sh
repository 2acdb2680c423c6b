#!/usr/bin/env bash
# Fails when a shell script of the checkout draws a shellcheck warning or
# error; prints the findings. The scripts are the files whose first line runs
# a shell (with the files they source: -x), and the bash completions in
# editors/bash/, which have no such line
# (checked as bash).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in git shellcheck; do
  command -v "$tool" >/dev/null || { echo "check_shell.sh: $tool not found" >&2; exit 2; }
done
listing=$(git ls-files) || { echo "check_shell.sh: git cannot list the files to check" >&2; exit 2; }
scripts=()
completions=()
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case $file in
    editors/bash/*) completions+=("$file") ;;
    *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$' && scripts+=("$file") ;;
  esac
done <<<"$listing"
[ ${#scripts[@]} -gt 0 ] || { echo "check_shell.sh: no shell scripts found" >&2; exit 2; }
status=0
shellcheck -S warning -x "${scripts[@]}" || status=1
[ ${#completions[@]} -eq 0 ] || shellcheck -S warning -s bash "${completions[@]}" || status=1
[ $status = 0 ] && echo "shellcheck: ${#scripts[@]} scripts and ${#completions[@]} completions without a warning"
exit $status

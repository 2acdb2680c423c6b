#!/usr/bin/env bash
# The CI's checks of the tree fail, with a message, where they cannot see the
# files: without git on the PATH, and in a copy of the tree that is no git
# checkout. (They once passed there, having checked no file.)
#   tests/tools/check_scripts_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A PATH with what the scripts need but git.
mkdir "$work/bin"
for tool in bash dirname head grep diff find wc clang-format shellcheck; do
  path=$(command -v "$tool") && ln -s "$path" "$work/bin/$tool"
done
# A copy of the scripts outside any checkout.
mkdir -p "$work/copy/tools"
cp "$src/tools/check_format.sh" "$src/tools/check_shell.sh" "$work/copy/tools/"
failures=0
expect_failure() {
  local what=$1 want=$2
  shift 2
  local output status
  output=$(cd "$work" && "$@" 2>&1)
  status=$?
  if [ "$status" != 2 ] || [[ $output != *"$want"* ]]; then
    echo "FAIL: $what: status $status, output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}
for case in check_format.sh:clang-format check_shell.sh:shellcheck; do
  script=${case%:*} checker=${case#*:}
  expect_failure "$script without git" "$script: git not found" \
    env PATH="$work/bin" "$src/tools/$script"
  # Outside a checkout git runs, and so must the checker.
  if command -v "$checker" >/dev/null; then
    GIT_CEILING_DIRECTORIES=$work expect_failure "$script outside a checkout" \
      "$script: git cannot list the files to check" "$work/copy/tools/$script"
  else
    echo "no $checker: $script not run outside a checkout"
  fi
done
[ $failures = 0 ] && echo "both checks fail without git and outside a checkout"
exit $((failures != 0))

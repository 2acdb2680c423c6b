# shellcheck shell=bash disable=SC2154  # top, check and work are the sourcing test's
# Sourced by the tests of the tree's checks, which set top, check and work (a
# fresh directory): copy FILE... lays the named files of the checkout at $top
# afresh in $work/tree, and expect_fault WHAT LINE runs $check on that copy
# and fails the test unless the check fails with a line holding LINE.
copy() {
  rm -rf "$work/tree"
  mkdir "$work/tree"
  (cd "$top" && cp --parents -t "$work/tree" "$@")
}
expect_fault() { # what, the line the check must print
  if out=$(python3 "$check" "$work/tree" 2>&1); then
    echo "FAIL: $1: the check passed"
    exit 1
  fi
  if ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $1: no line '$2' in:"
    echo "$out"
    exit 1
  fi
}

#!/usr/bin/env bash
# tools/fresh_debian.sh reads the README's install line and its two commands,
# the install line updates the package lists first (Debian's container image
# has none), and .ci/run installs the same packages as that line.
#   tests/tools/readme_install_test.sh SOURCE_DIR
set -uo pipefail
src=$1
mapfile -t lines < <("$src/tools/fresh_debian.sh" --print-lines)
[ ${#lines[@]} = 3 ] || { echo "FAIL: fresh_debian.sh --print-lines printed ${#lines[@]} lines"; exit 1; }
install=${lines[0]}
prefix="apt-get update && apt-get install -y "
[[ $install == "$prefix"* && $install != *"&&"*"&&"* ]] ||
  { echo "FAIL: the README's install line is not 'apt-get update && apt-get install -y PACKAGES': $install"; exit 1; }
readme_packages=$(tr ' ' '\n' <<<"${install#"$prefix"}" | sort)
# .ci/run's first install_missing line after its comment "The README's install line".
ci_line=$(sed -n "/^# The README's install line/,/^install_missing/{/^install_missing/p}" "$src/.ci/run")
[[ $ci_line == "install_missing "* ]] || { echo "FAIL: .ci/run has no install_missing under the README's line: $ci_line"; exit 1; }
ci_packages=$(tr ' ' '\n' <<<"${ci_line#install_missing }" | sort)
if [ "$readme_packages" != "$ci_packages" ]; then
  echo "FAIL: the README installs other packages than .ci/run:"
  diff <(echo "$readme_packages") <(echo "$ci_packages")
  exit 1
fi
echo "fresh_debian.sh runs: $install"

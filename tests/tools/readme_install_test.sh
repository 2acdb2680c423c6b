#!/usr/bin/env bash
# tools/fresh_debian.sh reads the README's install line and its two commands,
# the install line updates the package lists first (Debian's container image
# has none), .ci/run installs the same packages as that line, and the README's
# lines for the package build install every build dependency.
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
# The package build's dependencies (debian/control's Build-Depends) are all in
# the README's lines for it: its install line, the optional test tools' line
# and the packages its Debian section names besides "apt-get build-dep ./";
# else dpkg-buildpackage stops at the first one missing. A debhelper add-on
# (dh-sequence-NAME) or a virtual package is named by the package that has it.
optional=$(sed -n '/^The optional test tools/,/^    apt-get/s/^    apt-get install -y //p' "$src/README.md")
[ -n "$optional" ] || { echo "FAIL: the README has no line of optional test tools"; exit 1; }
alternative=$(sed -n '/^### Debian packages/,/^    dpkg-buildpackage/p' "$src/README.md" | tr '\n' ' ' |
  sed -n 's/.*`apt-get build-dep \.\/`, or `apt-get install \([^`]*\)`.*/\1/p')
[ -n "$alternative" ] || { echo "FAIL: the README's Debian section names no alternative to build-dep"; exit 1; }
named=" ${install#"$prefix"} $optional $alternative "
missing=""
for dep in $(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$src/debian/control" | sed 's/^Build-Depends://; /^[A-Z]/d' |
  tr ',' '\n' | sed 's/[(<].*//; s/^ *//; s/ *$//'); do
  case $dep in
    debhelper-compat) dep=debhelper ;;
    dh-sequence-bash-completion) dep=bash-completion ;;
    dh-sequence-elpa) dep=dh-elpa ;;
    dh-sequence-python3 | python3:any) dep=dh-python ;;
  esac
  [[ $named == *" $dep "* ]] || missing+=" $dep"
done
[ -z "$missing" ] || { echo "FAIL: Build-Depends has packages no README line installs:$missing"; exit 1; }
echo "fresh_debian.sh runs: $install"

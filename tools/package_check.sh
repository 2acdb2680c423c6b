#!/usr/bin/env bash
# Builds the Debian packages, checks that each holds exactly the files its
# list in packaging/ names, unpacks them into a temporary root, runs each tool
# and the library's example from there, and runs lintian on them.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
rm -rf build-package
cmake --workflow --preset package
packages=$src/build-package/packages

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failed=0
for list in packaging/*.files; do
  name=$(basename "$list" .files)
  deb=$(echo "$packages/${name}_"*.deb)
  [ -f "$deb" ] || { echo "no package $name"; failed=1; continue; }
  # Files and links, not directories, as paths from the root.
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort > "$work/$name.have"
  sort "$list" > "$work/$name.want"
  if ! diff -u "$work/$name.want" "$work/$name.have"; then
    echo "$name: contents differ from $list"
    failed=1
  fi
  dpkg-deb -x "$deb" "$root"
done
[ $failed = 0 ] || exit 1

# The unpacked tools and library, used from the temporary root.
libdir=$(dirname "$(find "$root" -name 'librcb.so.1' | head -1)")
export PATH=$root/usr/bin:$PATH LD_LIBRARY_PATH=$libdir
cd "$work"
cp "$src/examples/app.rcl" app.rcl
veltc app > veltc.out
grep -q '^DONE$' veltc.out
veltc --version
rcbdump app.rcb > app.dump.rcl
errtrap dump.err w dump.out w rcbdump app.rcb
[ ! -e dump.err ] && [ ! -e dump.out ]
cc -std=c99 -Wall -Wextra -pedantic -Werror -I"$root/usr/include" \
  -o rcb_example "$src/examples/rcb_example.c" -L"$libdir" -lrcb
./rcb_example app.rcb
echo "unpacked packages run"

lintian --fail-on error "$packages"/*.deb
echo "lintian: no errors"

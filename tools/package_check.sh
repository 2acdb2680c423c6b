#!/usr/bin/env bash
# Builds the Debian packages as a user would, with dpkg-buildpackage, from a
# copy of the tree (the source package too, so that lintian sees debian/;
# DEB_BUILD_OPTIONS=nocheck: CI has run the suite already). Then checks each
# binary package against its file list in packaging/, unpacks them all into
# a throw-away root with dpkg -x, runs the programs, the library's example
# (through LD_LIBRARY_PATH), pkg-config, a project with no language using
# velt_add_rcb, the C++ example (C++17 and C++20) and the Python module's
# tests there, and runs lintian --pedantic: no error, no warning.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap '[ -n "${VELT_KEEP_PACKAGES:-}" ] && cp "$work"/*.deb "$work"/*.changes "$VELT_KEEP_PACKAGES"/; rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -SVersion)
project_version=$(sed -n 's/^project(velt VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog is at $version, CMakeLists.txt at $project_version"
  exit 1
fi
dpkg-checkbuilddeps -Pnocheck

# The tracked files and the new ones not ignored, as they are now.
tree=$work/velt-$version
mkdir "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
  done | tar --null -T - -cf - | tar -xf - -C "$tree"
start=$SECONDS
if ! (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
  dpkg-buildpackage -us -uc >"$work/build.log" 2>&1); then
  tail -n 60 "$work/build.log"
  echo "dpkg-buildpackage failed"
  exit 1
fi
echo "dpkg-buildpackage -us -uc: $((SECONDS - start)) s"
changes=$(echo "$work"/velt_"$version"_*.changes)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

root=$work/root
failed=0
for list in packaging/*.files; do
  name=$(basename "$list" .files)
  deb=$(echo "$work/${name}_${version}_"*.deb)
  [ -f "$deb" ] || { echo "no package $name"; failed=1; continue; }
  # Files and links, not directories, as paths from the root.
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$work/$name.have"
  sed "s|@MULTIARCH@|$multiarch|" "$list" | sort >"$work/$name.want"
  if ! diff -u "$work/$name.want" "$work/$name.have"; then
    echo "$name: contents differ from $list"
    failed=1
  fi
  dpkg-deb -x "$deb" "$root"
done
for name in velt-tools librcb1; do
  [ -f "$work/${name}-dbgsym_${version}_$arch.deb" ] || { echo "no debug symbols package for $name"; failed=1; }
done
[ $failed = 0 ] || exit 1

# The unpacked tools and library, used from the throw-away root.
libdir=$root/usr/lib/$multiarch
export PATH=$root/usr/bin:$PATH LD_LIBRARY_PATH=$libdir
cd "$work"
cp "$src/examples/app.rcl" app.rcl
veltc app >veltc.out
grep -q '^DONE$' veltc.out
veltc --version
rcbdump app.rcb >app.dump.rcl
# rclfmt leaves rcbdump's layout as it is; the server answers initialize.
rclfmt --check app.dump.rcl
printf 'Content-Length: %d\r\n\r\n%s' \
  58 '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}' \
  44 '{"jsonrpc":"2.0","id":2,"method":"shutdown"}' \
  33 '{"jsonrpc":"2.0","method":"exit"}' | rcl-language-server >lsp.out
grep -q '"positionEncoding":"utf-16"' lsp.out
errtrap dump.err w dump.out w rcbdump app.rcb
[ ! -e dump.err ] && [ ! -e dump.out ]
cc -std=c99 -Wall -Wextra -pedantic -Werror -I"$root/usr/include" \
  -o rcb_example "$src/examples/rcb_example.c" -L"$libdir" -lrcb
./rcb_example app.rcb deposit >/dev/null
# A system install's pkg-config file gives the flags and nothing else:
# /usr/include and the multiarch library directory are the system's. (pkg-config ends the line with a blank)
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs rcb | sed "s/ *$//")
[ "$flags" = "-lrcb" ] || { echo "pkg-config --cflags --libs rcb printed \"$flags\", not \"-lrcb\""; exit 1; }
# velt_add_rcb for a project with no language, from the unpacked package.
mkdir none
cp "$src/tests/packaging/projects/rcb_consumer_none/CMakeLists.txt" none/
printf 'debug : alpha\n' >none/app.rcl
cmake -S none -B none/build -DCMAKE_PREFIX_PATH="$root/usr" >none.log
cmake --build none/build --verbose >>none.log
grep -q "$root/usr/bin/veltc --batch" none.log
[ -s none/build/app.rcb ]
# C++: rcb.hpp from the unpacked librcb-dev through find_package(rcb), as
# C++17 and as C++20, answering as the C example does.
cmake -S "$src/tests/packaging/projects/rcb_consumer_cpp" -B cpp -DCMAKE_PREFIX_PATH="$root/usr" \
  -DEXAMPLE="$src/examples/rcb_example.cpp" >cpp.log
cmake --build cpp >>cpp.log
for program in example_cxx17 example_cxx20; do
  "cpp/$program" app.rcb deposit Parser parser verbose | diff -u "$src/tests/support/rcb_expected.txt" -
done
# Python: the unpacked python3-rcb over the unpacked librcb.so.1 (Debian's
# python3, whose modules pytest is among): the module's tests with the
# unpacked header and test vectors, and the example.
python=/usr/bin/python3
export PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1
[ "$("$python" -c 'import importlib.metadata as m; print(m.version("rcb"))')" = "$version" ]
[ "$("$python" -c 'import rcb; print(rcb.__file__)')" = "$PYTHONPATH/rcb/__init__.py" ]
RCB_HEADER=$root/usr/include/rcb.h RCB_VECTORS=$root/usr/share/rcb/vectors \
  "$python" -m pytest -q -p no:cacheprovider "$src/python/tests"
"$python" "$src/examples/rcb_example.py" app.rcb deposit Parser parser verbose |
  diff -u "$src/tests/support/rcb_expected.txt" -
echo "unpacked packages run"

lintian --pedantic --display-info --fail-on error,warning "$changes" >lintian.out 2>&1 || status=$?
cat lintian.out
[ "${status:-0}" = 0 ] || { echo "lintian: errors or warnings"; exit 1; }
echo "lintian --pedantic: no error, no warning"

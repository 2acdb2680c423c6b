#!/usr/bin/env bash
# Builds the Debian packages as a user would, with dpkg-buildpackage, from a
# copy of the tree (the source package too, so that lintian sees debian/;
# DEB_BUILD_OPTIONS=nocheck: CI has run the suite already). Then checks each
# binary package against its file list in packaging/, unpacks them all into
# a throw-away root with dpkg -x, runs the programs there and the consumers
# of debian/tests (the C example with pkg-config, the C++ example through
# find_package(rcb), a project with no language using velt_add_rcb, the
# Python module's tests), with autopkgtest too where it is installed; checks
# Built-Using, librcb-dev's Recommends and that the build warns of nothing
# in the control files, and runs lintian --pedantic: no error, no warning.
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
# Every program static (no interpreter); the language server as static PIE
# (a DYN file: loaded at a random address), the others at a fixed address.
for program in veltc errtrap rcbdump rclfmt rcl-language-server; do
  ! readelf -lW "$root/usr/bin/$program" | grep -q 'Requesting program interpreter' ||
    { echo "$program is linked dynamically"; exit 1; }
  type=$(readelf -hW "$root/usr/bin/$program" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')
  want=EXEC
  [ "$program" = rcl-language-server ] && want=DYN
  [ "$type" = "$want" ] || { echo "$program is an ELF $type file, not $want"; exit 1; }
done
# The consumers of the packages: debian/tests, on the unpacked root here
# (and under autopkgtest below, where that is installed).
tests=$(sed -n 's/^Tests: //p' "$src/debian/tests/control")
for test in $tests; do
  (cd "$src" && VELT_TEST_ROOT=$root AUTOPKGTEST_TMP=$(mktemp -d -p "$work") "debian/tests/$test") ||
    { echo "debian/tests/$test failed on the unpacked packages"; exit 1; }
done
echo "unpacked packages run"

# The fields Debian keeps: Built-Using names what the static programs carry,
# librcb-dev only recommends the tools.
built_using=$(dpkg-deb -f "$work/velt-tools_${version}_$arch.deb" Built-Using)
expected_using=$("$src/debian/built-using" "${CXX:-g++}")
[ "$built_using" = "$expected_using" ] ||
  { echo "velt-tools: Built-Using is \"$built_using\", not \"$expected_using\""; exit 1; }
dev=$work/librcb-dev_${version}_$arch.deb
if dpkg-deb -f "$dev" Depends | grep -q velt-tools; then
  echo "librcb-dev depends on velt-tools"
  exit 1
fi
dpkg-deb -f "$dev" Recommends | grep -q velt-tools || { echo "librcb-dev does not recommend velt-tools"; exit 1; }
# No ${shlibs:Depends} or other substitution left undefined or unused.
if grep -E "(dpkg-gencontrol|dpkg-shlibdeps|dh_[a-z0-9]*): warning" "$work/build.log"; then
  echo "the package build warns"
  exit 1
fi

# autopkgtest, where installed, runs debian/tests on the built packages in
# the testbed VELT_AUTOPKGTEST names (default null: this machine, into which
# it installs them; VELT_AUTOPKGTEST=none skips it).
if command -v autopkgtest >/dev/null && [ "${VELT_AUTOPKGTEST:-null}" != none ]; then
  # shellcheck disable=SC2086  # the testbed's words, split on purpose
  autopkgtest -B "$work"/*.deb "$tree" -- ${VELT_AUTOPKGTEST:-null} ||
    { echo "autopkgtest failed"; exit 1; }
  echo "autopkgtest: debian/tests pass"
else
  echo "autopkgtest is not installed (or VELT_AUTOPKGTEST=none): debian/tests ran on the unpacked packages only"
fi

lintian --pedantic --display-info --fail-on error,warning "$changes" >lintian.out 2>&1 || status=$?
cat lintian.out
[ "${status:-0}" = 0 ] || { echo "lintian: errors or warnings"; exit 1; }
echo "lintian --pedantic: no error, no warning"

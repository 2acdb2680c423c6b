#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses the installed librcb as
# another project would, with the prefix's bin on the PATH as the README's
# ~/.local set-up has it: a CMake project with find_package(rcb) in C and in
# C++ (rcb.hpp, as C++17 and C++20), the Python module, the same
# program built with plain cc and pkg-config (run through LD_LIBRARY_PATH and
# through an rpath), a project that compiles its RCL file with velt_add_rcb,
# edits it and rebuilds only the RCB file, and a project that enables no
# language and finds velt_add_rcb in the tools' package velt. Each program's
# answers are checked against an RCB file that the installed veltc made from
# examples/app.rcl.
#   tests/packaging/scripts/rcb_install_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
tests=$(cd "$(dirname "$0")/../.." && pwd)
root=$(dirname "$tests")
projects=$tests/packaging/projects
expected=$tests/support/rcb_expected.txt
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
# The README's ~/.local, with $work/home as HOME.
prefix=$work/home/.local

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
same() { # same EXPECTED_FILE ACTUAL_FILE WHAT
  diff -u "$1" "$2" >&2 || fail "$3 printed other answers"
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for part in include/rcb.h include/rcb.hpp bin/veltc share/man/man3/rcb.3 share/man/man5/rcb.5 \
  share/rcb/vectors/valid/app.rcb share/rcb/vectors/damaged/magic_824.refusal \
  share/cmake/velt/veltConfig.cmake \
  share/cmake/velt/veltConfigVersion.cmake share/cmake/velt/VeltAddRcb.cmake; do
  [ -e "$prefix/$part" ] || fail "$part is not installed"
done
pc=$(find "$prefix" -name rcb.pc)
libdir=$(dirname "$(dirname "$pc")")
for part in librcb.so.1 librcb.so librcb.a cmake/rcb/rcbConfig.cmake \
  cmake/rcb/rcbConfigVersion.cmake cmake/rcb/rcbTargets.cmake; do
  [ -e "$libdir/$part" ] || fail "$part is not installed in $libdir"
done

# The RCB file, made by the installed veltc.
mkdir "$work/data"
cp "$root/examples/app.rcl" "$work/data/app.rcl"
(cd "$work/data" && "$prefix/bin/veltc" app >/dev/null) || fail "veltc app"
rcb=$work/data/app.rcb
names=(deposit Parser parser verbose)

# CMake finds a prefix whose bin is on the PATH.
export PATH=$prefix/bin:$PATH

# CMake: find_package(rcb) and both imported targets.
cmake -S "$projects/rcb_consumer" -B "$work/cmake" \
  -DEXAMPLE="$root/examples/rcb_example.c" >"$work/cmake.log" || fail "configuring the CMake consumer"
cmake --build "$work/cmake" >>"$work/cmake.log" || fail "building the CMake consumer"
for program in with_shared with_static; do
  "$work/cmake/$program" "$rcb" "${names[@]}" >"$work/$program.txt"
  same "$expected" "$work/$program.txt" "$program"
done
readelf -d "$work/cmake/with_shared" | grep -q 'NEEDED.*librcb\.so\.1' ||
  fail "with_shared does not load librcb.so.1"

# C++: rcb.hpp with find_package(rcb), as C++17 and as C++20.
cmake -S "$projects/rcb_consumer_cpp" -B "$work/cpp" \
  -DEXAMPLE="$root/examples/rcb_example.cpp" >"$work/cpp.log" || fail "configuring the C++ consumer"
cmake --build "$work/cpp" >>"$work/cpp.log" || fail "building the C++ consumer"
for program in example_cxx17 example_cxx20; do
  "$work/cpp/$program" "$rcb" "${names[@]}" >"$work/$program.txt"
  same "$expected" "$work/$program.txt" "$program"
done

# Python, installed as the README says, under each prefix: the module must
# be where that prefix's python3 looks, give its version to
# importlib.metadata, and load the librcb.so.1 installed with it (no
# LD_LIBRARY_PATH) where the prefix is not the system's. ~/.local is the
# prefix above, with HOME its parent; /usr/local and /usr are staged with
# DESTDIR, their folder checked against python3's path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
python_check() { # python_check PYTHONPATH_OR_EMPTY WHAT [ENV...]
  local path=$1 what=$2
  shift 2
  env -u LD_LIBRARY_PATH -u PYTHONPATH -u PYTHONUSERBASE -u PYTHONNOUSERSITE \
    ${path:+PYTHONPATH=$path} PYTHONDONTWRITEBYTECODE=1 "$@" \
    "$python" "$root/examples/rcb_example.py" "$rcb" "${names[@]}" >"$work/python.txt" ||
    fail "the Python example, $what"
  same "$expected" "$work/python.txt" "the Python example, $what"
  env -u PYTHONPATH ${path:+PYTHONPATH=$path} PYTHONDONTWRITEBYTECODE=1 "$@" "$python" -c \
    'import importlib.metadata as m, rcb; print(m.version("rcb"), rcb.__version__, rcb.__file__)' \
    >"$work/python_version.txt" 2>&1 || { cat "$work/python_version.txt" >&2; fail "importlib.metadata, $what"; }
  read -r dist module file <"$work/python_version.txt"
  [ "$dist" = "$version" ] && [ "$module" = "$version" ] ||
    fail "$what: importlib.metadata says $dist, rcb.__version__ $module, not $version"
  echo "$file"
}
if command -v "$python" >/dev/null; then
  version=$(sed -n 's/^Version: //p' "$build/python/METADATA")
  home=$(dirname "$prefix")
  file=$(python_check "" "the home's .local" HOME="$home") || exit 1
  case $file in
    "$prefix"/lib/python3.*/site-packages/rcb/__init__.py) ;;
    *) fail "the home's .local: python3 imported $file" ;;
  esac
  for system in /usr/local /usr; do
    stage=$work/staged${system//\//-}
    DESTDIR=$stage cmake --install "$build" --prefix "$system" --component python >/dev/null
    DESTDIR=$stage cmake --install "$build" --prefix "$system" --component runtime >/dev/null
    module=$(cd "$stage" && echo .$system/lib/python3*/*-packages/rcb)
    module=${module#.}
    "$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$(dirname "$module")" ||
      fail "$system: the module went to $module, where python3 does not look"
    if [ $system = /usr ]; then
      # Under /usr the module loads librcb.so.1 as any program does.
      [ ! -e "$stage$module/_installed.py" ] || fail "/usr: the module names a library path"
      staged_lib=$(dirname "$(find "$stage" -name librcb.so.1)")
      python_check "$stage$(dirname "$module")" "$system" LD_LIBRARY_PATH="$staged_lib" >/dev/null || exit 1
    else
      python_check "$stage$(dirname "$module")" "$system" >/dev/null || exit 1
    fi
  done
else
  echo "python3 is not installed: the Python module is not tried"
fi

# Plain cc with pkg-config. A build configured for /usr writes the system's
# prefix into rcb.pc (so that pkg-config leaves out the system directories);
# installed elsewhere, its prefix is given.
export PKG_CONFIG_PATH=$libdir/pkgconfig
if grep -q '^prefix=/' "$pc"; then
  pkg-config() { command pkg-config --define-variable=prefix="$prefix" "$@"; }
fi
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror "$root/examples/rcb_example.c" -o "$work/pkg_config_example" \
  $(pkg-config --cflags --libs rcb) || fail "cc with pkg-config"
LD_LIBRARY_PATH=$libdir "$work/pkg_config_example" "$rcb" "${names[@]}" >"$work/pkg_config.txt"
same "$expected" "$work/pkg_config.txt" "the pkg-config build"
# shellcheck disable=SC2046
cc -std=c99 "$root/examples/rcb_example.c" -o "$work/rpath_example" $(pkg-config --cflags --libs rcb) \
  -Wl,-rpath,"$libdir" || fail "cc with pkg-config and an rpath"
env -u LD_LIBRARY_PATH "$work/rpath_example" "$rcb" "${names[@]}" >"$work/rpath.txt"
same "$expected" "$work/rpath.txt" "the build with an rpath"

# velt_add_rcb from the installed package: edit the RCL file, rebuild, and
# only the RCB file is made again.
src=$work/add_rcb
mkdir "$src"
cp "$projects/rcb_consumer_rcb/CMakeLists.txt" "$projects/rcb_consumer_rcb/reader.c" "$src/"
printf 'debug : alpha\n' >"$src/app.rcl"
cmake -S "$src" -B "$src/build" >"$work/add_rcb.log" ||
  fail "configuring the velt_add_rcb consumer"
cmake --build "$src/build" >>"$work/add_rcb.log" || fail "building the velt_add_rcb consumer"
[ "$("$src/build/reader" "$src/build/app.rcb" alpha)" = 1 ] || fail "alpha is not in the first RCB file"
first=$(od -An -tx1 "$src/build/app.rcb")
# The program, its object and the build's own files, with their modification
# times (to the nanosecond).
stamps() {
  find "$src/build" -type f ! -name app.rcb \( ! -path '*/CMakeFiles/*' -o -name '*.o' \) \
    -printf '%p %T@\n' | sort
}
before=$(stamps)
printf 'debug : beta\n' >"$src/app.rcl"
cmake --build "$src/build" >"$work/rebuild.log" || fail "rebuilding the velt_add_rcb consumer"
[ "$(od -An -tx1 "$src/build/app.rcb")" != "$first" ] || fail "the RCB file did not change"
[ "$("$src/build/reader" "$src/build/app.rcb" beta)" = 1 ] || fail "beta is not in the new RCB file"
[ "$("$src/build/reader" "$src/build/app.rcb" alpha)" = 0 ] || fail "alpha is still in the new RCB file"
after=$(stamps)
[ "$before" = "$after" ] || fail "the rebuild changed more than the RCB file: $(diff <(echo "$before") <(echo "$after"))"
if grep -E 'Building|Linking' "$work/rebuild.log" >&2; then fail "the rebuild compiled or linked a program"; fi

# A project with no language: velt_add_rcb from the package velt, veltc from
# beside it.
none=$work/none
mkdir "$none"
cp "$projects/rcb_consumer_none/CMakeLists.txt" "$none/"
printf 'debug : gamma\n' >"$none/app.rcl"
cmake -S "$none" -B "$none/build" >"$work/none.log" || fail "configuring the project with no language"
cmake --build "$none/build" --verbose >>"$work/none.log" || fail "building the project with no language"
grep -q "$prefix/bin/veltc --batch" "$work/none.log" || fail "the project with no language ran another veltc"
[ "$("$src/build/reader" "$none/build/app.rcb" gamma)" = 1 ] || fail "gamma is not in the RCB file of the project with no language"
echo "installed, found by CMake and pkg-config, and velt_add_rcb rebuilt only the RCB file"
rm -rf "$work"

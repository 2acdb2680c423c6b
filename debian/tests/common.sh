# Sourced by each test, run from the top of the source tree. The packages
# are installed (autopkgtest), or unpacked under VELT_TEST_ROOT, whose bin
# and library directory the caller puts on PATH and LD_LIBRARY_PATH
# (tools/package_check.sh). Each test works in a fresh directory and checks
# its program's answers on the test vector app.rcb against the expected ones.
set -eu
src=$PWD
root=${VELT_TEST_ROOT:-}
work=${AUTOPKGTEST_TMP:-$(mktemp -d)}
rcb=$root/usr/share/rcb/vectors/valid/app.rcb
expected=$src/tests/support/rcb_expected.txt
set -- deposit Parser parser verbose
cd "$work"

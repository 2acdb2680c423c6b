#!/usr/bin/env bash
# Runs the editor tests (CTest label editors) with nothing skipped: installs
# the grammar test tool, the VS Code extension's client library and its
# packager at the versions editors/package-lock.json pins (npm ci, into
# editors/node_modules), then runs the tests with every editor required, so
# that a missing vim, ALE, Neovim, Emacs, eglot, node or npm fails instead of
# skipping. Uses the default build in build/, configuring it if need be.
#   tools/editor_tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# npm ci again when package-lock.json is newer than what it installed.
[ -x editors/node_modules/.bin/vscode-tmgrammar-test ] &&
  [ -f editors/node_modules/@vscode/vsce/vsce ] &&
  [ -x editors/node_modules/.bin/esbuild ] &&
  [ editors/node_modules/.package-lock.json -nt editors/package-lock.json ] ||
  (cd editors && npm ci --no-audit --no-fund --loglevel=error)
[ -f build/CTestTestfile.cmake ] || cmake --preset default >/dev/null
cmake --build build --target veltc rclfmt rcl-language-server
VELT_EDITOR_TESTS_REQUIRED=1 ctest --test-dir build -L editors --output-on-failure

#!/usr/bin/env bash
# Builds the VS Code extension package: stages the extension (its manifest,
# language configuration, the TextMate grammar, and the client bundled with
# esbuild into one extension.js with the client library, from
# editors/node_modules as editors/package-lock.json pins them) in STAGE, then
# packs it with vsce.
#   editors/vscode/build_vsix.sh STAGE OUT.vsix
# Needs npm ci in editors/ first (tools/editor_tests.sh runs it).
set -euo pipefail
editors=$(cd "$(dirname "$0")/.." && pwd)
stage=$1
out=$2
vsce=$editors/node_modules/@vscode/vsce/vsce
[[ -f $vsce ]] || {
  echo "$vsce is missing: run npm ci in $editors" >&2
  exit 1
}

esbuild=$editors/node_modules/.bin/esbuild
[[ -x $esbuild ]] || {
  echo "$esbuild is missing: run npm ci in $editors" >&2
  exit 1
}

rm -rf "$stage"
mkdir -p "$stage/syntaxes"
cp "$editors/vscode/package.json" "$editors/vscode/language-configuration.json" \
  "$editors/vscode/README.md" "$stage/"
cp "$editors/../LICENSE" "$stage/LICENSE.txt"
cp "$editors/textmate/rcl.tmLanguage.json" "$stage/syntaxes/"
# One file for the client and everything it requires, but the vscode module
# VS Code itself provides; Node 16 is the oldest VS Code 1.67 runs.
"$esbuild" "$editors/vscode/extension.js" --bundle --platform=node --format=cjs \
  --target=node16 --external:vscode --minify --log-level=warning --outfile="$stage/extension.js"
cd "$stage"
node "$vsce" package --no-yarn --no-dependencies -o "$out"

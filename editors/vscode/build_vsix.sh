#!/usr/bin/env bash
# Builds the VS Code extension package: stages the extension (its manifest,
# client, language configuration, the TextMate grammar and the client
# library's files with what they depend on, from editors/node_modules as
# editors/package-lock.json pins them) in STAGE, then packs it with vsce.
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

rm -rf "$stage"
mkdir -p "$stage/syntaxes"
cp "$editors/vscode/package.json" "$editors/vscode/extension.js" \
  "$editors/vscode/language-configuration.json" "$editors/vscode/README.md" "$stage/"
cp "$editors/../LICENSE" "$stage/LICENSE"
cp "$editors/textmate/rcl.tmLanguage.json" "$stage/syntaxes/"
# The run-time packages, each at the same place under node_modules, so that
# node resolves them in the stage as it does in editors/.
(cd "$editors" && npm ls --omit=dev --parseable --all) | while IFS= read -r dir; do
  [[ $dir == "$editors" ]] && continue
  relative=${dir#"$editors"/}
  mkdir -p "$stage/$(dirname "$relative")"
  cp -R "$dir" "$stage/$relative"
done
cd "$stage"
node "$vsce" package --no-yarn --allow-missing-repository -o "$out"

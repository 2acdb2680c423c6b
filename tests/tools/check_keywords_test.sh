#!/usr/bin/env bash
# tools/check_keywords.py passes on the tree, and fails, naming the file and
# the keyword, on a copy of it where one copy of the keywords loses one, and
# where the header's tables gain a statement that no copy knows.
# Usage: check_keywords_test.sh TOP
set -euo pipefail
top=$1
check=$top/tools/check_keywords.py
python3 "$check" "$top" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/tools/tree_faults.sh
. "$(dirname "$0")/tree_faults.sh"
copies=(lsp/keyword_help.cpp editors/vim/syntax/rcl.vim editors/emacs/rcl-mode.el
  editors/textmate/rcl.tmLanguage.json man/rcbdump.schema.json)
mapfile -t dicts < <(cd "$top" && printf '%s\n' fuzz/*.dict)
files=(lib/rcb_format.h "${copies[@]}" "${dicts[@]}")

# One keyword dropped from each copy, as an edit would drop it.
copy "${files[@]}"
sed -i '/^    {"max_handles", rcl::TOK_MAX_HANDLES,$/,/^     "number. Not given: -1."},$/d' \
  "$work/tree/lsp/keyword_help.cpp"
expect_fault "the help lacks a number" 'lsp/keyword_help.cpp: the help: no "max_handles"'

copy "${files[@]}"
sed -i 's/\\|loop_variant//' "$work/tree/editors/vim/syntax/rcl.vim"
expect_fault "vim lacks a list" 'editors/vim/syntax/rcl.vim: rclKeyword: no "loop_variant"'

copy "${files[@]}"
sed -i 's/ "none" / /' "$work/tree/editors/emacs/rcl-mode.el"
expect_fault "Emacs lacks a value" 'editors/emacs/rcl-mode.el: rcl-value-keywords: no "none"'

copy "${files[@]}"
sed -i 's/|sys_val_chk)/)/' "$work/tree/editors/textmate/rcl.tmLanguage.json"
expect_fault "TextMate lacks a switch" \
  'editors/textmate/rcl.tmLanguage.json: the keyword rule: no "sys_val_chk"'

copy "${files[@]}"
sed -i '/^"debug_key"$/d' "$work/tree/fuzz/rcl_fuzzer.dict"
expect_fault "the dictionary lacks a list" 'fuzz/rcl_fuzzer.dict: the dictionary: no "debug_key"'

copy "${files[@]}"
sed -i 's/"required": \["threshold", "max_handles", "cache_size"\]/"required": ["threshold", "cache_size"]/' \
  "$work/tree/man/rcbdump.schema.json"
expect_fault "the schema lacks a number" 'man/rcbdump.schema.json: numbers required: no "max_handles"'

# A keyword described as what it is not.
copy "${files[@]}"
sed -i 's/^     "Numeric statement: the size of/     "Switch statement: the size of/' \
  "$work/tree/lsp/keyword_help.cpp"
expect_fault "the help calls a number a switch" \
  'lsp/keyword_help.cpp: "cache_size" is described as "Switch statement"'

# A new number statement in the header: every copy must learn it.
copy "${files[@]}"
sed -i 's/{"threshold", "max_handles", "cache_size"}/{"threshold", "max_handles", "cache_size", "stack_depth"}/' \
  "$work/tree/lib/rcb_format.h"
for file in "${copies[@]}" fuzz/rcl_fuzzer.dict; do
  expect_fault "a new number statement: $file" "$file: "
done
expect_fault "a new number statement: the help" 'lsp/keyword_help.cpp: the help: no "stack_depth"'
echo "check_keywords: passes on the tree, fails on each copy that lacks a keyword"

#!/usr/bin/env bash
# tools/check_layers.py passes on the tree, and fails, naming the line, on a
# copy of it where the core includes a header of veltc's program layer, and
# where the table loses a module's right to what it uses.
# Usage: check_layers_test.sh TOP
set -euo pipefail
top=$1
check=$top/tools/check_layers.py
python3 "$check" "$top" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/tools/tree_faults.sh
. "$(dirname "$0")/tree_faults.sh"
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  cd "$top" && git ls-files -z -- ARCHITECTURE.md lib common rcl veltc errtrap rcbdump rclfmt lsp)

copy "${files[@]}"
printf '#include "veltc/report.h"\n' >>"$work/tree/rcl/compile.cpp"
expect_fault "a core file includes a CLI header" \
  'rcl/compile.cpp:'"$(wc -l <"$work/tree/rcl/compile.cpp")"': #include "veltc/report.h": rcl_core may not use veltc_cli'

copy "${files[@]}"
sed -i 's/^\(| `rcl_format` .*| \)`rcl_core` (the token walk[^|]*|$/\1POSIX |/' "$work/tree/ARCHITECTURE.md"
expect_fault "the formatter's row loses the core" 'rclfmt/format.'

copy "${files[@]}"
printf '#include "veltc/run.h"\n' >>"$work/tree/lib/rcb_file.c"
expect_fault "librcb includes the compiler" 'rcb, rcb_static may not use veltc_cli'
echo "check_layers: passes on the tree, fails on each fault"

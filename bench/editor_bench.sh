#!/usr/bin/env bash
# What each installed editor shows on a 1 MB RCL file whose names repeat half
# the time (gen_rcl.py 54000 --kind mix --repeats 0.5: 25,428 duplicate-name
# warnings), with the given rcl-language-server and, with --before, an
# earlier one: Neovim, vim with ALE, and Emacs with eglot, each started
# headless with only the README's set-up (as editors/tests/run.sh starts
# them), in a fresh HOME and directory for every start.
#   bench/editor_bench.sh SERVER [--before OLD_SERVER] [--rounds N]
#                         [--slow-rounds N] [--wait SECONDS]
#   --rounds N       starts of each editor with each server (default 5)
#   --slow-rounds N  the starts left to a server once one of its starts on
#                    an editor took over 30 s (default 3)
#   --wait SECONDS   the bound of every wait (default 120): a wait gives up
#                    once that time has passed without what it waits for (an
#                    editor busy reading a message then finishes it first)
# Every start times two figures, each a bounded poll (every millisecond):
#   open  from opening the file to the first diagnostics held by the editor:
#         vim.diagnostic.get (Neovim), ale#engine#GetLoclist (ALE),
#         flymake-diagnostics (Emacs);
#   key   from a key typed as a user types it (a blank at the start of line
#         1, then the blank taken back: nvim_feedkeys, :normal!,
#         execute-kbd-macro) to the editor showing the diagnostics of the
#         changed text: the editor sends the change, then a request the
#         server knows no method for (rcl/benchPing), and the key is shown
#         once the editor has handled the answer. The server answers in
#         order, after whatever it published for the change (when the
#         diagnostics did not change it publishes nothing), and each editor
#         handles the server's messages in the order they came, so the
#         publication, when there is one, is in the editor's diagnostics by
#         then. Headless vim gets no TextChanged, and a batch Emacs is never
#         idle: what those would do after a key is called at once (:ALELint;
#         eglot's change sent and flymake-start), without their delays
#         (g:ale_lint_delay 200 ms, eglot's and flymake's 0.5 s idle). Neovim
#         sends its change itself.
# The drivers are editor_bench.lua, editor_bench.vim and editor_bench.el
# beside this script. The servers alternate from round to round. Printed, per
# editor and server: the starts made, the median open time, the median key
# time over every key of those starts [lowest highest], and the diagnostics
# the editor held after the last key; a wait that ran out reads "timeout".
# Not run by ctest or CI: run it under taskset on idle cores.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editors=$(cd "$here/../editors" && pwd)
usage="usage: $0 SERVER [--before OLD_SERVER] [--rounds N] [--slow-rounds N] [--wait SECONDS]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
after=$(realpath "$1")
shift
before=
rounds=5
slow_rounds=3
wait=120
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$(realpath "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --slow-rounds) slow_rounds=$2; shift 2 ;;
    --wait) wait=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
servers=(after)
programs=("$after")
if [ -n "$before" ]; then
  servers+=(before)
  programs+=("$before")
fi
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "$program is not a program" >&2; exit 1; }
done
# Keys per start: the blank typed, then taken back.
keys=2
slow_seconds=30

# The editors installed, each with its version, as run.sh finds them.
available=()
command -v nvim >/dev/null && available+=(nvim)
command -v vim >/dev/null && [ -d /usr/share/vim/vimfiles/pack/dist-bundle/opt/ale ] &&
  available+=(ale)
command -v emacs >/dev/null && compgen -G '/usr/share/emacs/site-lisp/elpa-src/eglot-*' >/dev/null &&
  available+=(emacs)
describe() {
  case $1 in
    nvim) nvim --version | head -n 1 ;;
    ale) printf '%s, ALE %s\n' "$(vim --version | head -n 1 | cut -d' ' -f1-5)" \
      "$(sed -n "s/^let s:current_ale_version = \[\(.*\)\]/\1/p" \
        /usr/share/vim/vimfiles/pack/dist-bundle/opt/ale/autoload/ale.vim | tr -d ' ' | tr , .)" ;;
    emacs) printf '%s, %s\n' "$(emacs --version | head -n 1)" \
      "$(basename "$(compgen -G '/usr/share/emacs/site-lisp/elpa-src/eglot-*' | head -n 1)")" ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/gen_rcl.py" 54000 "$work/names.rcl" --kind mix --repeats 0.5

# Starts EDITOR with the server at SERVER_PATH once, in a fresh HOME and
# directory, appending the driver's lines to OUT (a "timeout" line when the
# editor itself did not end in time).
start_editor() {
  local editor=$1 server_path=$2 out=$3 dir
  dir=$(mktemp -d "$work/start.XXXXXX")
  mkdir "$dir/home" "$dir/run" "$dir/bin"
  cp "$work/names.rcl" "$dir/run/"
  ln -s "$server_path" "$dir/bin/rcl-language-server"
  local command=()
  case $editor in
    nvim)
      command=(nvim --headless -u NONE -i NONE -n
        --cmd "set runtimepath^=$editors/vim,$editors/nvim" -S "$here/editor_bench.lua") ;;
    ale)
      command=(vim -Es -N -u NONE -i NONE -n -S "$here/editor_bench.vim") ;;
    emacs)
      command=(emacs --batch -Q -L "$editors/emacs" -l "$editors/tests/rcl-lsp-test.el"
        -l "$here/editor_bench.el") ;;
  esac
  local status=0
  (cd "$dir/run" &&
    HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share \
      XDG_STATE_HOME=$dir/home/.local/state XDG_CACHE_HOME=$dir/home/.cache \
      PATH=$dir/bin:$PATH RCL_EDITORS=$editors BENCH_FILE=names.rcl BENCH_OUT=$out \
      BENCH_KEYS=$keys BENCH_WAIT=$wait \
      timeout $(((keys + 1) * wait + 60)) "${command[@]}" </dev/null >"$dir/log" 2>&1) ||
    status=$?
  [ $status = 124 ] && echo "timeout the editor" >>"$out"
  [ $status != 0 ] && [ $status != 124 ] && echo "fault the editor ended with status $status" >>"$out"
  rm -rf "$dir"
  return 0
}

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "load before: $(uptime)"
echo "file: $(wc -c <"$work/names.rcl") bytes; $rounds rounds of one open and $keys keys"
echo "after:  $after"
[ -n "$before" ] && echo "before: $before"
for editor in "${available[@]}"; do
  declare -A limit=() done_rounds=()
  for server in "${servers[@]}"; do
    limit[$server]=$rounds
    done_rounds[$server]=0
    : >"$work/$editor.$server"
  done
  for ((round = 0; round < rounds; round++)); do
    order=("${servers[@]}")
    if ((round % 2 == 1)) && [ ${#servers[@]} = 2 ]; then
      order=(before after)
    fi
    for server in "${order[@]}"; do
      ((done_rounds[$server] < limit[$server])) || continue
      server_path=$after
      [ "$server" = before ] && server_path=$before
      began=$SECONDS
      start_editor "$editor" "$server_path" "$work/$editor.$server"
      done_rounds[$server]=$((done_rounds[$server] + 1))
      if ((SECONDS - began > slow_seconds && limit[$server] > slow_rounds)); then
        limit[$server]=$slow_rounds
      fi
      # A start that timed out or failed is not repeated.
      if grep -q '^\(timeout\|fault\)' "$work/$editor.$server"; then
        limit[$server]=${done_rounds[$server]}
      fi
    done
  done
  echo
  describe "$editor"
  printf '%-7s %6s %9s  %-32s %11s\n' server starts "open ms" "key ms [lowest highest] (keys)" diagnostics
  for server in "${servers[@]}"; do
    results=$work/$editor.$server
    open=$(awk '$1 == "open" { print $2 }' "$results" | median)
    key=$(awk '$1 == "key" { print $2 }' "$results" | median)
    spread=$(awk '$1 == "key" { n++; if (n == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 }
      END { if (n) printf "[%s %s] (%d)", lo, hi, n }' "$results")
    held=$(awk '$1 == "key" || $1 == "open" { n = $3 } END { print n + 0 }' "$results")
    printf '%-7s %6s %9s  %-32s %11s\n' "$server" "${done_rounds[$server]}" "$open" "$key $spread" "$held"
    grep '^\(timeout\|fault\)' "$results" | sort | uniq -c | sed 's/^/        /' || true
  done
  unset limit done_rounds
done
echo
echo "load after: $(uptime)"

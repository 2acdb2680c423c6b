#!/usr/bin/env bash
# Checks the bash completion of veltc, rcbdump, errtrap and rclfmt: each is
# registered and completes, for a command line, exactly the expected words; on
# its own, and again with bash-completion loaded where it is installed. The
# file helper that each file carries is the same in all.
#   editors/tests/completion_test.sh editors/bash
# Exits 0 when every row holds, else prints the faulty rows and exits 1.
set -u
bash_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/files"
cd "$work/files" || exit 1
mkdir sub
touch a.rcl b.rcl c.rcb notes.txt 'with space.rcl'
touch sub/$'new\nline.rcl'
printf '#!/bin/sh\n' >"$work/bin/velt_probe_cmd"
chmod +x "$work/bin/velt_probe_cmd"
PATH=$work/bin:$PATH
export LC_ALL=C

faults=0
helper=''
for tool in veltc rcbdump errtrap rclfmt; do
  # shellcheck source=/dev/null
  source "$bash_dir/$tool"
  registered=$(complete -p "$tool")
  if [[ $registered != "complete -F _$tool $tool" ]]; then
    echo "$tool: registered as: $registered"
    faults=1
  fi
  [[ -z $helper ]] && helper=$(declare -f _velt_filedir)
  if [[ $(declare -f _velt_filedir) != "$helper" ]]; then
    echo "$tool: its _velt_filedir differs from veltc's"
    faults=1
  fi
done

# check WANT WORD... : completes the last WORD of the command line WORD...;
# WANT is the replies, sorted, joined by "|".
check() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "_$1" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  # Sorted apart by NUL bytes: a reply may hold a newline.
  got=$(printf '%s\0' "${COMPREPLY[@]}" | sort -zu | tr '\0' '|')
  got=${got%|}
  if [[ $got != "$want" ]]; then
    echo "$*: got \"$got\", want \"$want\""
    faults=1
  fi
}

rows() {
  check 'a.rcl|b.rcl|sub|with space.rcl' veltc ''
  check 'b.rcl' veltc --batch b
  check 'with space.rcl' veltc w
  check '--batch|--check|--diagnostics=gnu|--explain=|--help|--no-sync|--quiet|--rcb=|--rcl=|--version' veltc -
  check '--explain=' veltc --e
  check '' veltc --explain=a
  check '' veltc --explain = ''
  check '' veltc --explain ''
  check 'a.rcl|b.rcl|sub|with space.rcl' veltc --explain deposit ''
  check '--rcb=|--rcl=' veltc --r
  check 'a.rcl|b.rcl|sub|with space.rcl' veltc --quiet --rcl = ''
  check 'a.rcl' veltc --rcl = a
  check 'a.rcl|b.rcl|sub|with space.rcl' veltc --rcl =
  check 'c.rcb|sub' veltc --rcb = ''
  check 'a.rcl|b.rcl|sub|with space.rcl' veltc --batch --rcl ''
  check 'c.rcb|sub' veltc --rcb ''
  check '--rcl=a.rcl' veltc --rcl=a
  check '--rcb=c.rcb|--rcb=sub' veltc --rcb=
  check 'c.rcb|sub' rcbdump ''
  check '-|--explain=|--help|--json|--one-per-line|--version' rcbdump -
  check '--explain=|--help|--json|--one-per-line|--version' rcbdump --
  check '--explain=' rcbdump --e
  check '' rcbdump --explain=
  check '' rcbdump --explain ''
  check '' rcbdump --explain = ''
  check 'c.rcb|sub' rcbdump --explain deposit ''
  check '-|--help|--version' rcbdump --explain=a -
  check '--one-per-line' rcbdump --o
  check '-|--help|--version' rcbdump --json -
  check '--help|--version' rcbdump --one-per-line --
  check 'c.rcb|sub' rcbdump --json ''
  check '--help|--version' errtrap --
  check 'a.rcl|b.rcl|c.rcb|notes.txt|sub|with space.rcl' errtrap ''
  check '-|a|a+|r|r+|w|w+' errtrap e.txt ''
  check 'a|a+' errtrap e.txt w o.txt a
  check 'notes.txt' errtrap e.txt w n
  check 'velt_probe_cmd' errtrap e.txt w o.txt - velt_probe
  check 'c.rcb' errtrap e.txt - o.txt - velt_probe_cmd c
  check 'a.rcl|b.rcl|sub|with space.rcl' rclfmt ''
  check 'b.rcl' rclfmt a.rcl b
  check 'a.rcl' rclfmt --write a
  check '-|--check|--help|--version|--write' rclfmt -
  check '--check|--help|--version|--write' rclfmt --
  check '-|--write' rclfmt --check -
  check '--check' rclfmt --write a.rcl --c
  check '-' rclfmt --check --write -
  # A name with a newline is one reply.
  check $'sub/new\nline.rcl' veltc sub/
  check $'--rcl=sub/new\nline.rcl' veltc --rcl=sub/
  check $'sub/new\nline.rcl' errtrap sub/
  check $'sub/new\nline.rcl' rclfmt sub/
}
rows
bash_completion=/usr/share/bash-completion/bash_completion
if [[ -f $bash_completion ]]; then
  # shellcheck source=/dev/null
  source "$bash_completion"
  rows
else
  echo "bash-completion is not installed (Debian package bash-completion): checked without it only"
fi
exit $faults

#!/usr/bin/env bash
# Runs one kind of editor test. Skips with status 77 and a line saying why
# when the editor or tool it needs is missing; with VELT_EDITOR_TESTS_REQUIRED=1
# a missing one fails instead.
#   editors/tests/run.sh vim-syntax | vim-make VELTC | vim-format RCLFMT |
#                        vim-ale SERVER |
#                        nvim-lsp SERVER | nvim-rename SERVER | emacs |
#                        emacs-lsp SERVER VELTC |
#                        textmate | vscode SERVER | completion
# vim-make runs :make with the given veltc, vim-format gq with the given
# rclfmt; vim-ale, nvim-lsp, nvim-rename
# and emacs-lsp start the given rcl-language-server.
set -euo pipefail
editors=$(cd "$(dirname "$0")/.." && pwd)
export RCL_EDITORS=$editors

skip() {
  echo "skipped: $*"
  if [[ ${VELT_EDITOR_TESTS_REQUIRED:-0} == 1 ]]; then
    echo "failed: VELT_EDITOR_TESTS_REQUIRED=1 and $*"
    exit 1
  fi
  exit 77
}
need() {
  command -v "$1" >/dev/null || skip "$1 is not installed (Debian package $2)"
}
# A fresh directory $work/run holding a.rcl and b.rcl (a misspelt keyword on
# line 2), and $work/bin holding links to the given programs, for PATH.
lsp_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/bin" "$work/run"
  cp "$editors/tests/lsp_sample.rcl" "$work/run/a.rcl"
  cp "$editors/tests/lsp_sample.rcl" "$work/run/b.rcl"
  for program in "$@"; do
    ln -s "$program" "$work/bin/$(basename "$program")"
  done
  cd "$work/run"
}
vim_run() {
  vim -Es -N -u NONE -i NONE -n -S "$1" </dev/null
}

case $1 in
  vim-syntax)
    need vim vim
    vim_run "$editors/tests/vim_syntax.vim"
    ;;
  vim-make)
    need vim vim
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/bin" "$work/run"
    cp "$editors/tests/bad.rcl" "$work/run/"
    cd "$work/run"
    ln -s "$2" "$work/bin/veltc"
    PATH=$work/bin:$PATH vim_run "$editors/tests/vim_make.vim"
    ;;
  vim-format)
    need vim vim
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/bin" "$work/run"
    cd "$work/run"
    ln -s "$2" "$work/bin/rclfmt"
    PATH=$work/bin:$PATH vim_run "$editors/tests/vim_format.vim"
    ;;
  vim-ale)
    need vim vim
    [[ -d /usr/share/vim/vimfiles/pack/dist-bundle/opt/ale ]] ||
      skip "ALE is not installed (Debian package vim-ale)"
    lsp_workdir "$2"
    PATH=$work/bin:$PATH vim_run "$editors/tests/vim_ale.vim"
    ;;
  nvim-lsp)
    need nvim neovim
    lsp_workdir "$2"
    PATH=$work/bin:$PATH nvim --headless -u NONE -i NONE -n \
      --cmd "set runtimepath^=$editors/vim,$editors/nvim" \
      -S "$editors/tests/nvim_lsp.lua" </dev/null
    ;;
  nvim-rename)
    need nvim neovim
    lsp_workdir "$2"
    rm a.rcl b.rcl
    printf 'debug : ab\n' >café.rcl
    printf 'debug : ab\n' >other.rcl
    PATH=$work/bin:$PATH nvim --headless -u NONE -i NONE -n \
      --cmd "set runtimepath^=$editors/vim,$editors/nvim" \
      -S "$editors/tests/nvim_rename.lua" </dev/null
    ;;
  emacs)
    need emacs emacs-nox
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # Compiled apart from the sources, so that no .elc lands beside them.
    cp "$editors/emacs/rcl-mode.el" "$work/"
    emacs --batch -Q --eval '(setq byte-compile-error-on-warn t)' \
      -f batch-byte-compile "$work/rcl-mode.el"
    emacs --batch -Q -L "$work" -l "$editors/tests/rcl-mode-test.el" \
      -f ert-run-tests-batch-and-exit
    ;;
  emacs-lsp)
    need emacs emacs-nox
    [[ -d /usr/share/emacs/site-lisp/elpa-src/eglot-1.9 ]] || compgen -G '/usr/share/emacs/site-lisp/elpa-src/eglot-*' >/dev/null ||
      skip "eglot is not installed (Debian package elpa-eglot)"
    lsp_workdir "$2" "$3"
    PATH=$work/bin:$PATH emacs --batch -Q -L "$editors/emacs" \
      -l "$editors/tests/rcl-lsp-test.el" -f ert-run-tests-batch-and-exit
    ;;
  textmate)
    need node nodejs
    need npx npm
    [[ -x $editors/node_modules/.bin/vscode-tmgrammar-test ]] ||
      skip "vscode-tmgrammar-test is not installed (npm ci in editors/, as tools/editor_tests.sh does)"
    cd "$editors"
    npx --no-install vscode-tmgrammar-test --grammar textmate/rcl.tmLanguage.json tests/sample.rcl
    ;;
  vscode)
    need node nodejs
    need npm npm
    need python3 python3
    [[ -f $editors/node_modules/@vscode/vsce/vsce ]] ||
      skip "vsce is not installed (npm ci in editors/, as tools/editor_tests.sh does)"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$editors/vscode/build_vsix.sh" "$work/stage" "$work/rcl.vsix" >"$work/vsce.log" 2>&1 ||
      { cat "$work/vsce.log"; exit 1; }
    # The package's files: the client is one bundled file.
    python3 -c 'import sys, zipfile
for name in sorted(zipfile.ZipFile(sys.argv[1]).namelist()):
    print(name)' "$work/rcl.vsix" >"$work/files"
    diff -u "$editors/tests/vscode_files.txt" "$work/files"
    VSCODE_STAGE=$work/stage RCL_LANGUAGE_SERVER=$2 node --test "$editors/tests/vscode_test.js"
    ;;
  completion)
    "$editors/tests/completion_test.sh" "$editors/bash"
    ;;
  *)
    echo "usage: $0 vim-syntax | vim-make VELTC | vim-format RCLFMT | vim-ale SERVER | ..." >&2
    exit 2
    ;;
esac

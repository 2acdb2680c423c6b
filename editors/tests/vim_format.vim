" Checks the RCL ftplugin's formatting: gq runs the lines through rclfmt,
" one statement with gqq and the whole file with gggqG.
"   RCL_EDITORS=editors vim -Es -N -u NONE -i NONE -S editors/tests/vim_format.vim
" Run in an empty directory, with rclfmt on PATH. Exits 0 when the text is as
" expected, else prints the faults and exits 1.

let s:faults = []
execute 'set runtimepath^=' . fnameescape($RCL_EDITORS . '/vim')
filetype plugin on

call writefile(['THRESHOLD:5', '  debug :   a   b', 'precondition:all'], 'messy.rcl')
edit messy.rcl
if &l:formatprg isnot# 'rclfmt'
  call add(s:faults, 'formatprg is ' . &l:formatprg)
endif
normal 2Ggqq
let s:want = ['THRESHOLD:5', 'debug          : a b', 'precondition:all']
if getline(1, '$') != s:want
  call add(s:faults, 'after gqq on line 2: ' . string(getline(1, '$')))
endif
normal gggqG
let s:want = ['threshold      : 5', 'debug          : a b', 'precondition   : all']
if getline(1, '$') != s:want
  call add(s:faults, 'after gggqG: ' . string(getline(1, '$')))
endif

if empty(s:faults)
  qall!
endif
call writefile(s:faults, '/dev/stderr')
cquit!

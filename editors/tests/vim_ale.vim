" Checks vim with ALE and the language server: the ALE linter entry starts
" rcl-language-server (found on PATH) on an RCL file, the diagnostic of the
" misspelt keyword on line 2 arrives with its code, the quick fix ALE's code
" action menu offers corrects it, and the diagnostic clears; :ALEComplete
" offers the keyword being typed.
"   RCL_EDITORS=editors vim -Es -N -u NONE -i NONE -S editors/tests/vim_ale.vim
" Run in a directory that holds a.rcl. Exits 0 when all is as expected, else
" prints the faults and exits 1.

let s:faults = []
execute 'set runtimepath^=' . fnameescape($RCL_EDITORS . '/vim')
let g:ale_linters = {'rcl': ['rcl_language_server']}
let g:ale_lint_delay = 0
packadd ale
filetype plugin on

" A bounded poll: a server that never answers fails the test.
function s:wait_for(what, condition) abort
  let l:waited = 0
  while !eval(a:condition)
    if l:waited >= 20000
      call add(s:faults, 'timed out waiting for ' . a:what)
      return 0
    endif
    sleep 50m
    let l:waited += 50
  endwhile
  return 1
endfunction

edit a.rcl
if &filetype isnot# 'rcl'
  call add(s:faults, 'file type ' . &filetype . ', want rcl')
endif
ALELint
if s:wait_for('the diagnostic of line 2', '!empty(ale#engine#GetLoclist(bufnr("")))')
  let s:d = ale#engine#GetLoclist(bufnr(''))[0]
  if [s:d.lnum, s:d.col, s:d.type, s:d.linter_name] != [2, 1, 'E', 'rcl_language_server']
        \ || s:d.text !~# 'postcondtion' || empty(get(s:d, 'code', ''))
    call add(s:faults, 'diagnostic ' . string(s:d))
  endif

  " ALE's code action menu, choosing its first entry as a user would.
  let s:offered = []
  function s:choose(data, items) abort
    let s:offered = map(copy(a:items), 'v:val[1].title')
    if !empty(a:items)
      call ale#codefix#ApplyLSPCodeAction(a:data, a:items[0][1])
    endif
  endfunction
  call cursor(2, 4)
  call ale#codefix#Execute(0, function('s:choose'))
  call s:wait_for('the quick fix', 'getline(2) isnot# "postcondtion : foo"')
  if getline(2) isnot# 'postcondition : foo'
    call add(s:faults, 'line 2 after the quick fix: ' . getline(2) . ' (offered: ' . string(s:offered) . ')')
  endif
  ALELint
  call s:wait_for('the diagnostic to clear', 'empty(ale#engine#GetLoclist(bufnr("")))')
endif

" :ALEComplete after "precon" on a new line 3. Headless vim stays in Ex mode,
" and ALE keeps the server's items and opens its menu only in insert mode: the
" test tells ALE it is in insert mode, and records the keys that would open
" the menu, through ALE's own seams for this (ale#util#Mode, ale#util#FeedKeys).
call append(2, 'precon')
call cursor(3, 7)
let s:menu_keys = []
function! ale#util#Mode(...) abort
  return 'i'
endfunction
function! ale#util#FeedKeys(keys, ...) abort
  call add(s:menu_keys, a:keys)
endfunction
ALEComplete
if s:wait_for('the completion items', 'exists("b:ale_completion_result")')
  let s:words = map(copy(b:ale_completion_result), 'v:val.word')
  if index(s:words, 'precondition') < 0
    call add(s:faults, 'completion after "precon" offered ' . string(s:words))
  endif
  call s:wait_for('the completion menu', '!empty(s:menu_keys)')
endif

if empty(s:faults)
  qall!
endif
for s:fault in s:faults
  verbose echo s:fault . "\n"
endfor
cquit!

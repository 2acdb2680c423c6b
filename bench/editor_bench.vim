" vim's part of bench/editor_bench.sh: opens $BENCH_FILE with ALE and the
" README's set-up (the runtimepath holding editors/vim, packadd ale, filetype
" plugins on: ALE's rcl_language_server linter starts rcl-language-server
" from PATH), then types $BENCH_KEYS keys, and appends to $BENCH_OUT one line
" per figure:
"   open MS COUNT | key MS COUNT | timeout WHAT | fault WHAT
" COUNT is the diagnostics ALE holds for the buffer then
" (ale#engine#GetLoclist). Headless vim stays in Ex mode, where no
" TextChanged comes: :ALELint after each key stands for it (ALE's own
" g:ale_lint_delay, 200 ms by default, left out). A key is shown once ALE has
" handled the answer to a request sent after the change: the server answers
" in order, after whatever the change published, and ALE reads its messages
" in the order they came.

execute 'set runtimepath^=' . fnameescape($RCL_EDITORS . '/vim')
packadd ale
filetype plugin on

let s:timeout = str2float($BENCH_WAIT)
let s:keys = str2nr($BENCH_KEYS)

function s:report(line) abort
  call writefile([a:line], $BENCH_OUT, 'a')
endfunction

" Polls every millisecond (vim reads the server while it sleeps); 0 on a
" timeout.
function s:wait_for(condition) abort
  let l:start = reltime()
  while !eval(a:condition)
    if reltimefloat(reltime(l:start)) >= s:timeout
      return 0
    endif
    sleep 1m
  endwhile
  return 1
endfunction

function s:held() abort
  return len(ale#engine#GetLoclist(bufnr('')))
endfunction

let s:answered = 0
function s:on_answer(response) abort
  let s:answered = 1
endfunction

function s:run() abort
  let l:start = reltime()
  execute 'edit ' . fnameescape($BENCH_FILE)
  ALELint
  if !s:wait_for('s:held() > 0')
    call s:report('timeout the first diagnostics')
    return
  endif
  call s:report(printf('open %.2f %d', reltimefloat(reltime(l:start)) * 1000, s:held()))

  for l:i in range(1, s:keys)
    " A blank typed at the start of line 1, then taken back.
    let l:typed = l:i % 2 == 1 ? "gg0i \<Esc>" : 'gg0x'
    let s:answered = 0
    let l:start = reltime()
    execute 'normal! ' . l:typed
    ALELint
    call ale#lsp_linter#SendRequest(bufnr(''), 'rcl_language_server',
          \ [0, 'rcl/benchPing', {}], function('s:on_answer'))
    if !s:wait_for('s:answered')
      call s:report('timeout key ' . l:i)
      return
    endif
    let l:took = reltimefloat(reltime(l:start)) * 1000
    if (getline(1)[0] is# ' ') != (l:i % 2 == 1)
      call s:report('fault key ' . l:i . ' left line 1 as ' . getline(1))
      return
    endif
    call s:report(printf('key %.2f %d', l:took, s:held()))
  endfor
endfunction

call s:run()
qall!

" Checks the veltc compiler setting: that :make checks the current file with
" veltc, writing nothing, and fills the quickfix list from its diagnostics,
" and that the error format reads each form of diagnostic and nothing else.
"   RCL_EDITORS=editors vim -Es -N -u NONE -i NONE -S editors/tests/vim_make.vim
" Run in a directory that holds a copy of bad.rcl, with veltc on PATH.
" Exits 0 when every entry is as expected, else prints the faults and exits 1.

let s:faults = []
execute 'set runtimepath^=' . fnameescape($RCL_EDITORS . '/vim')
filetype plugin on

"" Compares quickfix entries with rows [file, line, column, type, text pattern].
function s:expect(what, entries, rows) abort
  let l:got = map(a:entries, '[bufname(v:val.bufnr), v:val.lnum, v:val.col, v:val.type, v:val.text, v:val.valid]')
  if len(l:got) != len(a:rows)
    call add(s:faults, a:what . ': ' . len(l:got) . ' entries, want ' . len(a:rows) . ': ' . string(l:got))
    return
  endif
  for l:i in range(len(a:rows))
    let [l:file, l:line, l:col, l:type, l:text, l:valid] = l:got[l:i]
    let l:want = a:rows[l:i]
    if [l:file, l:line, l:col, l:type] != l:want[0:3] || l:text !~# l:want[4] || !l:valid
      call add(s:faults, a:what . ' entry ' . l:i . ': ' . string(l:got[l:i]) . ', want ' . string(l:want))
    endif
  endfor
endfunction

edit bad.rcl
compiler veltc
if &l:makeprg !~# '^veltc --check --quiet --diagnostics=gnu '
  call add(s:faults, 'makeprg is ' . &l:makeprg)
endif
silent make!
call s:expect(':make', getqflist(), [
      \ ['bad.rcl', 2, 1, 'e', 'Unexpected token "postconditon"'],
      \ ['bad.rcl', 2, 1, 'n', 'did you mean "postcondition"?'],
      \ ])

" A file without errors: nothing in the list, and :make writes no RCB file
" into the working directory.
call writefile(['precondition : all', 'debug : parser'], 'good.rcl')
edit good.rcl
compiler veltc
silent make!
call s:expect(':make of a good file', getqflist(), [])
if !empty(glob('*.rcb', 1, 1))
  call add(s:faults, ':make left ' . string(glob('*.rcb', 1, 1)))
endif

let s:lines = [
      \ '*******************************************************',
      \ 'Error in line 3 : Unexpected token "x".',
      \ 'dir/a.rcl:3:7: error: Unexpected token "x".',
      \ 'dir/a.rcl:12:1: warning: ":" expected after "check" - inserted.',
      \ 'dir/a.rcl:3:7: note: did you mean "trace"?',
      \ 'b c.rcl: error: Cannot open RCL file "b c".',
      \ 'DONE',
      \ ]
let s:parsed = getqflist({'lines': s:lines, 'efm': &l:errorformat}).items
call s:expect('errorformat', s:parsed, [
      \ ['dir/a.rcl', 3, 7, 'e', '^Unexpected token "x".$'],
      \ ['dir/a.rcl', 12, 1, 'w', '^":" expected after "check" - inserted.$'],
      \ ['dir/a.rcl', 3, 7, 'n', '^did you mean "trace"?$'],
      \ ['b c.rcl', 0, 0, 'e', '^Cannot open RCL file "b c".$'],
      \ ])

if empty(s:faults)
  qall!
endif
call writefile(s:faults, '/dev/stderr')
cquit!

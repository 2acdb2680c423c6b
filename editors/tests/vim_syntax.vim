" Checks the RCL syntax groups against the annotations of sample.rcl, the
" same annotations the TextMate grammar is tested with: a line "#  ^^^ SCOPE"
" or "# <--- SCOPE" names the scope of those columns of the line above it.
"   RCL_EDITORS=editors vim -Es -N -u NONE -i NONE -S editors/tests/vim_syntax.vim
" Exits 0 when every column has its group, else prints the faults and exits 1.

let s:dir = $RCL_EDITORS
let s:faults = []
execute 'set runtimepath^=' . fnameescape(s:dir . '/vim')
filetype on
syntax on
execute 'edit ' . fnameescape(s:dir . '/tests/sample.rcl')
if &filetype !=# 'rcl'
  call add(s:faults, 'filetype is "' . &filetype . '", not "rcl"')
endif

" scope: [syntax group, the highlight group it links to]
let s:groups = {
      \ 'keyword.other.rcl': ['rclKeyword', 'Statement'],
      \ 'constant.language.rcl': ['rclConstant', 'Constant'],
      \ 'variable.other.rcl': ['rclName', 'Identifier'],
      \ 'string.quoted.double.rcl': ['rclString', 'String'],
      \ 'constant.numeric.decimal.rcl': ['rclNumber', 'Number'],
      \ 'punctuation.separator.key-value.rcl': ['rclColon', 'Delimiter'],
      \ 'invalid.illegal.rcl': ['rclError', 'Error'],
      \ 'source.rcl': ['', ''],
      \ }

let s:checked = 0
let s:source = 0
for s:n in range(2, line('$'))
  let s:text = getline(s:n)
  let s:cols = []
  if s:text =~# '^#\s*\^'
    let s:cols = filter(range(1, len(s:text) - 1), 's:text[v:val] ==# "^"')
  elseif s:text =~# '^#\s*<'
    let s:arrow = matchlist(s:text, '^#\s*<\(\~*\)\(-\+\)')
    let s:cols = range(len(s:arrow[1]), len(s:arrow[1]) + len(s:arrow[2]) - 1)
  else
    let s:source = s:n
    continue
  endif
  let s:scope = matchstr(s:text, '\s\zs\a[-a-z.]*')
  if !has_key(s:groups, s:scope)
    call add(s:faults, 'line ' . s:n . ': no group for scope "' . s:scope . '"')
    continue
  endif
  let [s:want, s:shown] = s:groups[s:scope]
  for s:col in s:cols
    let s:id = synID(s:source, s:col + 1, 1)
    let s:got = synIDattr(s:id, 'name')
    let s:got_shown = empty(s:got) ? '' : matchstr(execute('highlight ' . s:got), 'links to \zs\S\+')
    if s:got !=# s:want || s:got_shown !=# s:shown
      call add(s:faults, printf('line %d column %d: %s (%s), want %s (%s)',
            \ s:source, s:col + 1, s:got, s:got_shown, s:want, s:shown))
    endif
    let s:checked += 1
  endfor
endfor
if s:checked < 100
  call add(s:faults, 'only ' . s:checked . ' columns checked: the annotations were not read')
endif

" A literal string that the file ends in is never closed.
call append('$', 'trace : "open')
for s:col in [9, 13]
  let s:got = synIDattr(synID(line('$'), s:col, 1), 'name')
  if s:got !=# 'rclError'
    call add(s:faults, 'unclosed literal, column ' . s:col . ': ' . s:got . ', want rclError')
  endif
endfor

if empty(s:faults)
  qall!
endif
call writefile(s:faults, '/dev/stderr')
cquit!

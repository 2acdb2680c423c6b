" RCL buffers: gq lays the lines it covers out with rclfmt (gqq one
" statement, gggqG the whole file), as rclfmt reads standard input.
" g:rcl_rclfmt_program names another rclfmt.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

let &l:formatprg = get(g:, 'rcl_rclfmt_program', 'rclfmt')
let b:undo_ftplugin = 'setlocal formatprg<'

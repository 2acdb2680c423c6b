" ALE linter: rcl-language-server, for diagnostics as you type, :ALECodeAction
" (the did-you-mean keyword, a missing ":"), completion (:ALEComplete, or as
" you type with g:ale_completion_enabled), :ALEHover, :ALEFindReferences and
" :ALERename on RCL files.
" g:ale_rcl_language_server_executable names the program (default
" rcl-language-server on PATH).

call ale#Set('rcl_language_server_executable', 'rcl-language-server')

" The nearest directory above the file that holds .git, .hg, CMakeLists.txt
" or Makefile, else the file's own: one server per project, whose completion
" offers the names of the project's RCL files.
function! ale_linters#rcl#rcl_language_server#GetProjectRoot(buffer) abort
    let l:dir = fnamemodify(bufname(a:buffer), ':p:h')
    let l:probe = l:dir

    while 1
        for l:marker in ['.git', '.hg', 'CMakeLists.txt', 'Makefile']
            if !empty(glob(l:probe . '/' . l:marker, 1))
                return l:probe
            endif
        endfor

        let l:parent = fnamemodify(l:probe, ':h')

        if l:parent is# l:probe
            return l:dir
        endif

        let l:probe = l:parent
    endwhile
endfunction

call ale#linter#Define('rcl', {
\   'name': 'rcl_language_server',
\   'lsp': 'stdio',
\   'executable': {b -> ale#Var(b, 'rcl_language_server_executable')},
\   'command': '%e',
\   'project_root': function('ale_linters#rcl#rcl_language_server#GetProjectRoot'),
\})

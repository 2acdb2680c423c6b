" Vim compiler file
" Compiler:	veltc, the RCL compiler
"
" :make checks the current file, never prompts, and reads the diagnostics
" veltc prints on standard error:
"   PATH:LINE:COLUMN: error: TEXT   (also warning and note)
"   PATH: error: TEXT               (a file that cannot be opened or read)
" With --check veltc writes no RCB file: the build makes those.

if exists("current_compiler")
  finish
endif
let current_compiler = "veltc"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=veltc\ --check\ --quiet\ --diagnostics=gnu\ --rcl=%:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,
                       \%f:%l:%c:\ %tarning:\ %m,
                       \%f:%l:%c:\ %tote:\ %m,
                       \%f:\ %trror:\ %m,
                       \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save

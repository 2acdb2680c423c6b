" Vim syntax file
" Language:	RCL, the run-time control files that veltc compiles
" Filenames:	*.rcl
"
" Tokens are read left to right as veltc reads them: a keyword is a whole
" identifier (any case), "12abc" is a number and then a name, and each later
" match below wins over an earlier one that starts at the same byte.

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" Literal strings may hold line feeds; a file is small, so sync from its start.
syn sync fromstart
syn case ignore

" A byte that cannot begin a token (blanks, commas and semicolons are
" separators and stay plain).
syn match rclError /[!#-+./<-@[-`{-\x7f-]/
" RCL has no comments: a "--" remark is an error at its first "-".
syn match rclError /--.*/

syn match rclName /\a[0-9A-Za-z_]*/
syn match rclNumber /\d\+/
syn match rclColon /:/

syn match rclKeyword /\%(precondition\|postcondition\|invariant\|loop_invariant\|loop_variant\|debug\|debug_key\|check\|trace\|threshold\|max_handles\|cache_size\|collect\|sys_val_chk\)[0-9A-Za-z_]\@!/
syn match rclConstant /\%(all\|none\|on\|off\)[0-9A-Za-z_]\@!/

syn match rclString /"\_[^"]\{,63}"/

" Too long: 64 characters in an identifier or a literal string, 16 digits;
" and a literal string that is never closed.
syn match rclError /\a[0-9A-Za-z_]\{63,}/
syn match rclError /\d\{16,}/
syn match rclError /"\_[^"]\{64,}"\=/
syn match rclError /"\_[^"]*\%$/

hi def link rclKeyword	Statement
hi def link rclConstant	Constant
hi def link rclName	Identifier
hi def link rclString	String
hi def link rclNumber	Number
hi def link rclColon	Delimiter
hi def link rclError	Error

let b:current_syntax = "rcl"

let &cpo = s:cpo_save
unlet s:cpo_save

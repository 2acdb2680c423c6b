# Installs the tools component into a fresh prefix and checks that every
# editor file and completion lands where its editor or bash-completion looks.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DDATADIR=share -DEDITORS=/src/editors
#         -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                        --component tools
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (status ${status}):\n${out}${err}")
endif()
# source in editors/, installed path under DATADIR
set(files
  vim/ftdetect/rcl.vim vim/vimfiles/ftdetect/rcl.vim
  vim/syntax/rcl.vim vim/vimfiles/syntax/rcl.vim
  vim/compiler/veltc.vim vim/vimfiles/compiler/veltc.vim
  vim/ale_linters/rcl/rcl_language_server.vim vim/vimfiles/ale_linters/rcl/rcl_language_server.vim
  vim/ftdetect/rcl.vim nvim/site/ftdetect/rcl.vim
  vim/syntax/rcl.vim nvim/site/syntax/rcl.vim
  nvim/ftplugin/rcl.lua nvim/site/ftplugin/rcl.lua
  nvim/lua/rcl/lsp.lua nvim/site/lua/rcl/lsp.lua
  emacs/rcl-mode.el emacs/site-lisp/rcl-mode.el
  textmate/rcl.tmLanguage.json velt/editors/rcl.tmLanguage.json
  bash/veltc bash-completion/completions/veltc
  bash/rcbdump bash-completion/completions/rcbdump
  bash/errtrap bash-completion/completions/errtrap)
set(faults "")
while(files)
  list(POP_FRONT files source installed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          ${EDITORS}/${source} ${PREFIX}/${DATADIR}/${installed}
    RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
  if(NOT differ EQUAL 0)
    string(APPEND faults "${source} is not installed as ${DATADIR}/${installed}\n")
  endif()
endwhile()
file(REMOVE_RECURSE ${PREFIX})
if(faults)
  message(FATAL_ERROR "${faults}")
endif()

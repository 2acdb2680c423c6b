# Installs the tools component into a fresh prefix and checks that every
# editor file and completion lands where its editor or bash-completion looks.
# With EMACS, also that Emacs, finding the installed package directory as it
# does at start-up, opens an *.rcl file in rcl-mode with no require; with
# NVIM, that Neovim's ":compiler veltc" finds the installed compiler file.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DDATADIR=share -DEDITORS=/src/editors
#         -DVERSION=1.4 [-DEMACS=/usr/bin/emacs] [-DNVIM=/usr/bin/nvim] -P install_test.cmake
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
  vim/ftplugin/rcl.vim vim/vimfiles/ftplugin/rcl.vim
  vim/ale_linters/rcl/rcl_language_server.vim vim/vimfiles/ale_linters/rcl/rcl_language_server.vim
  vim/ftdetect/rcl.vim nvim/site/ftdetect/rcl.vim
  vim/syntax/rcl.vim nvim/site/syntax/rcl.vim
  vim/compiler/veltc.vim nvim/site/compiler/veltc.vim
  vim/ftplugin/rcl.vim nvim/site/ftplugin/rcl.vim
  nvim/ftplugin/rcl.lua nvim/site/ftplugin/rcl.lua
  nvim/lua/rcl/lsp.lua nvim/site/lua/rcl/lsp.lua
  emacs/rcl-mode.el emacs/site-lisp/elpa/rcl-mode-${VERSION}/rcl-mode.el
  emacs/rcl-mode-pkg.el emacs/site-lisp/elpa/rcl-mode-${VERSION}/rcl-mode-pkg.el
  textmate/rcl.tmLanguage.json velt/editors/rcl.tmLanguage.json
  bash/veltc bash-completion/completions/veltc
  bash/rcbdump bash-completion/completions/rcbdump
  bash/errtrap bash-completion/completions/errtrap
  bash/rclfmt bash-completion/completions/rclfmt)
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
if(EMACS)
  # As at start-up: every site-lisp/elpa on the load-path is activated.
  set(elpa ${PREFIX}/${DATADIR}/emacs/site-lisp/elpa)
  execute_process(COMMAND ${EMACS} --batch -Q -l package
      --eval "(setq package-directory-list (list \"${elpa}\"))"
      --eval "(package-activate-all)"
      --eval "(find-file \"${PREFIX}/x.rcl\")"
      --eval "(princ (format \"%s %s\" major-mode (locate-library \"rcl-mode\")))"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT out STREQUAL "rcl-mode ${elpa}/rcl-mode-${VERSION}/rcl-mode.el")
    string(APPEND faults "emacs opens an installed *.rcl file as: ${out} (status ${status})\n${err}")
  endif()
  # A prefix under the home directory (--prefix ~/.local), as a user's Emacs
  # starts, reading its init file (-u ''): with the README's init file line,
  # or with its EMACSLOADPATH, *.rcl files open in rcl-mode.
  set(home ${PREFIX}/home)
  file(MAKE_DIRECTORY ${home}/.emacs.d)
  file(CREATE_LINK ${PREFIX} ${home}/.local SYMBOLIC)
  set(init_line [[(mapc #'load (file-expand-wildcards "~/.local/share/emacs/site-lisp/elpa/rcl-mode-*/rcl-mode-autoloads.el"))]])
  foreach(way init EMACSLOADPATH)
    if(way STREQUAL "init")
      file(WRITE ${home}/.emacs.d/init.el "${init_line}\n")
      set(env HOME=${home})
    else()
      file(REMOVE ${home}/.emacs.d/init.el)
      set(env HOME=${home} EMACSLOADPATH=${home}/.local/${DATADIR}/emacs/site-lisp:)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env}
                            ${EMACS} --batch -u "" --eval "(find-file \"${PREFIX}/x.rcl\")"
                            --eval "(princ major-mode)"
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT out STREQUAL "rcl-mode")
      string(APPEND faults "with the ${way} line for ~/.local, emacs opens *.rcl as: ${out} (status ${status})\n${err}")
    endif()
  endforeach()
endif()
if(NVIM)
  # Neovim finds share/nvim/site under each of XDG_DATA_DIRS: ":compiler
  # veltc" there sets veltc's make program and error format.
  file(MAKE_DIRECTORY ${PREFIX}/home)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${PREFIX}/${DATADIR}
                          XDG_DATA_HOME=${PREFIX}/home XDG_CONFIG_HOME=${PREFIX}/home
                          ${NVIM} --headless -u NONE -i NONE -n "+compiler veltc"
                          "+lua io.stdout:write(vim.bo.makeprg, '\\n', vim.bo.errorformat, '\\n')" +qa!
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^veltc --check --quiet --diagnostics=gnu --rcl=%:S\n%f:%l:%c: %trror: %m,")
    string(APPEND faults "nvim's :compiler veltc (status ${status}) set:\n${out}${err}\n")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
if(faults)
  message(FATAL_ERROR "${faults}")
endif()

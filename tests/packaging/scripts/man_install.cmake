# Installs the build into a fresh prefix and checks that every program and
# manual page lands where it belongs, that man finds rcb(3) under the name of
# each function of rcb.h, and rcbdump's JSON Schema in DATADIR/velt.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DMANDIR=share/man -DDATADIR=share
#         "-DPROGRAMS=veltc;rcbdump" "-DPAGES=/src/man/veltc.1;..."
#         -DSCHEMA=/src/man/rcbdump.schema.json -DHEADER=/src/lib/rcb.h -DMAN=man
#         -P man_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (status ${status}):\n${out}${err}")
endif()
foreach(program IN LISTS PROGRAMS)
  set(path ${PREFIX}/${BINDIR}/${program})
  if(NOT EXISTS ${path} OR IS_DIRECTORY ${path})
    message(FATAL_ERROR "${program} is not installed as ${path}")
  endif()
endforeach()
foreach(page IN LISTS PAGES)
  get_filename_component(name ${page} NAME)
  set(path ${PREFIX}/${MANDIR}/man1/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${page} ${path} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} is not installed as ${path}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCHEMA}
                        ${PREFIX}/${DATADIR}/velt/rcbdump.schema.json RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "rcbdump.schema.json is not installed in ${PREFIX}/${DATADIR}/velt")
endif()
# Every function that rcb.h exports finds rcb(3): "man 3 rcb_open".
if(NOT MAN)
  message(FATAL_ERROR "man is not installed (Debian package man-db)")
endif()
file(STRINGS ${HEADER} exports REGEX "^RCB_EXPORT ")
set(functions "")
foreach(line IN LISTS exports)
  string(REGEX MATCH "([a-z_0-9]+)\\(" match "${line}")
  list(APPEND functions ${CMAKE_MATCH_1})
endforeach()
if(NOT functions)
  message(FATAL_ERROR "no function found in ${HEADER}")
endif()
foreach(function IN LISTS functions)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_KEEP_FORMATTING=
                          ${MAN} -M ${PREFIX}/${MANDIR} -P cat 3 ${function}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^RCB\\(3\\)" OR NOT out MATCHES "${function}")
    message(FATAL_ERROR "man 3 ${function} (${status}) does not show rcb(3):\n${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})

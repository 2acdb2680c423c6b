# Installs the build into a fresh prefix and checks that every program and
# manual page lands where it belongs, and rcbdump's JSON Schema in DATADIR/velt.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DMANDIR=share/man -DDATADIR=share
#         "-DPROGRAMS=veltc;rcbdump" "-DPAGES=/src/man/veltc.1;..."
#         -DSCHEMA=/src/man/rcbdump.schema.json -P man_install.cmake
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
file(REMOVE_RECURSE ${PREFIX})

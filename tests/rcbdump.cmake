# Tests of rcbdump: its reader and writer in the process, the program as a user
# runs it (e2e/), the manual pages and the installation.
add_executable(rcbdump_tests
  rcbdump_writer_test.cpp
  rcbdump_json_writer_test.cpp
  rcbdump_round_trip_test.cpp)
target_include_directories(rcbdump_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(rcbdump_tests PRIVATE rcbdump_core veltc_cli veltc_core test_support GTest::gtest_main)
gtest_discover_tests(rcbdump_tests)

# The programs themselves, run as a user runs them: labelled e2e, like veltc's.
add_executable(rcbdump_e2e_tests
  e2e/rcbdump_errors_test.cpp
  e2e/rcbdump_programs_test.cpp
  e2e/rcbdump_json_test.cpp
  e2e/rcbdump_git_diff_test.cpp)
target_link_libraries(rcbdump_e2e_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(rcbdump_e2e_tests PRIVATE
  RCBDUMP_PATH="$<TARGET_FILE:rcbdump>"
  VELTC_PATH="$<TARGET_FILE:veltc>"
  EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
  SCHEMA_PATH="${VELT_RCBDUMP_SCHEMA}")
add_dependencies(rcbdump_e2e_tests rcbdump veltc)
# jq, git and python3 run from some of them: a bound in case one waits for
# something (each takes well under a minute, under valgrind too).
gtest_discover_tests(rcbdump_e2e_tests PROPERTIES LABELS e2e TIMEOUT 240)

# Each manual page renders without a warning and has its sections. groff and
# lexgrog come with the Debian packages groff-base and man-db.
find_program(GROFF groff)
find_program(LEXGROG lexgrog)
if(NOT GROFF OR NOT LEXGROG)
  message(WARNING "groff or lexgrog not found: the manual page tests will fail (install groff-base and man-db)")
endif()
set(MAN_SECTIONS NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO")
foreach(page IN LISTS VELT_MAN_PAGES)
  get_filename_component(name ${page} NAME_WE)
  set(sections ${MAN_SECTIONS})
  if(name STREQUAL "veltc")
    list(APPEND sections "THE RCL LANGUAGE" DIAGNOSTICS)
  endif()
  add_test(NAME man.render.${name}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DLEXGROG=${LEXGROG} -DPAGE=${page}
            "-DSECTIONS=${sections}" -P ${CMAKE_CURRENT_SOURCE_DIR}/man_render.cmake)
endforeach()

# cmake --install puts every program in bin/, every page in share/man/man1 and
# rcbdump's JSON Schema in share/velt.
set(INSTALLED_PROGRAMS veltc rcbdump rclfmt rcl-language-server)
if(TARGET errtrap)
  list(APPEND INSTALLED_PROGRAMS errtrap)
endif()
add_test(NAME man.install
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-test
          -DBINDIR=${CMAKE_INSTALL_BINDIR} -DMANDIR=${CMAKE_INSTALL_MANDIR}
          -DDATADIR=${CMAKE_INSTALL_DATADIR} -DSCHEMA=${VELT_RCBDUMP_SCHEMA}
          "-DPROGRAMS=${INSTALLED_PROGRAMS}" "-DPAGES=${VELT_MAN_PAGES}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/man_install.cmake)

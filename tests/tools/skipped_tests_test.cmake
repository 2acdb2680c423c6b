# A run of the test presets prints, after CTest's list of the tests that did
# not run, each skipped test with its reason: skipped by status 77, by
# SKIP_REGULAR_EXPRESSION and by GoogleTest's GTEST_SKIP, with XML's special
# characters in the reason, but not a test that could not start (a failure);
# a later run without a report prints none. The
# presets write the report where the build's CTestCustom.cmake reads it.
#   cmake -DSOURCE_DIR=dir -DBUILD_DIR=dir -DWORK=dir -P skipped_tests_test.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SOURCE_DIR}/CMakePresets.json" presets)
string(JSON count LENGTH "${presets}" testPresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" testPresets ${i} name)
  if(name MATCHES "^(default|asan)$")
    string(JSON report GET "${presets}" testPresets ${i} output outputJUnitFile)
    if(NOT report STREQUAL "Testing/junit.xml")
      message(FATAL_ERROR "the test preset ${name} writes its report to ${report}")
    endif()
  endif()
endforeach()
file(READ "${BUILD_DIR}/CTestCustom.cmake" custom)
if(NOT custom MATCHES "-DREPORT=${BUILD_DIR}/Testing/junit.xml\\\\\"")
  message(FATAL_ERROR "CTestCustom.cmake reads another report:\n${custom}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src")
file(WRITE "${WORK}/src/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(skips NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo fine")
add_test(NAME by_status COMMAND sh -c "echo starting; echo 'skipped: vim is not installed (Debian package vim)'; exit 77")
set_tests_properties(by_status PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME by_expression COMMAND sh -c "echo 'skipped: the <Ninja> & \"Make\" tools are missing'")
set_tests_properties(by_expression PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
add_test(NAME Suite.ByGoogleTest COMMAND sh -c "printf '[ RUN      ] Suite.ByGoogleTest\\nt.cpp:3: Skipped\\nroot may write a read-only file\\n\\n[  SKIPPED ] Suite.ByGoogleTest (0 ms)\\n'")
set_tests_properties(Suite.ByGoogleTest PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME cannot_start COMMAND no-such-program-here)
]=])
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/src" -B "${WORK}/build" RESULT_VARIABLE status
                OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the project failed")
endif()
set(VELT_TEST_REPORT "${WORK}/build/Testing/junit.xml")
set(PROJECT_SOURCE_DIR "${SOURCE_DIR}")
configure_file("${SOURCE_DIR}/cmake/CTestCustom.cmake.in" "${WORK}/build/CTestCustom.cmake" @ONLY)

execute_process(COMMAND ctest --test-dir "${WORK}/build" --output-junit Testing/junit.xml
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# The test that cannot start fails the run, listed with the failed tests.
set(want "
Why the 3 skipped tests did not run:
\tby_status: vim is not installed (Debian package vim)
\tby_expression: the <Ninja> & \"Make\" tools are missing
\tSuite.ByGoogleTest: root may write a read-only file
")
string(FIND "${out}${err}" "${want}" at)
if(status EQUAL 0 OR at EQUAL -1 OR "${out}${err}" MATCHES "\tcannot_start: ")
  message(FATAL_ERROR "ctest (${status}) did not give the reasons:\n${out}${err}\nwanted:${want}")
endif()
# The report read stays for whoever asked for it, beside where it was.
file(READ "${WORK}/build/Testing/junit-shown.xml" shown)
if(NOT shown MATCHES "<testsuite")
  message(FATAL_ERROR "the JUnit report read is gone")
endif()
execute_process(COMMAND ctest --test-dir "${WORK}/build" -E cannot_start RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR "${out}${err}" MATCHES "Why the")
  message(FATAL_ERROR "a run without a report (${status}) printed reasons:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")

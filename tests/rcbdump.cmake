# Tests of rcbdump: its reader and writer in the process, the program as a user
# runs it (e2e/), the manual pages and the installation.
add_executable(rcbdump_tests
  rcbdump_reader_test.cpp
  rcbdump_writer_test.cpp
  rcbdump_round_trip_test.cpp
  e2e/rcbdump_errors_test.cpp
  e2e/rcbdump_programs_test.cpp)
target_include_directories(rcbdump_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(rcbdump_tests PRIVATE rcbdump_core test_support GTest::gtest_main)
target_compile_definitions(rcbdump_tests PRIVATE
  RCBDUMP_PATH="$<TARGET_FILE:rcbdump>"
  VELTC_PATH="$<TARGET_FILE:veltc>"
  EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
add_dependencies(rcbdump_tests rcbdump veltc)
gtest_discover_tests(rcbdump_tests TEST_PREFIX "rcbdump.")

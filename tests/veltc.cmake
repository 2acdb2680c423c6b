# Tests of veltc: the compiler core in-process, and the program as a user runs it.
add_executable(veltc_tests
  scanner_test.cpp
  parser_test.cpp
  compile_test.cpp
  settings_test.cpp
  raw_array_test.cpp
  rcb_writer_test.cpp
  suggest_test.cpp)
target_link_libraries(veltc_tests PRIVATE veltc_core test_support GTest::gtest_main)
gtest_discover_tests(veltc_tests)

add_executable(veltc_e2e_tests e2e/veltc_test.cpp)
target_link_libraries(veltc_e2e_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_e2e_tests PRIVATE VELTC_PATH="$<TARGET_FILE:veltc>")
add_dependencies(veltc_e2e_tests veltc)
gtest_discover_tests(veltc_e2e_tests PROPERTIES LABELS e2e)

# veltc under signals, through the test build veltc_seams.
add_executable(veltc_signal_tests e2e/veltc_signal_test.cpp)
target_link_libraries(veltc_signal_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_signal_tests PRIVATE VELTC_SEAMS_PATH="$<TARGET_FILE:veltc_seams>")
add_dependencies(veltc_signal_tests veltc_seams)
gtest_discover_tests(veltc_signal_tests)

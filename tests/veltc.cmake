# Tests of veltc: the compiler core in-process, and the program as a user runs it.
add_executable(veltc_tests
  scanner_test.cpp
  parser_test.cpp
  recovery_test.cpp
  decide_test.cpp
  compile_test.cpp
  settings_test.cpp
  name_list_test.cpp
  raw_array_test.cpp
  rcb_writer_test.cpp
  suggest_test.cpp
  options_test.cpp
  report_test.cpp)
target_link_libraries(veltc_tests PRIVATE veltc_cli veltc_core velt_name_hash test_support GTest::gtest_main)
gtest_discover_tests(veltc_tests)

add_executable(veltc_e2e_tests e2e/veltc_test.cpp)
target_link_libraries(veltc_e2e_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_e2e_tests PRIVATE VELTC_PATH="$<TARGET_FILE:veltc>")
add_dependencies(veltc_e2e_tests veltc)
gtest_discover_tests(veltc_e2e_tests PROPERTIES LABELS e2e)

# Where the RCB file may go: the RCL file, devices, pipes, standard output.
add_executable(veltc_targets_tests e2e/veltc_targets_test.cpp)
target_link_libraries(veltc_targets_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_targets_tests PRIVATE VELTC_PATH="$<TARGET_FILE:veltc>")
add_dependencies(veltc_targets_tests veltc)
# A FIFO that found no reader would hold veltc's open for good.
gtest_discover_tests(veltc_targets_tests PROPERTIES LABELS e2e TIMEOUT 60)

# veltc under signals, through the test build veltc_seams.
add_executable(veltc_signal_tests e2e/veltc_signal_test.cpp)
target_link_libraries(veltc_signal_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_signal_tests PRIVATE VELTC_SEAMS_PATH="$<TARGET_FILE:veltc_seams>")
add_dependencies(veltc_signal_tests veltc_seams)
gtest_discover_tests(veltc_signal_tests)

# veltc's options, --check and the editors' diagnostics, as scripts use them.
add_executable(veltc_cli_tests e2e/veltc_cli_test.cpp)
target_link_libraries(veltc_cli_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_cli_tests PRIVATE VELTC_PATH="$<TARGET_FILE:veltc>")
add_dependencies(veltc_cli_tests veltc)
gtest_discover_tests(veltc_cli_tests PROPERTIES LABELS e2e)

# The order and the failures of a replacement's steps, through veltc_seams.
add_executable(veltc_replace_tests e2e/veltc_replace_test.cpp)
target_link_libraries(veltc_replace_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(veltc_replace_tests PRIVATE VELTC_SEAMS_PATH="$<TARGET_FILE:veltc_seams>")
add_dependencies(veltc_replace_tests veltc_seams)
gtest_discover_tests(veltc_replace_tests)

# Tests of errtrap: the built program run end to end in temporary directories, and
# its clean-up driven directly through the core library.
add_executable(errtrap_tests
  e2e/errtrap_test.cpp
  e2e/errtrap_cleanup_test.cpp
  e2e/errtrap_start_test.cpp
  e2e/errtrap_removal_test.cpp)
target_link_libraries(errtrap_tests PRIVATE errtrap_core velt_version test_support GTest::gtest_main)
target_compile_definitions(errtrap_tests PRIVATE ERRTRAP_PATH="$<TARGET_FILE:errtrap>")
add_dependencies(errtrap_tests errtrap)
gtest_discover_tests(errtrap_tests)

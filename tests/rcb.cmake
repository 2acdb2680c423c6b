# Tests of librcb: images in memory, files and descriptors, many threads, and
# a build with one hash value for every name.
add_executable(rcb_tests rcb_load_test.cpp rcb_read_test.cpp rcb_threads_test.cpp)
target_include_directories(rcb_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(rcb_tests PRIVATE rcb_static veltc_core test_support GTest::gtest_main)
gtest_discover_tests(rcb_tests)

add_executable(rcb_one_hash_tests rcb_one_hash_test.cpp ${PROJECT_SOURCE_DIR}/lib/rcb_file.c
                                  ${PROJECT_SOURCE_DIR}/lib/rcb_read.c)
target_include_directories(rcb_one_hash_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_compile_definitions(rcb_one_hash_tests PRIVATE RCB_TEST_ONE_HASH)
target_link_libraries(rcb_one_hash_tests PRIVATE velt_name_hash GTest::gtest_main)
gtest_discover_tests(rcb_one_hash_tests)

# The header is clean C99: this object fails to build otherwise.
add_library(rcb_header_c99 OBJECT rcb_header_c99.c)
target_include_directories(rcb_header_c99 PRIVATE ${PROJECT_SOURCE_DIR}/lib)
set_target_properties(rcb_header_c99 PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(rcb_header_c99 PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
add_dependencies(rcb_tests rcb_header_c99)

# The shared library exports exactly the functions that rcb.h declares.
add_test(NAME rcb.exports
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:rcb> -DHEADER=${PROJECT_SOURCE_DIR}/lib/rcb.h
          -P ${CMAKE_CURRENT_SOURCE_DIR}/rcb_exports.cmake)

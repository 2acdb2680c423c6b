# Tests of librcb: images in memory, files and descriptors, pipes, many
# threads, and a build with one hash value for every name.
add_executable(rcb_tests rcb_load_test.cpp rcb_read_test.cpp rcb_threads_test.cpp)
target_include_directories(rcb_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(rcb_tests PRIVATE rcb_static veltc_core test_support GTest::gtest_main)
gtest_discover_tests(rcb_tests)

# Pipes and FIFOs whose writers stay open, and reads broken by a signal: a
# fault here waits for good, so each test has a short timeout.
add_executable(rcb_pipe_tests rcb_pipe_test.cpp)
target_include_directories(rcb_pipe_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(rcb_pipe_tests PRIVATE rcb_static test_support GTest::gtest_main)
gtest_discover_tests(rcb_pipe_tests PROPERTIES TIMEOUT 30)

add_executable(rcb_one_hash_tests rcb_one_hash_test.cpp ${PROJECT_SOURCE_DIR}/lib/rcb_file.c
                                  ${PROJECT_SOURCE_DIR}/lib/rcb_read.c)
target_include_directories(rcb_one_hash_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_compile_definitions(rcb_one_hash_tests PRIVATE RCB_TEST_ONE_HASH)
target_link_libraries(rcb_one_hash_tests PRIVATE velt_name_hash test_support GTest::gtest_main)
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

# The section-3 manual page renders without a warning and has its sections.
add_test(NAME man.render.rcb
  COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DLEXGROG=${LEXGROG} -DPAGE=${PROJECT_SOURCE_DIR}/man/rcb.3
          "-DSECTIONS=NAME;SYNOPSIS;DESCRIPTION;RETURN VALUE;ERRORS;ATTRIBUTES;EXAMPLES;SEE ALSO"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/man_render.cmake)

# So does the page of the format, for the authors of other readers.
add_test(NAME man.render.rcb5
  COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DLEXGROG=${LEXGROG} -DPAGE=${PROJECT_SOURCE_DIR}/man/rcb.5
          "-DSECTIONS=NAME;DESCRIPTION;FILES;EXAMPLES;SEE ALSO" -P ${CMAKE_CURRENT_SOURCE_DIR}/man_render.cmake)

# The example program in the tree answers for the shipped example.
add_test(NAME rcb.example
  COMMAND ${CMAKE_COMMAND} -DVELTC=$<TARGET_FILE:veltc> -DEXAMPLE=$<TARGET_FILE:rcb_example>
          -DRCL=${PROJECT_SOURCE_DIR}/examples/app.rcl -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/rcb_expected.txt
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/rcb_example -P ${CMAKE_CURRENT_SOURCE_DIR}/rcb_example.cmake)

# Installed into a temporary prefix, the library serves other projects: CMake
# and pkg-config builds, and velt_add_rcb. A sanitizer build's library needs
# its runtime in every program, so this runs in the plain builds only.
if(NOT VELT_SANITIZE)
  add_test(NAME rcb.install
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/rcb_install_test.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/rcb_install)
  # cmake --install writes the build's install_manifest.txt.
  set_tests_properties(rcb.install man.install PROPERTIES RESOURCE_LOCK cmake_install)
endif()

# rcb.hpp: its handle and queries (C++17), the same header compiled as C++20,
# and a result that is ignored fails the build: each call below drops one.
add_executable(rcb_hpp_tests rcb_hpp_test.cpp)
target_include_directories(rcb_hpp_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_compile_definitions(rcb_hpp_tests PRIVATE VELT_PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(rcb_hpp_tests PRIVATE rcb_static test_support GTest::gtest_main)
gtest_discover_tests(rcb_hpp_tests)
add_library(rcb_header_cxx20 OBJECT rcb_header_cxx20.cpp)
target_include_directories(rcb_header_cxx20 PRIVATE ${PROJECT_SOURCE_DIR}/lib)
set_target_properties(rcb_header_cxx20 PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
add_dependencies(rcb_hpp_tests rcb_header_cxx20)
foreach(ignored IN ITEMS "rcb::open(\"a.rcb\")" "rcb::load(nullptr, 0, \"a\")"
                          "f.enabled(RCB_DEBUG, \"a\")" "f.number(RCB_THRESHOLD)" "o.take()")
  string(MAKE_C_IDENTIFIER "${ignored}" id)
  add_test(NAME rcb.hpp.nodiscard.${id}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -Werror=unused-result -Werror=unused-value
            -I${PROJECT_SOURCE_DIR}/lib "-DIGNORED=${ignored}" -x c++
            ${CMAKE_CURRENT_SOURCE_DIR}/rcb_hpp_ignored.cpp)
  set_tests_properties(rcb.hpp.nodiscard.${id} PROPERTIES WILL_FAIL TRUE)
endforeach()
# The control case: the same file with every result used compiles.
add_test(NAME rcb.hpp.nodiscard.used
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -Werror -I${PROJECT_SOURCE_DIR}/lib
          "-DIGNORED=(void)0" -x c++ ${CMAKE_CURRENT_SOURCE_DIR}/rcb_hpp_ignored.cpp)

# The C++ example answers as the C one does.
add_test(NAME rcb.example.cpp
  COMMAND ${CMAKE_COMMAND} -DVELTC=$<TARGET_FILE:veltc> -DEXAMPLE=$<TARGET_FILE:rcb_example_cpp>
          -DRCL=${PROJECT_SOURCE_DIR}/examples/app.rcl -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/rcb_expected.txt
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/rcb_example_cpp -P ${CMAKE_CURRENT_SOURCE_DIR}/rcb_example.cmake)

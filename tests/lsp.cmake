# Tests of rclfmt and rcl-language-server: the formatter in-process, and the
# server as an editor drives it, over pipes.
find_package(nlohmann_json 3 REQUIRED)

add_executable(rclfmt_tests lsp/rclfmt_test.cpp)
target_link_libraries(rclfmt_tests PRIVATE rcl_format test_support GTest::gtest_main)
target_compile_definitions(rclfmt_tests PRIVATE
  FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/rcl_fuzzer")
gtest_discover_tests(rclfmt_tests)

add_executable(lsp_protocol_tests lsp/lsp_protocol_test.cpp)
target_link_libraries(lsp_protocol_tests PRIVATE test_support nlohmann_json::nlohmann_json
                      GTest::gtest_main)
target_compile_definitions(lsp_protocol_tests PRIVATE
  LSP_PATH="$<TARGET_FILE:rcl-language-server>")
add_dependencies(lsp_protocol_tests rcl-language-server)
# A server that stopped answering would hold its test open for good.
gtest_discover_tests(lsp_protocol_tests PROPERTIES LABELS e2e TIMEOUT 120)

add_executable(rclfmt_cli_tests lsp/rclfmt_cli_test.cpp)
target_link_libraries(rclfmt_cli_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(rclfmt_cli_tests PRIVATE
  RCLFMT_PATH="$<TARGET_FILE:rclfmt>"
  VELTC_PATH="$<TARGET_FILE:veltc>"
  RCBDUMP_PATH="$<TARGET_FILE:rcbdump>"
  EXAMPLE_RCL="${PROJECT_SOURCE_DIR}/examples/app.rcl")
add_dependencies(rclfmt_cli_tests rclfmt veltc rcbdump)
gtest_discover_tests(rclfmt_cli_tests PROPERTIES LABELS e2e)

add_executable(lsp_tests lsp/document_test.cpp)
target_link_libraries(lsp_tests PRIVATE rcl_lsp GTest::gtest_main)
gtest_discover_tests(lsp_tests)

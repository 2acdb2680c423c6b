# The test vectors (vectors/) as veltc, rcbdump and the generator give them.
add_test(NAME vectors.tools
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vectors_test.sh $<TARGET_FILE:veltc> $<TARGET_FILE:rcbdump>
          ${VELT_PYTHON} ${PROJECT_SOURCE_DIR}/vectors ${CMAKE_CURRENT_BINARY_DIR}/vectors)
set_tests_properties(vectors.tools PROPERTIES TIMEOUT 60)

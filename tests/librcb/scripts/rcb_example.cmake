# Compiles RCL with VELTC and runs EXAMPLE on the RCB file with a few names;
# its output must be EXPECTED.
#   cmake -DVELTC=... -DEXAMPLE=... -DRCL=app.rcl -DEXPECTED=... -DWORK=dir -P rcb_example.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${RCL} DESTINATION ${WORK})
execute_process(COMMAND ${VELTC} app WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "veltc app failed (${status})")
endif()
execute_process(COMMAND ${EXAMPLE} ${WORK}/app.rcb deposit Parser parser verbose
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "rcb_example (status ${status}) printed:\n${out}${err}\nnot:\n${expected}")
endif()
file(REMOVE_RECURSE ${WORK})

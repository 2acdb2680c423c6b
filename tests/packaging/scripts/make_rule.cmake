# The README's make pattern rule (projects/make_rule/Makefile, shown in the
# README as written) builds into an output folder that does not exist yet,
# rebuilds only the edited RCL file's RCB file, builds nothing when nothing
# changed, and a fault in an RCL file fails the build with the file, line and
# column of the error as a compiler's message gives them.
#   cmake -DVELTC=veltc -DPROJECT=dir -DREADME=README.md -DWORK=dir -P make_rule.cmake
include("${CMAKE_CURRENT_LIST_DIR}/velt_add_rcb_support.cmake")
velt_test_readme_shows("${README}" "${PROJECT}/Makefile")
velt_test_need_generator("Unix Makefiles")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/conf/sub")
file(COPY "${PROJECT}/Makefile" DESTINATION "${WORK}")
file(WRITE "${WORK}/conf/app.rcl" "debug : a\n")
file(WRITE "${WORK}/conf/sub/other.rcl" "trace : all\n")
velt_test_compile("${VELTC}" "${WORK}" "debug : a\n" debug_a)
velt_test_compile("${VELTC}" "${WORK}" "debug : b\n" debug_b)
velt_test_compile("${VELTC}" "${WORK}" "trace : all\n" trace_all)
set(make make -C "${WORK}" "VELTC=${VELTC}" build/app.rcb build/sub/other.rcb)

velt_test_run(build ${make} -j2)
velt_test_expect_bytes("${WORK}/build/app.rcb" "${debug_a}")
velt_test_expect_bytes("${WORK}/build/sub/other.rcb" "${trace_all}")

# A file that is compiled again loses the mark.
velt_test_age("${WORK}")
file(WRITE "${WORK}/build/sub/other.rcb" "mark")
file(WRITE "${WORK}/conf/app.rcl" "debug : b\n")
velt_test_run(rebuild ${make})
velt_test_expect_bytes("${WORK}/build/app.rcb" "${debug_b}")
velt_test_expect_bytes("${WORK}/build/sub/other.rcb" "6d61726b")
string(REGEX MATCHALL "[^\n]*--rcl=[^\n]*" commands "${out}")
list(LENGTH commands count)
if(NOT count EQUAL 1 OR NOT commands MATCHES "--rcl=conf/app.rcl --rcb=build/app.rcb$")
  message(FATAL_ERROR "the rebuild ran other than veltc once on app.rcl:\n${out}")
endif()

velt_test_run(null_build ${make})
if(out MATCHES "--rcl=")
  message(FATAL_ERROR "a build with nothing changed compiled again:\n${out}")
endif()

# A fault: the build fails, and the message names the file, line and column.
velt_test_age("${WORK}")
file(WRITE "${WORK}/conf/app.rcl" "debug : b\nthreshold : x\n")
execute_process(COMMAND ${make} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "(^|\n)conf/app.rcl:2:13: error: Number expected")
  message(FATAL_ERROR "a faulty RCL file built (${status}) or its error named no file:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")

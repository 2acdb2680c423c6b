# Builds the consumer project in tests/packaging/projects/velt_add_rcb with one
# generator, edits one RCL file, rebuilds, and checks that exactly that RCB file
# was compiled again, by veltc alone, with the flags that make an error name its
# file; then that such an error does.
#   cmake -DVELTC=veltc -DVELT_ADD_RCB=VeltAddRcb.cmake -DPROJECT=dir -DWORK=dir
#         -DGENERATOR=Ninja|"Unix Makefiles" -P velt_add_rcb.cmake
include("${CMAKE_CURRENT_LIST_DIR}/velt_add_rcb_support.cmake")
velt_test_need_generator("${GENERATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src/sub")
file(COPY "${PROJECT}/CMakeLists.txt" DESTINATION "${WORK}/src")
file(WRITE "${WORK}/src/app.rcl" "debug : a\n")
file(WRITE "${WORK}/src/sub/other.v2.cfg" "trace : all\n")
set(build "${WORK}/build")

# 823, then the lists' words with list i's triple at words 1+3i, then -1 -1 -1 1 0.
set(head "37030000")
set(tail "ffffffffffffffffffffffff0100000000000000")
string(REPEAT "00000000" 15 before_debug)
string(REPEAT "00000000" 9 after_debug)
set(debug_a "${head}${before_debug}000000000100000002000000${after_debug}${tail}6100")
string(REPEAT "00000000" 21 before_trace)
string(REPEAT "00000000" 3 after_trace)
set(trace_all "${head}${before_trace}010000000000000000000000${after_trace}${tail}")

velt_test_run(configure "${CMAKE_COMMAND}" -S "${WORK}/src" -B "${build}" -G "${GENERATOR}"
              "-DVELT_VELTC=${VELTC}" "-DVELT_ADD_RCB=${VELT_ADD_RCB}")
velt_test_run(build "${CMAKE_COMMAND}" --build "${build}")
velt_test_expect_bytes("${build}/out/app.rcb" "${debug_a}")
velt_test_expect_bytes("${build}/other.rcb" "${trace_all}")

# A file that is compiled again loses the mark.
velt_test_age("${WORK}")
file(WRITE "${build}/other.rcb" "mark")
file(WRITE "${WORK}/src/app.rcl" "debug : b\n")
velt_test_run(rebuild "${CMAKE_COMMAND}" --build "${build}" --verbose)
string(REPLACE "6100" "6200" debug_b "${debug_a}")
velt_test_expect_bytes("${build}/out/app.rcb" "${debug_b}")
velt_test_expect_bytes("${build}/other.rcb" "6d61726b")
# The commands run: veltc once, and no helper process for the file (a
# directory made, a comment echoed).
string(REGEX MATCHALL "[^\n]*--rcl=[^\n]*" commands "${out}")
set(want "\"?${VELTC}\"? --batch --quiet --diagnostics=gnu --rcl=${WORK}/src/app.rcl --rcb=${build}/out/app.rcb")
list(LENGTH commands count)
if(NOT count EQUAL 1 OR NOT commands MATCHES "${want}$")
  message(FATAL_ERROR "the rebuild ran other than veltc once on app.rcl:\n${out}")
endif()
# (Make runs a comment's echo silently: its text shows that it ran.)
if(out MATCHES "make_directory" OR (GENERATOR MATCHES "Make" AND out MATCHES "Generating|Compiling"))
  message(FATAL_ERROR "the rebuild ran a helper process for the file:\n${out}")
endif()

velt_test_run(null_build "${CMAKE_COMMAND}" --build "${build}" --verbose)
if(out MATCHES "--rcl=")
  message(FATAL_ERROR "a build with nothing changed compiled again:\n${out}")
endif()

# A fault in the RCL file: the build fails, and the message names the file
# and its line as a compiler's does.
velt_test_age("${WORK}")
file(WRITE "${WORK}/src/app.rcl" "debug : b\nthreshold : x\n")
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT "${out}${err}" MATCHES "${WORK}/src/app.rcl:2:[0-9]+: error: ")
  message(FATAL_ERROR "a faulty RCL file built (${status}) or its error named no file:\n${out}${err}")
endif()

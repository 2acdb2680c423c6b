# velt_add_rcb and unusual file names, with one generator: names with a blank,
# "$" or a quote build, and rebuild after an edit; names with a character that
# a build rule cannot carry stop at configure time, naming the file; so do
# two sources that would write one RCB file.
#   cmake -DVELTC=veltc -DVELT_ADD_RCB=VeltAddRcb.cmake -DWORK=dir
#         -DGENERATOR=Ninja|"Unix Makefiles" -P velt_add_rcb_names.cmake
include("${CMAKE_CURRENT_LIST_DIR}/velt_add_rcb_support.cmake")
velt_test_need_generator("${GENERATOR}")
file(REMOVE_RECURSE "${WORK}")

# project(NAME [CALLS]): writes WORK/NAME/CMakeLists.txt holding CALLS after
# the set-up.
function(write_project name calls)
  file(WRITE "${WORK}/${name}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(${name} NONE)\n"
       "include(\"${VELT_ADD_RCB}\")\n${calls}")
endfunction()
# The text of a CMake quoted argument holding text.
function(quoted out_var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  foreach(char "\"" "$" ";")
    string(REPLACE "${char}" "\\${char}" text "${text}")
  endforeach()
  set(${out_var} "\"${text}\"" PARENT_SCOPE)
endfunction()
function(configure name)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/${name}" -B "${WORK}/${name}/build"
                          -G "${GENERATOR}" "-DVELT_VELTC=${VELTC}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps a message's lines: compare with every run of blanks as one.
  string(REGEX REPLACE "[ \n]+" " " out "${out}${err}")
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# "debug : NAME" compiles to the header with the debug list's triple 0 1 LEN,
# then NAME and its NUL.
set(head "37030000")
set(tail "ffffffffffffffffffffffff0100000000000000")
string(REPEAT "00000000" 15 before_debug)
string(REPEAT "00000000" 9 after_debug)
function(debug_bytes out_var name)
  string(LENGTH "${name}x" size)
  string(HEX "${name}" name_hex)
  math(EXPR size_hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${size_hex}" 2 -1 size_hex)
  string(LENGTH "${size_hex}" digits)
  if(digits EQUAL 1)
    set(size_hex "0${size_hex}")
  endif()
  set(${out_var} "${head}${before_debug}0000000001000000${size_hex}000000${after_debug}${tail}${name_hex}00"
      PARENT_SCOPE)
endfunction()

# The names that both generators carry, in the RCL file's name and in the
# destination directory's.
set(carried "a b" "a$b" "a\"b" "a'b" "a b$c\"d'e")
set(calls "")
set(index 0)
foreach(name IN LISTS carried)
  file(WRITE "${WORK}/carried/${name}.rcl" "debug : one\n")
  quoted(source "${name}.rcl")
  quoted(destination "out ${name}")
  string(APPEND calls "velt_add_rcb(RCB_${index} SOURCE ${source} DESTINATION ${destination})\n"
                      "list(APPEND rcbs \"\${RCB_${index}}\")\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND calls "add_custom_target(rcbs ALL DEPENDS \${rcbs})\n")
write_project(carried "${calls}")
configure(carried)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring names that can be carried failed:\n${out}")
endif()
velt_test_run(build "${CMAKE_COMMAND}" --build "${WORK}/carried/build")
velt_test_age("${WORK}/carried")
debug_bytes(one "one")
foreach(name IN LISTS carried)
  velt_test_expect_bytes("${WORK}/carried/build/out ${name}/${name}.rcb" "${one}")
  file(WRITE "${WORK}/carried/${name}.rcl" "debug : two\n")
endforeach()
velt_test_run(rebuild "${CMAKE_COMMAND}" --build "${WORK}/carried/build")
debug_bytes(two "two")
foreach(name IN LISTS carried)
  velt_test_expect_bytes("${WORK}/carried/build/out ${name}/${name}.rcb" "${two}")
endforeach()

# Each name that one generator or the other cannot carry, as the RCL file and
# as the destination.
set(index 0)
foreach(char ";" "\\" "%" ":" "#")
  set(name "a${char}b")
  quoted(source "${name}.rcl")
  write_project(refused_${index} "velt_add_rcb(RCB SOURCE ${source})\n")
  configure(refused_${index})
  set(want "velt_add_rcb: the RCL file ${name}.rcl holds \"${char}\", which a build rule cannot carry; rename it")
  string(FIND "${out}" "${want}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${name}.rcl was not refused as \"${want}\" (${status}):\n${out}")
  endif()
  write_project(refused_dir_${index} "velt_add_rcb(RCB SOURCE app.rcl DESTINATION ${source})\n")
  configure(refused_dir_${index})
  set(want "velt_add_rcb: the destination ${name}.rcl holds \"${char}\"")
  string(FIND "${out}" "${want}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the destination ${name}.rcl was not refused as \"${want}\" (${status}):\n${out}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

# Two sources, one RCB file.
write_project(clash "velt_add_rcb(A SOURCE a/app.rcl DESTINATION rcb)\nadd_subdirectory(b)\n")
file(WRITE "${WORK}/clash/b/CMakeLists.txt" "velt_add_rcb(B SOURCE app.rcl DESTINATION ../rcb)\n")
configure(clash)
set(want "velt_add_rcb: a/app.rcl and b/app.rcl would both write ${WORK}/clash/build/rcb/app.rcb; give one a DESTINATION")
string(FIND "${out}" "${want}" at)
if(status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "two sources of one RCB file were not refused as \"${want}\" (${status}):\n${out}")
endif()

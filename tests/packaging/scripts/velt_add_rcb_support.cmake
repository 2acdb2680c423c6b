# Helpers of the velt_add_rcb test scripts.

# Runs the command ARGN; stops the script when it fails. Sets out to its
# standard output and error together.
function(velt_test_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

# Stops the script unless file holds exactly the bytes hex.
function(velt_test_expect_bytes file hex)
  file(READ "${file}" bytes HEX)
  if(NOT bytes STREQUAL hex)
    message(FATAL_ERROR "${file} holds ${bytes}, not ${hex}")
  endif()
endfunction()

# Ends the script with "skipped: ..." (the test's SKIP_REGULAR_EXPRESSION)
# when the build tool of generator is missing.
macro(velt_test_need_generator generator)
  if("${generator}" STREQUAL "Ninja")
    find_program(velt_test_tool ninja)
    set(velt_test_package ninja-build)
  else()
    find_program(velt_test_tool make)
    set(velt_test_package make)
  endif()
  if(NOT velt_test_tool)
    message("skipped: the ${generator} generator's tool is not installed (Debian package ${velt_test_package})")
    return()
  endif()
endmacro()

# Dates the RCL files an hour back and the RCB files half an hour, as if the
# build had run long ago: a file written within the same clock tick as the
# build would otherwise look no newer than the RCB file made from it.
function(velt_test_age dir)
  file(GLOB_RECURSE sources "${dir}/*.rcl" "${dir}/*.cfg")
  file(GLOB_RECURSE outputs "${dir}/*.rcb")
  foreach(kind sources outputs)
    if(kind STREQUAL sources)
      set(when "1 hour ago")
    else()
      set(when "30 minutes ago")
    endif()
    if(${kind})
      velt_test_run("dating the ${kind}" touch -d "${when}" ${${kind}})
    endif()
  endforeach()
endfunction()

# Stops the script unless the README shows the project file as written: its
# lines, each indented by four blanks, as one block.
function(velt_test_readme_shows readme file)
  file(READ "${readme}" text)
  file(STRINGS "${file}" lines)
  list(TRANSFORM lines PREPEND "    ")
  list(JOIN lines "\n" block)
  string(FIND "${text}" "\n${block}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the README does not show ${file} as written:\n${block}")
  endif()
endfunction()

# The hex bytes of the RCB file veltc writes for the RCL text.
function(velt_test_compile veltc work text result)
  file(WRITE "${work}/expected.rcl" "${text}")
  velt_test_run("compiling ${text}" "${veltc}" --batch --quiet "--rcl=${work}/expected.rcl"
                "--rcb=${work}/expected.rcb")
  file(READ "${work}/expected.rcb" bytes HEX)
  file(REMOVE "${work}/expected.rcl" "${work}/expected.rcb")
  set(${result} "${bytes}" PARENT_SCOPE)
endfunction()

# velt_add_rcb(OUTPUT_VAR SOURCE file.rcl [DESTINATION dir] [VERBOSE])
#
# Adds a custom command that compiles the RCL file SOURCE (relative to the
# current source directory) into BASE.rcb in DESTINATION (default: the current
# binary directory), BASE being the source's name up to its first ".". The
# command runs `veltc --batch --quiet --diagnostics=gnu --rcl=SOURCE
# --rcb=OUTPUT` and depends on SOURCE and on veltc, so that editing the RCL
# file rebuilds only its RCB file; an error names the RCL file and its line, as
# a compiler's does. VERBOSE leaves out --quiet, so that veltc's banner and DONE
# show. Sets OUTPUT_VAR to the RCB file's full path; list it in a target's
# DEPENDS.
#
# Stops at configure time, naming the file, when two calls would write the
# same RCB file, or when a path holds a character that one of the build tools
# cannot carry in a rule (see _velt_add_rcb_check_path).
#
# veltc is the variable VELT_VELTC if it is set (find_package(velt) sets it),
# else the target veltc if the project has one, else the program veltc found
# beside this file's prefix or on the PATH.

set(_VELT_ADD_RCB_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Refuses a path that a build rule of either generator cannot carry: ";"
# splits a CMake list, "\" is a directory separator to CMake, "#" stops the
# generation, ":" breaks Make's rules and "a:b" reads as a drive, and "%"
# makes a Make pattern of the rule, which then misses an edit of the RCL file.
# Blanks, quotes and "$" are quoted by both generators.
function(_velt_add_rcb_check_path what path)
  # cmake_parse_arguments keeps the ";" of an argument escaped.
  string(REPLACE "\\;" ";" path "${path}")
  if(path MATCHES ";")
    set(char ";")
  elseif(path MATCHES "[#%:\\\\]")
    set(char "${CMAKE_MATCH_0}")
  else()
    return()
  endif()
  message(FATAL_ERROR "velt_add_rcb: ${what} ${path} holds \"${char}\", "
                      "which a build rule cannot carry; rename it")
endfunction()

# A source as a message shows it: relative to the top source directory when
# it lies there.
function(_velt_add_rcb_shown out_var path)
  string(LENGTH "${CMAKE_SOURCE_DIR}/" length)
  string(SUBSTRING "${path}" 0 ${length} start)
  if(start STREQUAL "${CMAKE_SOURCE_DIR}/")
    string(SUBSTRING "${path}" ${length} -1 path)
  endif()
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

function(velt_add_rcb output_var)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "VERBOSE" "SOURCE;DESTINATION" "")
  if(NOT ARG_SOURCE)
    message(FATAL_ERROR "velt_add_rcb: SOURCE is required")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velt_add_rcb: unexpected arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  # As given first: CMake's path handling would split a path at ";".
  _velt_add_rcb_check_path("the RCL file" "${ARG_SOURCE}")
  if(ARG_DESTINATION)
    _velt_add_rcb_check_path("the destination" "${ARG_DESTINATION}")
  endif()
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_DESTINATION)
    get_filename_component(destination "${ARG_DESTINATION}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    set(destination "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  # The base name: the last component up to its first ".".
  get_filename_component(base "${source}" NAME)
  string(REGEX REPLACE "\\..*$" "" base "${base}")
  set(output "${destination}/${base}.rcb")
  _velt_add_rcb_check_path("the RCL file" "${source}")
  _velt_add_rcb_check_path("the RCB file" "${output}")

  # One RCB file, one source: CMake would only report a clash of rules.
  _velt_add_rcb_shown(shown_source "${source}")
  get_property(earlier GLOBAL PROPERTY "_velt_add_rcb_writer:${output}")
  if(earlier)
    message(FATAL_ERROR "velt_add_rcb: ${earlier} and ${shown_source} would both write "
                        "${output}; give one a DESTINATION")
  endif()
  set_property(GLOBAL PROPERTY "_velt_add_rcb_writer:${output}" "${shown_source}")

  if(DEFINED VELT_VELTC)
    set(veltc "${VELT_VELTC}")
    set(veltc_depends "${VELT_VELTC}")
  elseif(TARGET veltc)
    set(veltc "$<TARGET_FILE:veltc>")
    set(veltc_depends veltc)
  else()
    # Installed as PREFIX/share/cmake/velt/.
    find_program(VELT_VELTC_PROGRAM veltc HINTS "${_VELT_ADD_RCB_DIR}/../../../bin")
    if(NOT VELT_VELTC_PROGRAM)
      message(FATAL_ERROR "velt_add_rcb: veltc not found; set VELT_VELTC")
    endif()
    set(veltc "${VELT_VELTC_PROGRAM}")
    set(veltc_depends "${VELT_VELTC_PROGRAM}")
  endif()
  set(quiet --quiet)
  set(terminal "")
  if(ARG_VERBOSE)
    set(quiet "")
    set(terminal USES_TERMINAL)
  endif()
  # Under Make a comment is one more process per file (cmake -E
  # cmake_echo_color), about ten times veltc's own time, and CMake writes one
  # ("Generating ...") unless it is given an empty one; Ninja prints it itself.
  set(comment "")
  if(NOT CMAKE_GENERATOR MATCHES "Make")
    set(comment "Compiling RCL file ${shown_source}")
  endif()

  # Made now, so that no build step has to make it.
  file(MAKE_DIRECTORY "${destination}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${veltc}" --batch ${quiet} --diagnostics=gnu "--rcl=${source}" "--rcb=${output}"
    DEPENDS "${source}" ${veltc_depends}
    COMMENT "${comment}"
    ${terminal}
    VERBATIM)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

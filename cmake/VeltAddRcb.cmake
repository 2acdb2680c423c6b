# velt_add_rcb(OUTPUT_VAR SOURCE file.rcl [DESTINATION dir] [VERBOSE])
#
# Adds a custom command that compiles the RCL file SOURCE (relative to the
# current source directory) into BASE.rcb in DESTINATION (default: the current
# binary directory), BASE being the source's name up to its first ".". The
# command runs `veltc --batch --quiet --rcl=SOURCE --rcb=OUTPUT` and depends on
# SOURCE and on veltc, so that editing the RCL file rebuilds only its RCB file.
# VERBOSE leaves out --quiet, so that veltc's banner and DONE show. Sets
# OUTPUT_VAR to the RCB file's full path; list it in a target's DEPENDS.
#
# veltc is the variable VELT_VELTC if it is set, else the target veltc if the
# project has one, else the program veltc found beside this package's prefix
# or on the PATH.

set(_VELT_ADD_RCB_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(velt_add_rcb output_var)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "VERBOSE" "SOURCE;DESTINATION" "")
  if(NOT ARG_SOURCE)
    message(FATAL_ERROR "velt_add_rcb: SOURCE is required")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velt_add_rcb: unexpected arguments: ${ARG_UNPARSED_ARGUMENTS}")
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

  if(DEFINED VELT_VELTC)
    set(veltc "${VELT_VELTC}")
    set(veltc_depends "${VELT_VELTC}")
  elseif(TARGET veltc)
    set(veltc "$<TARGET_FILE:veltc>")
    set(veltc_depends veltc)
  else()
    # Installed as PREFIX/LIBDIR/cmake/rcb/, LIBDIR being lib or lib/<multiarch>.
    find_program(VELT_VELTC_PROGRAM veltc
                 HINTS "${_VELT_ADD_RCB_DIR}/../../../bin" "${_VELT_ADD_RCB_DIR}/../../../../bin")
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

  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${destination}"
    COMMAND "${veltc}" --batch ${quiet} "--rcl=${source}" "--rcb=${output}"
    DEPENDS "${source}" ${veltc_depends}
    COMMENT "Compiling RCL file ${ARG_SOURCE}"
    ${terminal}
    VERBATIM)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# The README's Meson project (projects/meson/meson.build, shown in the README
# as written), built with Meson against the installed tree: it finds veltc
# through rcb.pc's variable veltc, names gamma.v2.rcl's RCB file gamma.rcb as
# veltc would, rebuilds only the edited RCL file's RCB file, builds nothing
# when nothing changed, and a fault fails the build with the file, line and
# column of the error. Skipped without meson, ninja or pkg-config.
#   cmake -DBUILD_DIR=dir -DPROJECT=dir -DREADME=README.md -DWORK=dir -P meson_project.cmake
include("${CMAKE_CURRENT_LIST_DIR}/velt_add_rcb_support.cmake")
velt_test_readme_shows("${README}" "${PROJECT}/meson.build")
foreach(tool meson ninja pkg-config)
  find_program(tool_path ${tool})
  if(NOT tool_path)
    set(package ${tool})
    if(tool STREQUAL ninja)
      set(package ninja-build)
    endif()
    message("skipped: ${tool} is not installed (Debian package ${package})")
    return()
  endif()
  unset(tool_path CACHE)
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src/conf")
set(prefix "${WORK}/prefix")
velt_test_run(install "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
file(GLOB_RECURSE pc "${prefix}/*/rcb.pc")
get_filename_component(pc_dir "${pc}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
set(veltc "${prefix}/bin/veltc")

# rcb.pc names the installed compiler.
velt_test_run(pkg-config pkg-config --variable=veltc rcb)
string(STRIP "${out}" named)
file(REAL_PATH "${named}" named)
if(NOT named STREQUAL veltc)
  message(FATAL_ERROR "rcb.pc's veltc is ${named}, not ${veltc}")
endif()

file(COPY "${PROJECT}/meson.build" DESTINATION "${WORK}/src")
file(WRITE "${WORK}/src/conf/app.rcl" "debug : a\n")
file(WRITE "${WORK}/src/conf/gamma.v2.rcl" "trace : all\n")
velt_test_compile("${veltc}" "${WORK}" "debug : a\n" debug_a)
velt_test_compile("${veltc}" "${WORK}" "debug : b\n" debug_b)
velt_test_compile("${veltc}" "${WORK}" "trace : all\n" trace_all)
set(build "${WORK}/build")
velt_test_run(setup meson setup "${WORK}/src" "${build}")
velt_test_run(build meson compile -C "${build}")
velt_test_expect_bytes("${build}/app.rcb" "${debug_a}")
velt_test_expect_bytes("${build}/gamma.rcb" "${trace_all}")

# A file that is compiled again loses the mark.
velt_test_age("${WORK}/src")
velt_test_age("${build}")
file(WRITE "${build}/gamma.rcb" "mark")
file(WRITE "${WORK}/src/conf/app.rcl" "debug : b\n")
velt_test_run(rebuild meson compile -C "${build}" -v)
velt_test_expect_bytes("${build}/app.rcb" "${debug_b}")
velt_test_expect_bytes("${build}/gamma.rcb" "6d61726b")
string(REGEX MATCHALL "[^\n]*--rcl=[^\n]*" commands "${out}")
list(LENGTH commands count)
if(NOT count EQUAL 1 OR NOT commands MATCHES "/bin/veltc --batch --quiet --diagnostics=gnu --rcl=[^ ]*conf/app.rcl --rcb=app.rcb$")
  message(FATAL_ERROR "the rebuild ran other than the installed veltc once on app.rcl:\n${out}")
endif()

velt_test_run(null_build meson compile -C "${build}" -v)
if(out MATCHES "--rcl=")
  message(FATAL_ERROR "a build with nothing changed compiled again:\n${out}")
endif()

# A fault: the build fails, and the message names the file, line and column.
velt_test_age("${WORK}/src")
velt_test_age("${build}")
file(WRITE "${WORK}/src/conf/app.rcl" "debug : b\nthreshold : x\n")
execute_process(COMMAND meson compile -C "${build}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT "${out}${err}" MATCHES "(^|\n)[^\n]*conf/app.rcl:2:13: error: Number expected")
  message(FATAL_ERROR "a faulty RCL file built (${status}) or its error named no file:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")

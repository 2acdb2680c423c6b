# Run by cmake --install after librcb.so.1 is in place: under a system prefix
# (/usr/local, /usr) the dynamic loader finds a new library only once
# ldconfig has rebuilt its cache, so this runs it (as root; otherwise it
# says to). Not for a DESTDIR staging tree, whose packages run it themselves.
if("$ENV{DESTDIR}" STREQUAL "" AND CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
  find_program(ldconfig NAMES ldconfig PATHS /sbin /usr/sbin)
  set(status 1)
  if(ldconfig)
    execute_process(COMMAND ${ldconfig} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(status EQUAL 0)
    message(STATUS "Ran ldconfig: programs find librcb.so.1 in ${CMAKE_INSTALL_PREFIX}")
  else()
    message(STATUS "Run ldconfig as root: until then programs do not find librcb.so.1 in ${CMAKE_INSTALL_PREFIX}")
  endif()
endif()

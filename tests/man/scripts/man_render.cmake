# Renders one manual page with warnings on; fails on any warning and on a
# missing section.
#   cmake -DGROFF=groff -DLEXGROG=lexgrog -DPAGE=page.1 "-DSECTIONS=NAME;SYNOPSIS"
#         ["-DSEE_ALSO=rcb(3);rclfmt(1)"] -P man_render.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -P-cbu ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${GROFF} on ${PAGE} (status ${status}):\n${warnings}")
endif()
foreach(section IN LISTS SECTIONS)
  if(NOT text MATCHES "\n${section}\n")
    message(FATAL_ERROR "${PAGE} has no section ${section}")
  endif()
endforeach()

# man-db reads the NAME section for whatis and apropos.
execute_process(COMMAND ${LEXGROG} ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE summary ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LEXGROG} cannot read the NAME section of ${PAGE}:\n${summary}${errors}")
endif()

# The pages SEE ALSO must name (-DSEE_ALSO="rcb(3);rclfmt(1)"), where given.
string(FIND "${text}" "\nSEE ALSO\n" at)
if(SEE_ALSO AND at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no SEE ALSO")
endif()
string(SUBSTRING "${text}" ${at} -1 see_also)
foreach(page IN LISTS SEE_ALSO)
  string(FIND "${see_also}" "${page}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the SEE ALSO of ${PAGE} does not name ${page}:${see_also}")
  endif()
endforeach()

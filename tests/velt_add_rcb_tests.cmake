# velt_add_rcb in projects of their own, with each generator: builds, rebuilds
# only what changed, carries or refuses unusual file names, refuses two
# sources for one RCB file.
foreach(generator Ninja "Unix Makefiles")
  string(REGEX REPLACE " .*" "" short "${generator}")
  add_test(NAME VeltAddRcb.RebuildsOnlyTheEditedFile.${short}
    COMMAND ${CMAKE_COMMAND} -DVELTC=$<TARGET_FILE:veltc>
      -DVELT_ADD_RCB=${PROJECT_SOURCE_DIR}/cmake/VeltAddRcb.cmake
      -DPROJECT=${CMAKE_CURRENT_SOURCE_DIR}/velt_add_rcb
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/velt_add_rcb_${short}
      -DGENERATOR=${generator}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/velt_add_rcb.cmake)
  add_test(NAME VeltAddRcb.Names.${short}
    COMMAND ${CMAKE_COMMAND} -DVELTC=$<TARGET_FILE:veltc>
      -DVELT_ADD_RCB=${PROJECT_SOURCE_DIR}/cmake/VeltAddRcb.cmake
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/velt_add_rcb_names_${short}
      -DGENERATOR=${generator}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/velt_add_rcb_names.cmake)
  set_tests_properties(VeltAddRcb.RebuildsOnlyTheEditedFile.${short} VeltAddRcb.Names.${short}
    PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: " TIMEOUT 120)
endforeach()

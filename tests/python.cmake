# The Python module over the built librcb.so.1, with pytest (Debian package
# python3-pytest; skipped without it). A sanitizer build's library needs its
# runtime loaded first, so this runs in the plain builds only.
if(NOT VELT_SANITIZE)
  add_test(NAME python.rcb
    COMMAND sh -c "\"$0\" -c 'import pytest' 2>/dev/null || { echo 'python3 with pytest is not installed (Debian package python3-pytest): skipped'; exit 77; }; exec \"$0\" -m pytest -q -p no:cacheprovider \"$1\""
            ${VELT_PYTHON} ${PROJECT_SOURCE_DIR}/python/tests)
  set_tests_properties(python.rcb PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:rcb>;PYTHONPATH=${PROJECT_SOURCE_DIR}/python;PYTHONDONTWRITEBYTECODE=1")
endif()

# The Python example answers as the C one does.
if(NOT VELT_SANITIZE)
  add_test(NAME rcb.example.python
    COMMAND sh -c "command -v \"$0\" >/dev/null || { echo 'python3 is not installed: skipped'; exit 77; }; exec \"$@\""
            ${VELT_PYTHON} ${CMAKE_COMMAND} -DVELTC=$<TARGET_FILE:veltc>
            "-DEXAMPLE=${VELT_PYTHON};${PROJECT_SOURCE_DIR}/examples/rcb_example.py"
            -DRCL=${PROJECT_SOURCE_DIR}/examples/app.rcl -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/rcb_expected.txt
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/rcb_example_python -P ${CMAKE_CURRENT_SOURCE_DIR}/rcb_example.cmake)
  set_tests_properties(rcb.example.python PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:rcb>;PYTHONPATH=${PROJECT_SOURCE_DIR}/python;PYTHONDONTWRITEBYTECODE=1")
endif()

# Debian packages, one per install component:
#   tools    velt-tools   the programs, their manual pages, bash completion, editor files
#   runtime  librcb1      the RCB library (versioned soname)
#   dev      librcb-dev   header, static library, pkg-config file, CMake package, rcb(3)
# Build them with the "package" workflow preset (VELT_PACKAGE=ON), which also
# installs what a Debian package must carry: compressed manual pages, and a
# copyright file and changelog for each package.

set(VELT_MAINTAINER "Veltrane Tools Maintainers <maintainers@veltrane.invalid>")
# ORDER: the components and their package names, side by side.
set(VELT_PACKAGE_COMPONENTS tools runtime dev)
set(VELT_PACKAGE_NAMES velt-tools librcb1 librcb-dev)

if(VELT_PACKAGE)
  # Native package: the changelog is installed as changelog.gz, gzip -n
  # keeps the bytes the same from build to build.
  find_program(VELT_GZIP gzip REQUIRED)
  set(doc_dir ${CMAKE_BINARY_DIR}/package-doc)
  foreach(component package IN ZIP_LISTS VELT_PACKAGE_COMPONENTS VELT_PACKAGE_NAMES)
    set(PACKAGE ${package})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${doc_dir}/${package}/changelog @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_dir}/${package}/copyright @ONLY)
    execute_process(COMMAND ${VELT_GZIP} -n -9 -f ${doc_dir}/${package}/changelog COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${doc_dir}/${package}/copyright ${doc_dir}/${package}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/velt-tools.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME velt-tools COMPONENT tools)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Veltrane")
set(CPACK_PACKAGE_CONTACT ${VELT_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${VELT_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://veltrane.invalid/tools")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME velt-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "run-time control tools of the Veltrane language
veltc compiles an RCL control file, which says which run-time checks
(preconditions, postconditions, invariants, loop invariants and variants,
check and debug instructions, tracing) are on for which names, into the
binary RCB file that a program's run-time system reads. rcbdump prints an
RCB file back as RCL text. errtrap runs a command with its output sent to
files and removes them when the command succeeds.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME librcb1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A shlibs file for the library package (only it holds a shared library).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/runtime/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "reader of Veltrane RCB run-time control files
A C library that run-time systems link to read an RCB file and ask, for
each kind of run-time check, whether it is on for a name, and for the
file's numbers and switches.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME librcb-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "librcb1 (= ${PROJECT_VERSION}), velt-tools (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "reader of Veltrane RCB run-time control files (development files)
The header, the static library, the pkg-config file and the CMake package
of the RCB reader library. The CMake package also offers velt_add_rcb,
which compiles RCL files into RCB files as part of a build.")

include(CPack)

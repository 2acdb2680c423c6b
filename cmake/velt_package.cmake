# Installs the CMake package velt with the tools: share/cmake/velt/ holds
# veltConfig.cmake, its version file and VeltAddRcb.cmake, the same for every
# architecture.
include(CMakePackageConfigHelpers)
set(VELT_CMAKE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/velt)
set(velt_package_dir ${CMAKE_BINARY_DIR}/velt-package)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/veltConfig.cmake.in
  ${velt_package_dir}/veltConfig.cmake
  INSTALL_DESTINATION ${VELT_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${velt_package_dir}/veltConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${velt_package_dir}/veltConfig.cmake ${velt_package_dir}/veltConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VeltAddRcb.cmake
  DESTINATION ${VELT_CMAKE_DIR} COMPONENT tools)

# The library as its users meet it: the sample host (examples/), the kzd layout tool
# (tools/kzd/), the versioned shared library, installation and the CMake and pkg-config
# packages.
set(KZUI_VERSION 0.1.0)
set(KZUI_SOVERSION 0)
string(REPLACE ";" " " KZ_SAN_FLAGS_TEXT "${KZ_SAN_FLAGS}")

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# ---- the shared library's version: soname on Linux, version resource on Windows ----
if(WIN32)
  enable_language(RC)
  string(REPLACE "." "," KZUI_VERSION_COMMAS "${KZUI_VERSION},0")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kzui.rc.in ${CMAKE_BINARY_DIR}/kzui.rc @ONLY)
  target_sources(kzui PRIVATE ${CMAKE_BINARY_DIR}/kzui.rc)
else()
  set_target_properties(kzui PROPERTIES VERSION ${KZUI_VERSION} SOVERSION ${KZUI_SOVERSION})
endif()
# What a program linking kzui::kzui needs: the public headers.
target_include_directories(kzui INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
                                          $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# Programs that link the DLL find it beside them in the build tree, as they do when installed.
function(kz_dll_beside target)
  if(WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:kzui> $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()

# The thread-test build holds the thread tests alone.
if(KZUI_TSAN)
  return()
endif()

add_subdirectory(examples)
add_subdirectory(tools/kzd)

# ---- installation ----
set(KZUI_HEADERS include/kzui/kzui.h include/kzui/protocol.h include/kzui/platform_types.h)
if(NOT WIN32)
  list(APPEND KZUI_HEADERS include/kzui/headless.h)
endif()
install(FILES ${KZUI_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kzui)
install(TARGETS kzui EXPORT kzuiTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS kzd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT kzuiTargets NAMESPACE kzui:: FILE kzuiTargets.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kzui)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kzuiConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/kzuiConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kzui)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kzuiConfigVersion.cmake
                                 VERSION ${KZUI_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kzuiConfig.cmake ${CMAKE_BINARY_DIR}/kzuiConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kzui)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kzui.pc.in ${CMAKE_BINARY_DIR}/kzui.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kzui.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# ---- tests of the host, the tool and the package ----
if(KZUI_TESTS)
  add_subdirectory(tests/examples)
  add_subdirectory(tests/kzd)
  add_subdirectory(tests/package)
endif()

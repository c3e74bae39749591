# The library as its users meet it: the versioned shared library, installation (with the
# documentation), the CMake and pkg-config packages and the release archives. The top
# CMakeLists.txt adds the sample host and the kzd tool (installed beside the library).
set(KZUI_VERSION ${PROJECT_VERSION})
set(KZUI_SOVERSION 0)
# The copyright line of the licence, for the version resources of kzui.dll and kzd.exe.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE KZUI_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REPLACE ";" " " KZ_SAN_FLAGS_TEXT "${KZ_SAN_FLAGS}")

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The two Windows targets differ in the word size alone: it names the package (win32, win64)
# and the machine of the Microsoft-style import libraries.
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KZ_WINDOWS_SYSTEM win64)
    set(KZ_DLLTOOL_MACHINE i386:x86-64)
  else()
    set(KZ_WINDOWS_SYSTEM win32)
    set(KZ_DLLTOOL_MACHINE i386)
  endif()
endif()
math(EXPR KZ_WORD_BITS "${CMAKE_SIZEOF_VOID_P} * 8")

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

# kz_msvc_import_library(TARGET DEF): TARGET.lib, the import library of the DLL TARGET for
# the Microsoft linker (and lld-link), installed beside it in lib/; libTARGET.dll.a serves the
# GNU linkers only. It is made from the list of exports DEF that the DLL is linked with, by
# llvm-dlltool for the target's machine, whose short import members a /SAFESEH link (Visual
# Studio's default for Win32) accepts; binutils' dlltool makes members that such a link refuses.
function(kz_msvc_import_library target def)
  if(NOT WIN32)
    return()
  endif()
  find_program(KZ_LLVM_DLLTOOL NAMES llvm-dlltool)
  if(NOT KZ_LLVM_DLLTOOL)
    message(WARNING "llvm-dlltool not found (Debian: llvm): ${target}.lib, the import library "
                    "for the Microsoft linker, is not made")
    return()
  endif()
  set(lib ${CMAKE_BINARY_DIR}/${target}.lib)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${KZ_LLVM_DLLTOOL} -m ${KZ_DLLTOOL_MACHINE} -d ${def} -D $<TARGET_FILE_NAME:${target}>
            -l ${lib}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${target}_msvc_import_library ALL DEPENDS ${lib})
  install(FILES ${lib} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# The thread-test build holds the thread tests alone.
if(KZUI_TSAN)
  return()
endif()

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
install(EXPORT kzuiTargets NAMESPACE kzui:: FILE kzuiTargets.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kzui)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kzuiConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/kzuiConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kzui)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kzuiConfigVersion.cmake
                                 VERSION ${KZUI_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kzuiConfig.cmake ${CMAKE_BINARY_DIR}/kzuiConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kzui)
# kzui.pc names its directories from where pkg-config finds it, so an installation moved
# (or installed with --prefix) elsewhere still gives the right flags.
file(RELATIVE_PATH KZ_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KZ_PC_TO_PREFIX "${KZ_PC_TO_PREFIX}")
file(RELATIVE_PATH KZ_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KZ_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
# pkg-config knows nothing of word sizes, so the flags it gives include a header that stops
# a compiler of the other word size at once; find_package refuses such a project through the
# version file.
configure_file(${CMAKE_CURRENT_LIST_DIR}/kzui_word_size.h.in ${CMAKE_BINARY_DIR}/kzui_word_size.h @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kzui_word_size.h DESTINATION ${CMAKE_INSTALL_LIBDIR}/kzui)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kzui.pc.in ${CMAKE_BINARY_DIR}/kzui.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kzui.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The import library for the Microsoft linker.
kz_msvc_import_library(kzui ${CMAKE_SOURCE_DIR}/src/kzui.def)

# ---- the documentation: the pages, the reference, the examples and the licence (kzd.1
# among the pages, which link to it); the man page of kzd also where man pages are read ----
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
  # A Windows package is unpacked rather than installed: its licence and a README that points
  # into it stand at the top too.
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package_readme.md.in ${CMAKE_BINARY_DIR}/README.md @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/README.md DESTINATION .)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/docs/kzd.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# ---- release packages (./run package): kzui-VERSION-win32.zip, kzui-VERSION-win64.zip,
# kzui-VERSION-linux-x86_64.tar.gz: everything installed, whatever library the install rules add ----
if(WIN32)
  set(KZ_PACKAGE_SYSTEM ${KZ_WINDOWS_SYSTEM})
  set(CPACK_GENERATOR ZIP)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" KZ_PACKAGE_SYSTEM)
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME kzui)
set(CPACK_PACKAGE_VENDOR "The kzui developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "the core of a retained-mode user-interface framework")
set(KZ_PACKAGE_NAME kzui-${KZUI_VERSION}-${KZ_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_FILE_NAME ${KZ_PACKAGE_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
# ./run package reads the name of the archive the tree makes.
file(WRITE ${CMAKE_BINARY_DIR}/kzui-package-name "${KZ_PACKAGE_NAME}\n")


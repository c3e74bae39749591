# 32-bit Windows (i386) through mingw-w64: kzui.dll for 32-bit programs.
set(KZ_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_w64_toolchain.cmake)

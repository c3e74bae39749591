# 64-bit Windows (x64, LLP64) through mingw-w64: kzui.dll for 64-bit programs.
set(KZ_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_w64_toolchain.cmake)

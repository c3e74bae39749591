# What the two Windows toolchain files share: mingw-w64 for KZ_MINGW_PROCESSOR (i686 or x86_64),
# its posix threading model (std::mutex, GoogleTest), by name, since the default win32 model
# has neither. The top CMakeLists.txt links the runtime statically for both.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KZ_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${KZ_MINGW_PROCESSOR}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${KZ_MINGW_PROCESSOR}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${KZ_MINGW_PROCESSOR}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KZ_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Every Windows program runs through wine_lane.sh, which gives it a wineserver of its own in
# the test runs of ./run (and, for 64-bit programs, the 64-bit loader).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_lane.sh)

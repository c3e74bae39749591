# Checks a release package the way its users use it. Run with -P and
#   -DPACKAGE=build/package/kzui-VERSION-SYSTEM.zip or .tar.gz   the archive
#   -DTREE=the release tree that made it (its tools: objdump, nm, readelf)
#   -DSOURCE_DIR=the source tree (the export list, the export check, the toolchain file)
#   -DWORK=a scratch folder, emptied first
# The Windows packages' programs run under Wine (the caller provides the display and a prefix
# of the package's word size).
# Windows (win32: i386, win64: x64): every program and DLL is stripped and of the package's
# machine; the DLL exports exactly the interface and imports only system DLLs; a client linked
# by lld-link against lib/kzui.lib alone (with /SAFESEH for i386, as Visual Studio links Win32
# programs) loads a layout; the consumer builds with mingw against the CMake package and with
# kzui.pc's flags; bin/kzd.exe checks a layout; both the CMake package and kzui.pc refuse a
# build for the other word size.
# Linux: the same for the shared library and kzd (stripped, the soname, a RUNPATH relative to
# the tool); the consumer builds with pkg-config and with find_package, and it and bin/kzd run
# from the unpacked folder with no environment at all; kzui.pc refuses a 32-bit compile.
# Both: kzui.pc names the unpacked folders alone.
include(${CMAKE_CURRENT_LIST_DIR}/steps.cmake)

get_filename_component(archive_name ${PACKAGE} NAME)
if(NOT archive_name MATCHES "^(kzui-([0-9.]+)-([a-z0-9_-]+))\\.(zip|tar\\.gz)$")
  message(FATAL_ERROR "${PACKAGE} is not named kzui-VERSION-SYSTEM.zip or .tar.gz")
endif()
set(name ${CMAKE_MATCH_1})
set(version ${CMAKE_MATCH_2})
set(system ${CMAKE_MATCH_3})
set(windows FALSE)
if(CMAKE_MATCH_4 STREQUAL "zip")
  set(windows TRUE)
endif()
# A Windows package's word size, from its name: the toolchain that uses it, the one of the
# other word size (which must be refused), the machine of its import libraries and programs.
if(system STREQUAL "win32")
  set(pointer_size 4)
  set(toolchain ${SOURCE_DIR}/cmake/i686-w64-mingw32.cmake)
  set(other_toolchain ${SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake)
  set(dlltool_machine i386)
  set(pe_format pei-i386)
  set(lld_machine x86)
elseif(system STREQUAL "win64")
  set(pointer_size 8)
  set(toolchain ${SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake)
  set(other_toolchain ${SOURCE_DIR}/cmake/i686-w64-mingw32.cmake)
  set(dlltool_machine i386:x86-64)
  set(pe_format pei-x86-64)
  set(lld_machine x64)
elseif(windows)
  message(FATAL_ERROR "${archive_name}: a Windows package is win32 or win64, not ${system}")
else()
  set(pointer_size 8)
endif()
load_cache(${TREE} READ_WITH_PREFIX tree_ CMAKE_OBJDUMP CMAKE_NM CMAKE_READELF)

# Unpacked as a user unpacks it, into a folder of its own: the archive holds one folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)
if(windows)
  find_program(UNZIP unzip REQUIRED)
  run(${UNZIP} -q ${PACKAGE} -d ${WORK}/unpacked)
else()
  run(tar -xzf ${PACKAGE} -C ${WORK}/unpacked)
endif()
file(GLOB top RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
if(NOT top STREQUAL name)
  message(FATAL_ERROR "${archive_name} holds ${top}, not the one folder ${name}")
endif()
set(root ${WORK}/unpacked/${name})
set(examples ${root}/share/doc/kzui/examples)

expect_files(${root} ${archive_name}
  include/kzui/kzui.h include/kzui/protocol.h include/kzui/platform_types.h
  lib/cmake/kzui/kzuiConfig.cmake lib/cmake/kzui/kzuiConfigVersion.cmake lib/cmake/kzui/kzuiTargets.cmake
  lib/pkgconfig/kzui.pc share/doc/kzui/README.md share/doc/kzui/LICENSE share/doc/kzui/reference
  share/doc/kzui/examples/CMakeLists.txt share/doc/kzui/examples/main.c share/doc/kzui/examples/button.kzd
  share/kzui/editors/nvim/ftdetect/kzd.vim share/kzui/editors/nvim/syntax/kzd.vim
  share/kzui/editors/helix/languages.toml)
if(windows)
  expect_files(${root} ${archive_name} bin/kzui.dll bin/kzd.exe lib/kzui.lib lib/libkzui.dll.a LICENSE
    README.md bin/kzwidgets.dll lib/kzwidgets.lib lib/libkzwidgets.dll.a)
  set(library ${root}/bin/kzui.dll)
  # Every program and library the package ships, whatever the install rules put there.
  file(GLOB stripped ${root}/bin/*.dll ${root}/bin/*.exe)
  foreach(binary IN LISTS stripped)
    run(${tree_CMAKE_OBJDUMP} -f ${binary})
    if(NOT run_output MATCHES "file format ${pe_format}\n")
      message(FATAL_ERROR "${binary} is not ${pe_format}, the machine of ${archive_name}:\n${run_output}")
    endif()
  endforeach()
else()
  expect_files(${root} ${archive_name} lib/libkzui.so lib/libkzui.so.${version} bin/kzd
    include/kzui/headless.h share/man/man1/kzd.1)
  set(library ${root}/lib/libkzui.so.${version})
  set(stripped ${library} ${root}/bin/kzd)
endif()

# Every path a packaged page names is in the package, or in another platform's (listed from
# the archives beside this one, those that are there), or marked as the source tree's.
get_filename_component(package_dir ${PACKAGE} DIRECTORY)
file(GLOB siblings ${package_dir}/kzui-${version}-*.zip ${package_dir}/kzui-${version}-*.tar.gz)
list(REMOVE_ITEM siblings ${PACKAGE})
set(other_list "")
foreach(sibling IN LISTS siblings)
  if(sibling MATCHES "\\.zip$")
    find_program(UNZIP unzip REQUIRED)
    run(${UNZIP} -Z1 ${sibling})
  else()
    run(tar -tzf ${sibling})
  endif()
  if(NOT other_list)
    set(other_list ${WORK}/other-package.txt)
    file(WRITE ${other_list} "")
  endif()
  file(APPEND ${other_list} "${run_output}")
endforeach()
find_program(PYTHON3 python3 REQUIRED)
run(${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_doc_paths.py ${root} ${other_list})

# A release build, stripped: no debug sections.
foreach(binary IN LISTS stripped)
  run(${tree_CMAKE_OBJDUMP} -h ${binary})
  if(run_output MATCHES "[ \t](\\.z?debug[^ \t\n]*)")
    message(FATAL_ERROR "${binary} carries debug sections (${CMAKE_MATCH_1}): it is not stripped")
  endif()
endforeach()
# Exactly the interface; on Windows, no imports beyond the system's DLLs.
run(${CMAKE_COMMAND} -DLIB=${library} -DWIN32_TARGET=${windows} -DPOINTER_SIZE=${pointer_size} -DNM=${tree_CMAKE_NM}
    -DOBJDUMP=${tree_CMAKE_OBJDUMP} -DREADELF=${tree_CMAKE_READELF} -DDEF=${SOURCE_DIR}/src/kzui.def
    -DKIT=${SOURCE_DIR}/tests/headless_exports.txt -P ${SOURCE_DIR}/tests/check_exports.cmake)

# kzui.pc, found where the archive was unpacked, names the unpacked folders alone.
pkg_config_flags(${root}/lib/pkgconfig pc_flags)
get_filename_component(real_root ${root} REALPATH)
set(pc_include "")
set(pc_forced "")
set(after_include FALSE)
foreach(flag IN LISTS pc_flags)
  if(after_include)
    # -include FILE: the header that refuses the other word size.
    get_filename_component(file "${flag}" REALPATH)
    string(FIND "${file}" "${real_root}/" at)
    if(NOT at EQUAL 0 OR NOT EXISTS "${file}")
      message(FATAL_ERROR "kzui.pc includes ${flag}, which is no file of the unpacked package")
    endif()
    set(pc_forced ${file})
    set(after_include FALSE)
  elseif(flag STREQUAL "-include")
    set(after_include TRUE)
  elseif(flag MATCHES "^-([IL])(.*)$")
    get_filename_component(dir "${CMAKE_MATCH_2}" REALPATH)
    string(FIND "${dir}/" "${real_root}/" at)
    if(NOT at EQUAL 0 OR NOT IS_DIRECTORY "${dir}")
      message(FATAL_ERROR "kzui.pc gives ${flag}, which is no folder of the unpacked package")
    endif()
    if(CMAKE_MATCH_1 STREQUAL "I" AND EXISTS ${dir}/kzui/kzui.h)
      set(pc_include ${dir})
    endif()
  endif()
endforeach()
if(NOT pc_include OR NOT pc_forced)
  message(FATAL_ERROR "kzui.pc gives ${pc_flags}: no folder with kzui/kzui.h, or no word-size header")
endif()

# expect_refused(WHAT REASON COMMAND...): the command fails, and its output matches REASON.
function(expect_refused what reason)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${reason}")
    message(FATAL_ERROR "${what} was not refused for its word size (exit ${rc}):\n${out}\n${err}")
  endif()
endfunction()
# What the refusals say: the version file's "version: V (64bit)", the word-size header's error.
math(EXPR bits "${pointer_size} * 8")
set(cmake_refusal "version: ${version} \\(${bits}bit\\)")
set(pc_refusal "this kzui package is for ${bits}-bit programs")

if(windows)
  include(${toolchain})
  set(wine ${CMAKE_CROSSCOMPILING_EMULATOR})

  # The layout tool runs from the package's bin/, beside its DLL, and says its version.
  run(${wine} ${root}/bin/kzd.exe check ${examples}/button.kzd)
  run(${wine} ${root}/bin/kzd.exe --version)
  if(NOT run_output MATCHES "^kzd ${version}\r?\n$")
    message(FATAL_ERROR "kzd.exe --version says \"${run_output}\", not kzd ${version}")
  endif()
  # Both carry a version resource with the version and the licence's copyright line, where
  # the file's properties show them.
  file(STRINGS ${SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  foreach(binary kzui.dll kzd.exe)
    file(READ ${root}/bin/${binary} bytes HEX)
    foreach(pair "LegalCopyright=${copyright}" "FileVersion=${version}" "OriginalFilename=${binary}")
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 key)
      list(GET pair 1 value)
      # VS_VERSIONINFO strings: UTF-16LE key, NUL, padding to 32 bits, then the value.
      foreach(text key value)
        string(HEX "${${text}}" hex)
        string(REGEX REPLACE "(..)" "\\100" ${text}_utf16 "${hex}")
      endforeach()
      if(NOT bytes MATCHES "${key_utf16}0000(0000)?${value_utf16}0000")
        message(FATAL_ERROR "${binary} has no version string ${key} = ${value}")
      endif()
    endforeach()
  endforeach()

  # A client of the Microsoft toolchain: the object as cl would make it (cdecl, no C runtime),
  # linked by lld-link against kzui.lib and the system's import libraries (made the way the
  # Windows SDK's are, short import members), nothing of mingw's. The lists of system functions
  # carry the i386 names' stdcall decorations (@N), which x64 names do not have.
  find_program(LLD_LINK lld-link REQUIRED)
  find_program(LLVM_DLLTOOL llvm-dlltool REQUIRED)
  set(client ${WORK}/msvc_client)
  file(MAKE_DIRECTORY ${client})
  foreach(system_library kernel32 user32)
    set(def ${CMAKE_CURRENT_LIST_DIR}/${system_library}.def)
    if(pointer_size EQUAL 8)
      file(READ ${def} exports)
      string(REGEX REPLACE "@[0-9]+\n" "\n" exports "${exports}")
      set(def ${client}/${system_library}.def)
      file(WRITE ${def} "${exports}")
    endif()
    run(${LLVM_DLLTOOL} -m ${dlltool_machine} -k -d ${def} -l ${client}/${system_library}.lib)
  endforeach()
  run(${CMAKE_C_COMPILER} -std=c99 -Wall -Wextra -Werror -O2 -ffreestanding -fno-stack-protector
      -mno-stack-arg-probe -DKZUI_DLLIMPORT -I${root}/include -c ${CMAKE_CURRENT_LIST_DIR}/msvc_client.c
      -o ${client}/msvc_client.obj)
  # /SAFESEH exists for i386 alone: Visual Studio's Win32 default, checked as it links.
  set(safeseh "")
  if(pointer_size EQUAL 4)
    set(safeseh /safeseh)
  endif()
  run(${LLD_LINK} /nologo /machine:${lld_machine} ${safeseh} /subsystem:console /entry:ClientMain
      /nodefaultlib /out:${client}/msvc_client.exe ${client}/msvc_client.obj ${root}/lib/kzui.lib
      ${client}/kernel32.lib ${client}/user32.lib)
  file(COPY ${root}/bin/kzui.dll DESTINATION ${client})
  # A layout of the library's own classes: the client registers none of its own.
  run(${wine} ${client}/msvc_client.exe ${CMAKE_CURRENT_LIST_DIR}/plain)
  if(NOT run_output MATCHES "initialised; created an element\nloaded the layout\ndone\n")
    message(FATAL_ERROR "the client linked with kzui.lib did not finish:\n${run_output}")
  endif()
  # The widget library the same way: against kzwidgets.lib and kzui.lib.
  run(${CMAKE_C_COMPILER} -std=c99 -Wall -Wextra -Werror -O2 -ffreestanding -fno-stack-protector
      -mno-stack-arg-probe -DKZUI_DLLIMPORT -DKZWIDGETS_DLLIMPORT -I${root}/include -c
      ${CMAKE_CURRENT_LIST_DIR}/msvc_widgets_client.c -o ${client}/msvc_widgets_client.obj)
  run(${LLD_LINK} /nologo /machine:${lld_machine} ${safeseh} /subsystem:console /entry:ClientMain
      /nodefaultlib /out:${client}/msvc_widgets_client.exe ${client}/msvc_widgets_client.obj
      ${root}/lib/kzwidgets.lib ${root}/lib/kzui.lib ${client}/kernel32.lib)
  file(COPY ${root}/bin/kzwidgets.dll DESTINATION ${client})
  run(${wine} ${client}/msvc_widgets_client.exe)
  if(NOT run_output MATCHES "widgets initialised\npainted a picture\ndone\n")
    message(FATAL_ERROR "the client linked with kzwidgets.lib did not finish:\n${run_output}")
  endif()

  # The consumer, built by mingw through the package's CMake files, and with kzui.pc's flags.
  build_consumer(${examples} ${WORK}/consumer ${root} ${version} ${toolchain} "")
  run(${wine} ${WORK}/consumer/consumer.exe ${examples}/button)
  expect_clicked("the consumer built against ${archive_name}")
  unicode_layouts(${examples} unicode_base)
  run(${wine} ${WORK}/consumer/consumer.exe "${unicode_base}")
  expect_clicked("the consumer given a non-ASCII path")
  set(consumer_pc ${WORK}/consumer_pc)
  file(MAKE_DIRECTORY ${consumer_pc})
  run(${CMAKE_C_COMPILER} -std=c99 -Wall -Werror -DKZUI_EXPECTED_VERSION="${version}" ${examples}/main.c
      ${pc_flags} -luser32 -lgdi32 -lversion -static-libgcc -o ${consumer_pc}/consumer_pc.exe)
  file(COPY ${root}/bin/kzui.dll DESTINATION ${consumer_pc})
  run(${wine} ${consumer_pc}/consumer_pc.exe ${examples}/button)
  expect_clicked("the pkg-config build against ${archive_name}")

  # The other word size's compiler: find_package passes the package over, kzui.pc's flags stop
  # the compile.
  file(REMOVE_RECURSE ${WORK}/other)
  expect_refused("find_package(kzui) from the other word size's toolchain" "${cmake_refusal}"
    ${CMAKE_COMMAND} -S ${examples} -B ${WORK}/other -G Ninja -DCMAKE_PREFIX_PATH=${root}
    -DCMAKE_TOOLCHAIN_FILE=${other_toolchain})
  unset(CMAKE_C_COMPILER)
  include(${other_toolchain})
  expect_refused("kzui.pc's flags with the other word size's compiler" "${pc_refusal}"
    ${CMAKE_C_COMPILER} -std=c99 -fsyntax-only ${examples}/main.c ${pc_flags})
else()
  # The tool finds the library from where it stands, with no environment at all.
  run(${tree_CMAKE_OBJDUMP} -p ${root}/bin/kzd)
  if(NOT run_output MATCHES "RUNPATH +\\$ORIGIN/\\.\\./lib\n")
    message(FATAL_ERROR "bin/kzd has no RUNPATH \$ORIGIN/../lib:\n${run_output}")
  endif()
  run(env -i ${root}/bin/kzd check ${examples}/button.kzd)
  run(env -i ${root}/bin/kzd --version)
  if(NOT run_output STREQUAL "kzd ${version}\n")
    message(FATAL_ERROR "bin/kzd --version says \"${run_output}\", not kzd ${version}")
  endif()
  run(${tree_CMAKE_OBJDUMP} -p ${library})
  if(NOT run_output MATCHES "SONAME +(libkzui\\.so\\.[0-9]+)\n")
    message(FATAL_ERROR "${library} has no soname:\n${run_output}")
  endif()
  expect_files(${root} ${archive_name} lib/${CMAKE_MATCH_1})

  # The consumer, built with the flags pkg-config gives and through find_package.
  find_program(CC NAMES cc gcc REQUIRED)
  run(${CC} -std=c99 -Wall -Werror -DKZUI_EXPECTED_VERSION="${version}" ${examples}/main.c ${pc_flags}
      -Wl,-rpath,${root}/lib -o ${WORK}/consumer_pc)
  run(env -i ${WORK}/consumer_pc ${examples}/button)
  expect_clicked("the pkg-config build against ${archive_name}")
  # A host that counts every kind of leak: after KZUninit and KZHReset nothing of the library
  # or the kit remains, "still reachable" blocks included.
  find_program(VALGRIND valgrind REQUIRED)
  run(${VALGRIND} -q --error-exitcode=3 --leak-check=full --show-leak-kinds=all
      --errors-for-leak-kinds=all ${WORK}/consumer_pc ${examples}/button)
  expect_clicked("the pkg-config build under valgrind")
  build_consumer(${examples} ${WORK}/consumer ${root} ${version} "" "")
  run(env -i ${WORK}/consumer/consumer ${examples}/button)
  expect_clicked("the find_package build against ${archive_name}")

  # A 32-bit compile (only preprocessed: no 32-bit C library need be installed) is stopped by
  # kzui.pc's flags.
  expect_refused("kzui.pc's flags in a 32-bit compile" "${pc_refusal}" ${CC} -m32 -std=c99 -fsyntax-only
    ${examples}/main.c ${pc_flags})
endif()
message(STATUS "${archive_name}: as its users use it, it works")

# Installs the build into a stage (a prefix other than the configured one), builds the consumer
# program against the installed package (and, on Linux, once more with the flags pkg-config
# gives for kzui.pc) and runs it; on Linux the installed kzd runs from the stage with no
# environment at all.
include(${CMAKE_CURRENT_LIST_DIR}/steps.cmake)

set(STAGE ${WORK}/stage)
file(REMOVE_RECURSE ${STAGE})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE})

expect_files(${STAGE} "the installation"
  include/kzui/kzui.h include/kzui/protocol.h include/kzui/platform_types.h
  lib/cmake/kzui/kzuiConfig.cmake lib/cmake/kzui/kzuiConfigVersion.cmake lib/cmake/kzui/kzuiTargets.cmake
  lib/pkgconfig/kzui.pc share/doc/kzui/LICENSE share/doc/kzui/examples/main.c
  include/kzui/widgets.h lib/pkgconfig/kzwidgets.pc share/doc/kzui/examples/settings/settings.c
  share/kzui/dpi-aware.manifest)
if(WIN32_TARGET)
  expect_files(${STAGE} "the installation" bin/kzui.dll bin/kzd.exe lib/libkzui.dll.a lib/kzui.lib LICENSE
               bin/kzwidgets.dll lib/libkzwidgets.dll.a)
else()
  expect_files(${STAGE} "the installation" bin/kzd include/kzui/headless.h share/man/man1/kzd.1
               lib/libkzwidgets.so.${VERSION})
  run(${OBJDUMP} -p ${STAGE}/lib/libkzui.so.${VERSION})
  if(NOT run_output MATCHES "SONAME +libkzui\\.so\\.${SOVERSION}\n")
    message(FATAL_ERROR "libkzui.so.${VERSION} has no soname libkzui.so.${SOVERSION}:\n${run_output}")
  endif()
  run(env -i ${STAGE}/bin/kzd check ${SOURCE}/button.kzd)
endif()

build_consumer(${SOURCE} ${WORK}/build ${STAGE} ${VERSION} "${TOOLCHAIN}" "${C_FLAGS}")
if(WIN32_TARGET)
  run(${EMULATOR} ${WORK}/build/consumer.exe ${SOURCE}/button)
else()
  run(${WORK}/build/consumer ${SOURCE}/button)
endif()
message(STATUS "${run_output}")
expect_clicked("the consumer")
# A layout in a folder whose name the ANSI code page cannot spell: the path goes through the
# wide command line on Windows, UTF-8 elsewhere.
unicode_layouts(${SOURCE} unicode_base)
if(WIN32_TARGET)
  run(${EMULATOR} ${WORK}/build/consumer.exe "${unicode_base}")
else()
  run(${WORK}/build/consumer "${unicode_base}")
endif()
expect_clicked("the consumer given a non-ASCII path")

# The settings window of the widget library, through kzui::widgets. On Windows it waits for a
# user: the real-input test drives it (tests/examples/settings_real_input_win32.sh).
build_consumer(${SOURCE}/settings ${WORK}/settings ${STAGE} ${VERSION} "${TOOLCHAIN}" "${C_FLAGS}")
if(WIN32_TARGET)
  # kzui_dpi_aware() linked the package's manifest in: the program draws at its monitor's DPI.
  file(STRINGS ${WORK}/settings/settings.exe aware REGEX "PerMonitorV2")
  if(NOT aware)
    message(FATAL_ERROR "settings.exe has no manifest of per-monitor DPI awareness")
  endif()
endif()
if(NOT WIN32_TARGET)
  # What fontconfig keeps for the process is not the program's leak (see
  # tests/widgets/drawing_caches.cpp), when the program runs sanitized.
  file(WRITE ${WORK}/lsan.supp "leak:libfontconfig.so\n")
  run(${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${WORK}/lsan.supp
      ${WORK}/settings/settings ${SOURCE}/settings/settings)
  if(NOT run_output MATCHES "settings: ready\nheadless: font=Sans theme=Light sounds=1 autostart=0 volume=40")
    message(FATAL_ERROR "the settings window did not start as its layout says:\n${run_output}")
  endif()
endif()

# The keyboard's form, through kzui::widgets: on Linux typed into with --script.
build_consumer(${SOURCE}/form ${WORK}/form ${STAGE} ${VERSION} "${TOOLCHAIN}" "${C_FLAGS}")
if(NOT WIN32_TARGET)
  run(${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${WORK}/lsan.supp
      ${WORK}/form/form ${SOURCE}/form/form --script "type:Zoë tab space enter")
  if(NOT run_output STREQUAL "name=Zoë\nnews=1\n")
    message(FATAL_ERROR "the form did not print what was typed into it:\n${run_output}")
  endif()
endif()

if(NOT WIN32_TARGET)
  find_program(CC NAMES cc gcc REQUIRED)
  pkg_config_flags(${STAGE}/lib/pkgconfig flags)
  separate_arguments(cflags UNIX_COMMAND "${C_FLAGS}")
  run(${CC} -std=c99 -Wall -Werror ${cflags} -DKZUI_EXPECTED_VERSION="${VERSION}" ${SOURCE}/main.c ${flags}
      -Wl,-rpath,${STAGE}/lib -o ${WORK}/consumer_pc)
  run(${WORK}/consumer_pc ${SOURCE}/button)
  expect_clicked("the pkg-config build")
endif()

# Steps the package checks share: commands that must succeed, files that must be there, and the
# consumer program (docs/examples) built against an installed kzui and run.

# Runs a command; a failure ends the check with the command and its output. The output is
# left in run_output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "${line}\nfailed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# expect_files(ROOT what path...): every path exists below ROOT.
function(expect_files root what)
  foreach(f IN LISTS ARGN)
    if(NOT EXISTS ${root}/${f})
      message(FATAL_ERROR "${what} lacks ${f}")
    endif()
  endforeach()
endfunction()

# expect_clicked(what): the consumer's output (run_output) says the click reached its target.
function(expect_clicked what)
  if(NOT run_output MATCHES "clicked target")
    message(FATAL_ERROR "${what} routed no click:\n${run_output}")
  endif()
endfunction()

# unicode_layouts(SOURCE out_var): the example's layout files copied into a folder whose name
# has letters of Windows-1252 and beyond it, under WORK; the base path (without .kzd) in out_var.
function(unicode_layouts source out_var)
  set(dir "${WORK}/Ünï-日本")
  file(MAKE_DIRECTORY "${dir}")
  foreach(f button.kzd button.kzi button_popup.kzd)
    file(COPY_FILE ${source}/${f} "${dir}/${f}")
  endforeach()
  set(${out_var} "${dir}/button" PARENT_SCOPE)
endfunction()

# build_consumer(SOURCE BUILD PREFIX VERSION TOOLCHAIN C_FLAGS): configures and builds the
# consumer project at SOURCE in BUILD (generator GENERATOR, Ninja unless set), finding kzui
# through find_package in PREFIX alone; TOOLCHAIN and C_FLAGS may be empty.
function(build_consumer source build prefix version toolchain c_flags)
  if(NOT GENERATOR)
    set(GENERATOR Ninja)
  endif()
  set(args -S ${source} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH=${prefix}
      "-DCMAKE_C_FLAGS=${c_flags}" -DKZUI_EXPECTED_VERSION=${version})
  if(toolchain)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${toolchain})
  endif()
  file(REMOVE_RECURSE ${build})
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build ${build})
endfunction()

# The C flags and libraries that pkg-config gives for the kzui.pc in PC_DIR, as a list, in the
# variable named by out_var; pkg-config is told nothing else (no prefix of ours).
function(pkg_config_flags pc_dir out_var)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} ${PKG_CONFIG} --cflags --libs kzui)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

# The fuzz harnesses, fuzz/NAME/harness.cpp (each defines LLVMFuzzerTestOneInput, and may define
# LLVMFuzzerInitialize), and what each one links. The libFuzzer programs (fuzz/) and the test
# suite's corpus replays (tests/fuzz/) both take them from here: a harness added under fuzz/ is
# fuzzed and replayed alike, and what it links is said once, in kz_fuzz_harness_into.

# The names of the harnesses this tree can build, in name order, into out.
function(kz_fuzz_harnesses out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*/harness.cpp)
  list(SORT sources)
  set(names "")
  foreach(src IN LISTS sources)
    get_filename_component(dir ${src} DIRECTORY)
    get_filename_component(name ${dir} NAME)
    if(name STREQUAL "lsp")
      # The language server is part of the layout tool, which is built with the widget library
      # (KZUI_SAMPLE_HOST), and only where nlohmann-json was found.
      if(NOT TARGET kzd_commands)
        continue()
      endif()
      get_target_property(kzd_sources kzd_commands SOURCES)
      if(NOT "lsp.cpp" IN_LIST kzd_sources)
        continue()
      endif()
    elseif(name STREQUAL "look" AND NOT TARGET kzwidgets_static)
      continue()  # the widget library is not part of this tree
    endif()
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Compiles harness name into target, with what the harness reaches inside and links.
function(kz_fuzz_harness_into target name)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/${name}/harness.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  if(name STREQUAL "look")
    # The look reader of the widget library, on its own.
    target_link_libraries(${target} PRIVATE kzwidgets_static kzwidgets_internal kzui_core)
  elseif(name STREQUAL "lsp")
    # The language server's harness drives the layout tool's own library (the widget library's
    # classes and nlohmann-json), which calls into the core: the core comes after it.
    target_link_libraries(${target} PRIVATE kzd_commands kzwidgets_static kzui_core)
  else()
    target_link_libraries(${target} PRIVATE kzui_core)
  endif()
endfunction()

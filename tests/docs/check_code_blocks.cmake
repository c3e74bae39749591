# Every ```c block of the documentation compiles as C99 against the public headers, each on
# its own: the block is the body of a file that includes <kzui/kzui.h> and <kzui/protocol.h>
# (and, where the headless platform is, <kzui/headless.h>), compiled with -std=c99 -pedantic
# -Wall -Werror. A block shows one step, so what it declares need not be used elsewhere:
# unused functions and variables are not errors. Errors point at the Markdown file's lines.
# Run: cmake -DSOURCE=<source tree> -DCC=<C compiler> -DWORK=<scratch folder>
#            [-DTARGET_WIN32=ON] -P check_code_blocks.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT CC OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<tree> -DCC=<compiler> -DWORK=<folder> -P check_code_blocks.cmake")
endif()

set(flags -std=c99 -pedantic -Wall -Werror -Wno-unused-function -Wno-unused-variable
          -Wno-unused-but-set-variable -fsyntax-only -I${SOURCE}/include)
set(prologue "#include <kzui/kzui.h>\n#include <kzui/protocol.h>\n#ifndef _WIN32\n#include <kzui/headless.h>\n#endif\n")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB_RECURSE pages RELATIVE ${SOURCE} ${SOURCE}/docs/*.md)
list(SORT pages)
set(blocks 0)
set(failed "")
foreach(page ${pages})
  file(READ ${SOURCE}/${page} text)
  # A newline before the first line: every fence is then found as "\n```c\n", and the
  # newlines before a fence count the page's lines up to it.
  set(text "\n${text}")
  set(base 0)  # where rest begins in text
  string(SUBSTRING "${text}" 0 -1 rest)
  while(TRUE)
    string(FIND "${rest}" "\n```c\n" open)
    if(open EQUAL -1)
      break()
    endif()
    math(EXPR fence "${base} + ${open} + 1")
    string(SUBSTRING "${text}" 0 ${fence} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks fenceLine)
    math(EXPR first "${fenceLine} + 1")
    math(EXPR skip "${open} + 6")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    math(EXPR base "${base} + ${skip}")
    string(FIND "${rest}" "\n```" close)
    if(close EQUAL -1)
      string(APPEND failed "${page}:${fenceLine}: the block is never closed\n")
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${close} block)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" stem "${page}")
    set(file ${WORK}/${stem}_${first}.c)
    file(WRITE ${file} "${prologue}#line ${first} \"${page}\"\n${block}\n")
    math(EXPR blocks "${blocks} + 1")
    execute_process(COMMAND ${CC} ${flags} ${file} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      string(APPEND failed "${page}:${first}: this block does not compile as C99:\n${out}${err}\n")
    endif()
    math(EXPR skip "${close} + 4")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    math(EXPR base "${base} + ${skip}")
  endwhile()
endforeach()

if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
message(STATUS "${blocks} C blocks of docs/ compile as C99")

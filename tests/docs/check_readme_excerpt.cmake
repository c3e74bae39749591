# The README's host example is an excerpt of docs/examples/main.c: every line of its ```c
# block (leading and trailing blanks aside; empty lines and lines that are only a comment,
# such as the "/* ... */" elision mark, skipped) is a line of main.c. The excerpt may take them in the order a reader follows the
# host (start, load, show, the window procedure), which is not the file's. Fails naming the
# first line that is not in main.c.
# Run: cmake -DSOURCE=<source tree> -P check_readme_excerpt.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<source tree> -P check_readme_excerpt.cmake")
endif()

# The text as a list of lines; what would split or group CMake list items is masked first.
function(lines_of text out)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(result "")
  foreach(line IN LISTS text)
    string(STRIP "${line}" line)
    list(APPEND result "${line}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/README.md readme)
string(FIND "${readme}" "\n```c\n" open)
if(open EQUAL -1)
  message(FATAL_ERROR "README.md has no ```c block")
endif()
math(EXPR open "${open} + 6")
string(SUBSTRING "${readme}" ${open} -1 readme)
string(FIND "${readme}" "\n```" close)
string(SUBSTRING "${readme}" 0 ${close} excerpt)
lines_of("${excerpt}" wanted)

file(READ ${SOURCE}/docs/examples/main.c source)
lines_of("${source}" have)

set(used 0)
foreach(line IN LISTS wanted)
  if(line STREQUAL "" OR line MATCHES "^/\\*.*\\*/$")
    continue()
  endif()
  list(FIND have "${line}" found)
  if(found EQUAL -1)
    string(REPLACE "<semicolon>" ";" line "${line}")
    string(REPLACE "<open>" "[" line "${line}")
    string(REPLACE "<close>" "]" line "${line}")
    string(REPLACE "<backslash>" "\\" line "${line}")
    message(FATAL_ERROR "README.md's host example is no longer an excerpt of docs/examples/main.c: "
                        "this line is not there:\n  ${line}")
  endif()
  math(EXPR used "${used} + 1")
endforeach()
if(used EQUAL 0)
  message(FATAL_ERROR "README.md's ```c block is empty")
endif()
message(STATUS "README.md's ${used} lines of C are lines of docs/examples/main.c")

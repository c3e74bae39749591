# Every public name of the installed headers has an entry in the reference: a heading line
# (##, ### or ####) of docs/reference/*.md that holds the name in backticks. Fails naming
# each name without one. Run: cmake -DSOURCE=<source tree> -P check_reference_names.cmake
#
# A public name is a function declared or defined in a header, a macro (#define), a record
# (typedef struct ... Name), a type name (typedef ... Name;) and a callback type
# (typedef ... (*Name)(...)). Macros that a header only sets up for the system headers it
# includes are not the library's names (kNotOurs).
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<source tree> -P check_reference_names.cmake")
endif()

set(kHeaders kzui.h protocol.h platform_types.h headless.h widgets.h)
# Header guards, and what platform_types.h asks of <windows.h>.
set(kNotOurs KZUI_KZUI_H KZUI_PROTOCOL_H KZUI_PLATFORM_TYPES_H KZUI_HEADLESS_H KZUI_WIDGETS_H
             WIN32_LEAN_AND_MEAN)
set(ident "[A-Za-z_][A-Za-z0-9_]*")

# Appends to the list out every name that the regular expression extract (one group: the
# name) takes from each match of pattern in text.
function(collect text pattern extract out)
  string(REGEX MATCHALL "${pattern}" hits "${text}")
  set(found ${${out}})
  foreach(h ${hits})
    string(REGEX REPLACE "${extract}" "\\1" h "${h}")
    list(APPEND found ${h})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(names "")
foreach(header ${kHeaders})
  set(path ${SOURCE}/include/kzui/${header})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no header ${path}")
  endif()
  file(READ ${path} text)
  # Comments first: their words are not declarations.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  # A semicolon would split CMake's lists: every statement ends in @ here.
  string(REPLACE ";" "@" text "${text}")
  # Macros.
  collect("${text}" "#[ \t]*define[ \t]+${ident}" ".*define[ \t]+(${ident})" names)
  # The rest are C declarations: the preprocessor's lines are not.
  string(REGEX REPLACE "#[^\n]*" " " text "${text}")
  # Callback types: typedef ... (... *Name)(
  collect("${text}" "typedef[^@{}()]*\\([^()]*\\*[ \t]*${ident}[ \t]*\\)"
          ".*\\*[ \t]*(${ident})[ \t]*\\)$" names)
  # Records: typedef struct Name { ... } Name;  (both names, which may differ).
  collect("${text}" "typedef[ \t]+struct[ \t]+${ident}[ \t\n]*{" "typedef[ \t]+struct[ \t]+(${ident}).*" names)
  collect("${text}" "}[ \t]*${ident}[ \t]*@" "}[ \t]*(${ident})[ \t]*@" names)
  # Other type names: typedef <type> Name;  (no braces, no parentheses).
  collect("${text}" "typedef[^@{}()]*[ \t*]${ident}[ \t]*@" ".*[ \t*](${ident})[ \t]*@$" names)
  # Functions: an exported declaration, or a function the header defines itself.
  collect("${text}" "(KZ_API|KZ_INLINE)[^@{}()]*[ \t*]${ident}[ \t]*\\(" ".*[ \t*](${ident})[ \t]*\\($" names)
endforeach()
list(REMOVE_DUPLICATES names)
list(REMOVE_ITEM names ${kNotOurs})
list(SORT names)
list(LENGTH names total)
if(total EQUAL 0)
  message(FATAL_ERROR "no public names found in the headers: the patterns above no longer match them")
endif()

# Every name in backticks on a heading line of the reference pages.
file(GLOB pages ${SOURCE}/docs/reference/*.md)
set(documented "")
foreach(page ${pages})
  file(STRINGS ${page} headings REGEX "^#### |^### |^## ")
  foreach(line IN LISTS headings)
    string(REGEX MATCHALL "`[^`]+`" ticked "${line}")
    foreach(t ${ticked})
      string(REGEX REPLACE "^`(.*)`$" "\\1" t "${t}")
      # A heading may write a function with its parentheses or a macro with its arguments.
      string(REGEX REPLACE "\\(.*$" "" t "${t}")
      string(STRIP "${t}" t)
      list(APPEND documented "${t}")
    endforeach()
  endforeach()
endforeach()

set(missing "")
foreach(name ${names})
  list(FIND documented ${name} at)
  if(at EQUAL -1)
    list(APPEND missing ${name})
  endif()
endforeach()
list(LENGTH missing count)
if(count GREATER 0)
  string(REPLACE ";" "\n  " lines "${missing}")
  message(FATAL_ERROR "${count} of the ${total} public names of include/kzui/ have no heading in "
                      "docs/reference/*.md that holds them in backticks:\n  ${lines}")
endif()
message(STATUS "all ${total} public names of include/kzui/ have an entry in docs/reference/")

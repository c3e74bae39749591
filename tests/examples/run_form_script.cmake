# Runs the form example with a script of keys on the headless platform and checks what it
# prints and how it ends. cmake -DFORM=<program> -DLAYOUT=<form without .kzd> -DSCRIPT=<steps>
#   -DCODE=<exit code wanted> -DOUTPUT=<standard output wanted, \n between lines> -P this
execute_process(COMMAND ${FORM} ${LAYOUT} --script ${SCRIPT} RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\\n" "\n" want "${OUTPUT}")
if(NOT code STREQUAL CODE OR NOT out STREQUAL want)
  message(FATAL_ERROR "form --script \"${SCRIPT}\": exit ${code} (wanted ${CODE}), printed:\n"
                      "${out}\nwanted:\n${want}\nerrors:\n${err}")
endif()

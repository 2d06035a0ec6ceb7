# SPDX-License-Identifier: MIT
# Runs qvn-nav-script on SCRIPT (scene snapshots into OUT when given) and then the checks in the
# file CHECKS, which use check(<script line> <text>...) on the state lines (`lines`).
set(scene_args "")
if(DEFINED OUT)
  set(scene_args --scene-out ${OUT})
endif()
execute_process(COMMAND ${TOOL} ${scene_args} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvn-nav-script failed (${rc}): ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")

# check(<script line> <text>...): the state line of that script line holds every text.
function(check number)
  set(line "")
  foreach(candidate IN LISTS lines)
    string(FIND "${candidate}" "\"line\":${number}," at)
    if(NOT at EQUAL -1)
      set(line "${candidate}")
    endif()
  endforeach()
  if(line STREQUAL "")
    message(FATAL_ERROR "no state line for script line ${number}")
  endif()
  foreach(text IN LISTS ARGN)
    string(FIND "${line}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "script line ${number}: no ${text} in ${line}")
    endif()
  endforeach()
endfunction()

include(${CHECKS})

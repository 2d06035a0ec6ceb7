# SPDX-License-Identifier: MIT
# Draws some beacon hunt states (STATES) in the three looks and checks that each file is a
# drawn picture at scale 2 (780×1688 for the 390×844 window).
file(REMOVE_RECURSE ${OUT})
set(args)
foreach(state IN LISTS STATES)
  list(APPEND args --state ${state})
endforeach()
execute_process(COMMAND ${TOOL} --screen hunt ${args} --all ${OUT}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qvn-shot failed (${result}): ${err}")
endif()
foreach(state IN LISTS STATES)
  foreach(look light dark parchment)
    execute_process(COMMAND ${CHECK} ${OUT}/hunt-${state}-${look}.png --min-size 780x1688 --min-colours 16
                    RESULT_VARIABLE checked OUTPUT_VARIABLE says ERROR_VARIABLE why)
    if(NOT checked EQUAL 0)
      message(FATAL_ERROR "hunt-${state}-${look}.png: ${says}${why}")
    endif()
  endforeach()
endforeach()

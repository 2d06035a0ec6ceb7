# SPDX-License-Identifier: MIT
# Draws a tab state and a splash state and checks that each file is a drawn 390×844 picture.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} --screen shell --state tab-navigate-light --state splash-0.5-light --out ${OUT}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qvn-shot failed (${result}): ${err}")
endif()
foreach(state tab-navigate-light splash-0.5-light)
  execute_process(COMMAND ${CHECK} ${OUT}/shell-${state}.png RESULT_VARIABLE checked OUTPUT_VARIABLE says
                  ERROR_VARIABLE why)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "shell-${state}.png: ${says}${why}")
  endif()
endforeach()

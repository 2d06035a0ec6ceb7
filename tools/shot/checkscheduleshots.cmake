# SPDX-License-Identifier: MIT
# Draws some schedule states (STATES) in the dark look, each into its own file, and checks that
# each file is a drawn picture of the 390×844 window.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(state ${STATES})
  execute_process(COMMAND ${TOOL} --screen schedule --state ${state} --theme dark --out ${OUT}/schedule-${state}.png
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "qvn-shot ${state} failed (${result}): ${err}")
  endif()
  execute_process(COMMAND ${CHECK} ${OUT}/schedule-${state}.png --min-size 390x844 --min-colours 8
                  RESULT_VARIABLE checked OUTPUT_VARIABLE says ERROR_VARIABLE why)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "schedule-${state}.png: ${says}${why}")
  endif()
endforeach()
# --all with --state draws only the states named.
execute_process(COMMAND ${TOOL} --screen schedule --all ${OUT}/one --state today-live --theme dark
                RESULT_VARIABLE result ERROR_VARIABLE err)
file(GLOB drawn RELATIVE ${OUT}/one ${OUT}/one/*.png)
if(NOT result EQUAL 0 OR NOT drawn STREQUAL "schedule-today-live-dark.png")
  message(FATAL_ERROR "--all --state today-live drew '${drawn}' (${result}): ${err}")
endif()

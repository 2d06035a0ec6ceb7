# SPDX-License-Identifier: MIT
# Draws some socials states (STATES) in the parchment look, each into its own file, and checks
# that each file is a drawn picture at scale 2 (780×1688 for the 390×844 window).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(state ${STATES})
  execute_process(COMMAND ${TOOL} --screen socials --state ${state} --theme parchment
                          --out ${OUT}/socials-${state}.png
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "qvn-shot ${state} failed (${result}): ${err}")
  endif()
  execute_process(COMMAND ${CHECK} ${OUT}/socials-${state}.png --min-size 780x1688 --min-colours 16
                  RESULT_VARIABLE checked OUTPUT_VARIABLE says ERROR_VARIABLE why)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "socials-${state}.png: ${says}${why}")
  endif()
endforeach()

# SPDX-License-Identifier: MIT
# Draws every state of the vector map in the four themes and checks that each file is a drawn
# picture at scale 2 (780×1688 for the 390×844 window).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} --screen map --backend vector --all ${OUT} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qvn-shot failed (${result}): ${err}")
endif()
foreach(state floor route markers pitch-45 route-dimmed stack-pills)
  foreach(theme light dark parchment parchmentNight)
    execute_process(COMMAND ${CHECK} ${OUT}/vector-${state}-${theme}.png --min-size 780x1688 --min-colours 16
                    RESULT_VARIABLE checked OUTPUT_VARIABLE says ERROR_VARIABLE why)
    if(NOT checked EQUAL 0)
      message(FATAL_ERROR "vector-${state}-${theme}.png: ${says}${why}")
    endif()
  endforeach()
endforeach()

# SPDX-License-Identifier: MIT
# Draws some schedule states (STATES) in the dark look, each into its own file, and checks that
# each file is a drawn picture of the 390×844 window.
include(${CMAKE_CURRENT_LIST_DIR}/checkpictures.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(pictures)
foreach(state ${STATES})
  execute_process(COMMAND ${TOOL} --screen schedule --state ${state} --theme dark --out ${OUT}/schedule-${state}.png
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "qvn-shot ${state} failed (${result}): ${err}")
  endif()
  list(APPEND pictures ${OUT}/schedule-${state}.png)
endforeach()
qvn_check_pictures(FILES ${pictures} MIN_SIZE 390x844 MIN_COLOURS 8)
# --all with --state draws only the states named.
execute_process(COMMAND ${TOOL} --screen schedule --all ${OUT}/one --state today-live --theme dark
                RESULT_VARIABLE result ERROR_VARIABLE err)
file(GLOB drawn RELATIVE ${OUT}/one ${OUT}/one/*.png)
if(NOT result EQUAL 0 OR NOT drawn STREQUAL "schedule-today-live-dark.png")
  message(FATAL_ERROR "--all --state today-live drew '${drawn}' (${result}): ${err}")
endif()

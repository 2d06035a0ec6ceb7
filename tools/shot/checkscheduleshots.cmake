# SPDX-License-Identifier: MIT
# Draws some schedule states (STATES) in the dark look, each into its own file, and checks that
# each file is a drawn picture of the 390×844 window.
include(${CMAKE_CURRENT_LIST_DIR}/checkpictures.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(pictures)
foreach(state ${STATES})
  qvn_run_shot(COMMAND ${TOOL} --screen schedule --state ${state} --theme dark --out ${OUT}/schedule-${state}.png)
  list(APPEND pictures ${OUT}/schedule-${state}.png)
endforeach()
qvn_check_pictures(FILES ${pictures} MIN_SIZE 390x844 MIN_COLOURS 8)
# --all with --state draws only the states named.
qvn_run_shot(COMMAND ${TOOL} --screen schedule --all ${OUT}/one --state today-live --theme dark)
file(GLOB drawn RELATIVE ${OUT}/one ${OUT}/one/*.png)
if(NOT drawn STREQUAL "schedule-today-live-dark.png")
  message(FATAL_ERROR "--all --state today-live drew '${drawn}'")
endif()

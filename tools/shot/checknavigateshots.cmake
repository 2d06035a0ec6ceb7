# SPDX-License-Identifier: MIT
# Draws some navigate states (STATES) in the parchment look, all in one run of the tool (a state
# must draw as it does alone after the others ran in the same process), and checks that each
# file is a drawn picture at scale 2 (780×1688 for the 390×844 window).
include(${CMAKE_CURRENT_LIST_DIR}/checkpictures.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(wanted)
foreach(state ${STATES})
  list(APPEND wanted --state ${state})
endforeach()
qvn_run_shot(COMMAND ${TOOL} --screen navigate --all ${OUT} --theme parchment ${wanted})
set(pictures)
foreach(state ${STATES})
  list(APPEND pictures ${OUT}/navigate-${state}-parchment.png)
endforeach()
qvn_check_pictures(FILES ${pictures} MIN_SIZE 780x1688 MIN_COLOURS 16)

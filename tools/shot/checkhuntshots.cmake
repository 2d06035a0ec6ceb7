# SPDX-License-Identifier: MIT
# Draws some beacon hunt states (STATES) in the three looks and checks that each file is a
# drawn picture at scale 2 (780×1688 for the 390×844 window).
include(${CMAKE_CURRENT_LIST_DIR}/checkpictures.cmake)
file(REMOVE_RECURSE ${OUT})
set(args)
foreach(state IN LISTS STATES)
  list(APPEND args --state ${state})
endforeach()
qvn_run_shot(COMMAND ${TOOL} --screen hunt ${args} --all ${OUT})
set(pictures)
foreach(state IN LISTS STATES)
  foreach(look light dark parchment)
    list(APPEND pictures ${OUT}/hunt-${state}-${look}.png)
  endforeach()
endforeach()
qvn_check_pictures(FILES ${pictures} MIN_SIZE 780x1688 MIN_COLOURS 16)

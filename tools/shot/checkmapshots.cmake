# SPDX-License-Identifier: MIT
# Draws every map state in the four themes and checks that each file is a drawn picture at
# scale 2 (780×1688 for the 390×844 window).
include(${CMAKE_CURRENT_LIST_DIR}/checkpictures.cmake)
file(REMOVE_RECURSE ${OUT})
qvn_run_shot(COMMAND ${TOOL} --screen map --all ${OUT})
set(pictures)
foreach(state floor route markers heading-up-follow no-base-map)
  foreach(theme light dark parchment parchmentNight)
    list(APPEND pictures ${OUT}/map-${state}-${theme}.png)
  endforeach()
endforeach()
qvn_check_pictures(FILES ${pictures} MIN_SIZE 780x1688 MIN_COLOURS 16)

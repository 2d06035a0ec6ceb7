# SPDX-License-Identifier: MIT
# Draws states of a screen (SCREEN, default shell; STATES, default a tab and a splash state) and
# checks that each file is a drawn 390×844 picture. A screen whose files end in their look names
# that end as SUFFIX (e.g. "-light"); THEME draws them in that look (its files end in "-THEME").
# MIN_SIZE (WxH) and MIN_COLOURS, when given, are what each picture must at least have. All the
# states draw in one run of the tool.
include(${CMAKE_CURRENT_LIST_DIR}/checkpictures.cmake)
if(NOT SCREEN)
  set(SCREEN shell)
endif()
if(NOT STATES)
  set(STATES tab-navigate-light splash-0.5-light)
endif()
file(REMOVE_RECURSE ${OUT})
set(args)
if(THEME)
  list(APPEND args --theme ${THEME})
  set(SUFFIX -${THEME})
endif()
foreach(state IN LISTS STATES)
  list(APPEND args --state ${state})
endforeach()
qvn_run_shot(COMMAND ${TOOL} --screen ${SCREEN} ${args} --out ${OUT})
set(pictures)
foreach(state IN LISTS STATES)
  list(APPEND pictures ${OUT}/${SCREEN}-${state}${SUFFIX}.png)
endforeach()
qvn_check_pictures(FILES ${pictures} MIN_SIZE ${MIN_SIZE} MIN_COLOURS ${MIN_COLOURS})

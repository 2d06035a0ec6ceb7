# SPDX-License-Identifier: MIT
# Draws states of a screen (SCREEN, default shell; STATES, default a tab and a splash state) and
# checks that each file is a drawn 390×844 picture. A screen whose files end in their look names
# that end as SUFFIX (e.g. "-light"); THEME draws them in that look (its files end in "-THEME").
# MIN_SIZE (WxH) and MIN_COLOURS, when given, are what each picture must at least have. All the
# states draw in one run of the tool.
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
execute_process(COMMAND ${TOOL} --screen ${SCREEN} ${args} --out ${OUT}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qvn-shot failed (${result}): ${err}")
endif()
set(check_args)
if(MIN_SIZE)
  list(APPEND check_args --min-size ${MIN_SIZE})
endif()
if(MIN_COLOURS)
  list(APPEND check_args --min-colours ${MIN_COLOURS})
endif()
foreach(state IN LISTS STATES)
  execute_process(COMMAND ${CHECK} ${OUT}/${SCREEN}-${state}${SUFFIX}.png ${check_args} RESULT_VARIABLE checked
                  OUTPUT_VARIABLE says ERROR_VARIABLE why)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "${SCREEN}-${state}${SUFFIX}.png: ${says}${why}")
  endif()
endforeach()

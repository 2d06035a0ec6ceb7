# SPDX-License-Identifier: MIT
# qvn_check_pictures(FILES file... [MIN_SIZE WxH] [MIN_COLOURS N]): checks with one run of
# qvn-image-check (CHECK) that each file is a drawn picture of at least that size and that many
# colours; a fatal error that names the failing files otherwise. Included by the check*.cmake
# scripts, which run with -P.
function(qvn_check_pictures)
  cmake_parse_arguments(ARG "" "MIN_SIZE;MIN_COLOURS" "FILES" ${ARGN})
  set(limits)
  if(ARG_MIN_SIZE)
    list(APPEND limits --min-size ${ARG_MIN_SIZE})
  endif()
  if(ARG_MIN_COLOURS)
    list(APPEND limits --min-colours ${ARG_MIN_COLOURS})
  endif()
  execute_process(COMMAND ${CHECK} ${ARG_FILES} ${limits} RESULT_VARIABLE checked OUTPUT_VARIABLE says
                  ERROR_VARIABLE why)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "${why}${says}")
  endif()
endfunction()

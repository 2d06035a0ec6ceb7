# SPDX-License-Identifier: MIT
# qvn_run_shot(COMMAND tool args...): runs qvn-shot; when it fails, a fatal error with its
# arguments, its status and what it said on stderr. Once, and only for that, a run is
# repeated: when LeakSanitizer's own stop-the-world tracer crashes at exit ("Tracer caught
# signal 11 ... LeakSanitizer has encountered a fatal error"), a known, rare fault of the
# sanitizer runtime and not a leak: the pictures were drawn, but no leak check ran. A leak
# report, or a second crash, still fails.
function(qvn_run_shot)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  foreach(attempt 1 2)
    execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(result EQUAL 0)
      return()
    endif()
    if(attempt EQUAL 2 OR NOT err MATCHES "Tracer caught signal [0-9]+.*LeakSanitizer has encountered a fatal error")
      break()
    endif()
    message(STATUS "qvn-shot: LeakSanitizer's tracer crashed at exit; drawing again to check for leaks")
  endforeach()
  list(SUBLIST ARG_COMMAND 1 -1 arguments)
  list(JOIN arguments " " arguments)
  message(FATAL_ERROR "qvn-shot ${arguments} failed (${result}): ${err}")
endfunction()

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

# SPDX-License-Identifier: MIT
# Runs qvn-nav-script on the demo script and checks its key lines: the map opens on HG's ground
# floor, locate starts live tracking, the map follows the user to the first floor, heading-up
# follows the compass, a lost position pauses live tracking.
execute_process(COMMAND ${TOOL} --scene-out ${OUT} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvn-nav-script failed (${rc}): ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")

# check(<script line> <text>...): the state line of that script line holds every text.
function(check number)
  set(line "")
  foreach(candidate IN LISTS lines)
    string(FIND "${candidate}" "\"line\":${number}," at)
    if(NOT at EQUAL -1)
      set(line "${candidate}")
    endif()
  endforeach()
  if(line STREQUAL "")
    message(FATAL_ERROR "no state line for script line ${number}")
  endif()
  foreach(text IN LISTS ARGN)
    string(FIND "${line}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "script line ${number}: no ${text} in ${line}")
    endif()
  endforeach()
endfunction()

check(3 "\"cmd\":\"start\"" "\"level\":\"QHV.HG.E\"" "\"liveTrack\":\"off\"")
check(5 "\"cmd\":\"locate\"" "\"liveTrack\":\"live\"" "\"impact light\"" "\"followState\":1")
check(9 "\"level\":\"QHV.HG.E\"")
check(11 "\"level\":\"QHV.HG.1\"" "\"liveTrack\":\"live\"")
check(12 "\"followState\":2" "\"locateIcon\":\"location.north.line.fill\"")
check(13 "\"follow\":{\"bearing\":90")
check(15 "\"liveTrack\":\"paused\"" "\"toast\":\"Position lost: live track paused\"" "\"follow\":null")
if(NOT EXISTS ${OUT}/step-15.json)
  message(FATAL_ERROR "no scene snapshot for the last step")
endif()

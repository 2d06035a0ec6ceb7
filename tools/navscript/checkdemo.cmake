# SPDX-License-Identifier: MIT
# The demo script's key lines (checkscript.cmake runs the tool): the map opens on HG's ground
# floor, locate starts live tracking, the map follows the replayed walk from the ground floor to
# the first floor, heading-up follows the compass, the friends mode frames the walking demo
# friends (they move on), a lost position pauses live tracking.
check(3 "\"cmd\":\"start\"" "\"level\":\"QHV.HG.E\"" "\"liveTrack\":\"off\"")
check(5 "\"cmd\":\"locate\"" "\"liveTrack\":\"live\"" "\"impact light\"" "\"followState\":1")
check(6 "\"cmd\":\"replay\"" "\"replay\":{\"fixes\":81,\"levels\":[\"QHV.HG.E\",\"QHV.HG.1\"]}"
      "\"level\":\"QHV.HG.1\"" "\"liveTrack\":\"live\"")
check(7 "\"followState\":2" "\"locateIcon\":\"location.north.line.fill\"")
check(8 "\"follow\":{\"bearing\":90")
check(9 "\"mode\":\"friends\"" "\"fit\":" "\"id\":\"u-grace\"" "\"id\":\"u-linus\"")
check(10 "\"liveTrack\":\"paused\"" "\"toast\":\"Position lost: live track paused\"" "\"follow\":null"
      "\"id\":\"u-grace\"")

# The friends walk: a friend's place on the last line differs from the friends mode's line.
function(friend_at number id result)
  foreach(candidate IN LISTS lines)
    if(candidate MATCHES "\"line\":${number},")
      string(REGEX MATCH "\"at\":\\[[^]]*\\],\"id\":\"${id}\"" at "${candidate}")
    endif()
  endforeach()
  set(${result} "${at}" PARENT_SCOPE)
endfunction()
friend_at(9 u-grace before)
friend_at(10 u-grace after)
if(before STREQUAL "" OR before STREQUAL after)
  message(FATAL_ERROR "the friend u-grace did not walk: '${before}' then '${after}'")
endif()
if(NOT EXISTS ${OUT}/step-10.json)
  message(FATAL_ERROR "no scene snapshot for the last step")
endif()

# Guidance: the route from the own position up the stairs, the banner at the start, then the
# replayed walk's guidance lines in order: the stairs named by floor, the next steps, the
# position notice during the silence, the arrival named by the destination.
check(17 "\"from\":\"Your position\"" "\"to\":\"HG 3.04\"")
check(18 "\"guide\":{" "\"state\":\"guiding\"" "\"spoken\":\"In 30 m, Take the stairs up to floor 3\""
      "\"impact medium\"" "\"idle off\"")
set(guide_text "")
foreach(candidate IN LISTS lines)
  if(candidate MATCHES "\"guide\":{\"clock\"" AND candidate MATCHES "\"line\":19}")
    string(APPEND guide_text "${candidate}\n")
  endif()
endforeach()
foreach(text IN ITEMS "\"levelChange\":\"Take the stairs to floor 3\"" "\"instruction\":\"Continue on floor 3\""
        "\"instruction\":\"Arrive at HG 3.04\""
        "\"notice\":\"Your position is out of date, so tracking is paused. Tap Next step after each instruction.\""
        "\"instruction\":\"Arrived at HG 3.04\"")
  string(FIND "${guide_text}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the guided walk's lines lack ${text} (in order) in:\n${guide_text}")
  endif()
  string(LENGTH "${text}" length)
  math(EXPR rest "${at} + ${length}")
  string(SUBSTRING "${guide_text}" ${rest} -1 guide_text)
endforeach()
check(19 "\"state\":\"arrived\"" "\"announce You have arrived at HG 3.04\"" "\"idle on\"" "\"level\":\"QHV.HG.3\"")

# The route is drawn into the scene: after the directions the shown floor (HG 1) has the route's
# line and the stairs up as its one marker.
file(READ ${OUT}/step-17.json scene)
string(JSON drawn LENGTH "${scene}" routeLines)
string(JSON markers LENGTH "${scene}" markers)
string(JSON first GET "${scene}" markers 0 id)
string(JSON label GET "${scene}" markers 0 kind label)
if(NOT drawn EQUAL 1 OR NOT markers EQUAL 1 OR NOT first STREQUAL "transition-0" OR NOT label STREQUAL "3")
  message(FATAL_ERROR "step 17's scene lacks the drawn route: ${drawn} lines, ${markers} markers, "
                      "first '${first}' to '${label}'")
endif()

# The lists: the campus canteens, and HG's study places (four on each of its four floors)
# sorted least busy first.
check(22 "\"canteens\":{\"count\":4" "\"error\":null")
check(24 "\"study\":{\"all\":16" "\"sort\":\"leastBusy\"")

# The locked door: the one-tap report finds the piece of corridor where the user stands; the
# server avoids it for the user, and the guidance goes on along a new, longer route from the
# position (round by the other stairs).
check(35 "\"quick\":true" "\"scope\":\"segment\"" "\"sheet\":true")
check(37 "\"sent\":true" "\"toast\":\"Thanks. Your route now avoids this spot." "\"from\":\"Your position\""
      "\"state\":\"guiding\"" "\"rerouteError\":null" "\"announce New route\"")
function(route_distance number result)
  foreach(candidate IN LISTS lines)
    if(candidate MATCHES "\"line\":${number},")
      string(REGEX MATCH "\"distance\":([0-9]+)" ignored "${candidate}")
      set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
route_distance(32 planned)
route_distance(37 replanned)
if(planned STREQUAL "" OR NOT replanned GREATER planned)
  message(FATAL_ERROR "the re-planned route (${replanned} m) is not the way round the door (${planned} m before)")
endif()

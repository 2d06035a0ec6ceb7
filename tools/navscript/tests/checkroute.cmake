# SPDX-License-Identifier: MIT
# tests/route.ndjson's lines (checkscript.cmake runs the tool): typing searches once the text
# rests, a picked room is shown, directions without an own position end in start picking, a
# picked hit becomes the start, the stairs-or-lift choice and step-free plan again, the own
# position as start, clearing.
check(3 "\"query\":\"hg\"" "\"searching\":true" "\"results\":{\"count\":0,")
check(4 "\"searching\":false" "\"title\":\"HG 3.04\"")
check(5 "\"selection\":\"unit-QHV.HG.3.04\"" "\"level\":\"QHV.HG.3\"" "\"query\":\"\"")
check(6 "\"pickingStart\":true" "\"pending\":\"HG 3.04\"" "\"route\":null" "\"selection\":null"
      "\"locating\":false")
check(8 "\"from\":\"HG 1.04\"" "\"to\":\"HG 3.04\"" "\"via\":\"phone\"" "{\"kind\":\"stairs\""
      "\"pickingStart\":false" "\"pending\":null" "\"notify success\"" "\"level\":\"QHV.HG.1\"")
check(9 "\"vertical\":\"lift\"" "{\"kind\":\"lift\"")
check(10 "\"vertical\":\"lift\"")
check(12 "\"from\":\"Your position\"")
check(13 "\"stepFree\":true" "{\"kind\":\"lift\"")
check(14 "\"route\":null" "\"routeLoading\":false")

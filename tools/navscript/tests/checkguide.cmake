# SPDX-License-Identifier: MIT
# tests/guide.ndjson's lines (checkscript.cmake runs the tool): guidance starts following north
# up; heading up without a compass turns with the route; a pan releases the camera and the
# recentre button takes it back; Next step moves to the stairs; a re-plan from the own position
# starts a new route; the position check leaves a young position alone; closing ends it all.
check(7 "\"follow\":{\"bearing\":0,\"zoom\":18.8}" "\"state\":\"guiding\"" "\"step\":0"
      "\"impact medium\"" "\"idle off\"" "\"announce In 30 m, Take the stairs up to floor 3\"")
check(8 "\"selection\",\"announce Heading up\"" "\"follow\":{\"bearing\":334.")
check(9 "\"follow\":null" "\"guide\":{\"follow\":false")
check(10 "\"guide\":{\"follow\":true" "\"follow\":{\"bearing\":334." "\"impact light\"")
check(11 "\"step\":1" "\"state\":\"floorChange\"" "\"instruction\":\"Continue on floor 3\""
      "\"levelChange\":\"Take the stairs to floor 3\"" "\"announce Take the stairs to floor 3\"")
check(12 "\"from\":\"Your position\"" "\"step\":0" "\"rerouting\":false" "\"notify success\""
      "\"announce New route\"")
check(13 "\"feedback\":[]" "\"state\":\"guiding\"")
check(14 "\"guide\":null" "\"follow\":null" "\"idle on\"")

# SPDX-License-Identifier: MIT
# tests/browse.ndjson's lines (checkscript.cmake runs the tool): the campus canteens, open ones
# first; the study list of HG, then sorted by distance and filtered to two free hours; a whole-
# route report sent and answered; a one-tap avoid abandoned; the avoided spots fetched; a
# room's new band published on the server reaches the model over the relay (the study list's
# load subscribed HG's channel) and is loaded once.
check(3 "\"canteens\":{\"count\":" "\"error\":null")
check(4 "\"study\":{\"all\":" "\"sort\":\"best\"")
check(5 "\"sort\":\"closest\"" "\"freeForHours\":2")
check(7 "\"to\":\"HG 3.04\"")
check(8 "\"sheet\":true" "\"scope\":\"route\"")
check(11 "\"sent\":true" "\"toast\":\"Thanks — we'll review this path\"" "\"sheet\":false")
check(12 "\"picking\":true" "\"quick\":true" "\"toast\":\"Tap the route where you can't pass\"")
check(13 "\"picking\":false" "\"quick\":false" "\"sheet\":false")
check(14 "\"avoid\":{\"edges\":" "\"refreshS\":60")
check(15 "\"occupancy\":{\"band\":\"full\",\"building\":\"HG\",\"delivered\":1,\"reloads\":1")

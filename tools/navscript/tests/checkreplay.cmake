# SPDX-License-Identifier: MIT
# tests/replay.ndjson's lines (checkscript.cmake runs the tool): a replay plays its fixes on the
# clock (the trace's span passes), the map follows the walk up a floor, a heading in the trace
# turns the dot, "seconds" cuts the walk, outdoor fixes become satellite positions.
check(4 "\"replay\":{\"fixes\":1," "\"clock\":0," "\"me\":{\"at\":[7.43754,46.95082]")
check(6 "\"replay\":{\"fixes\":8,\"levels\":[\"QHV.HG.E\",\"QHV.HG.1\"]}" "\"clock\":9,"
      "\"me\":{\"at\":[7.43768,46.95082],\"heading\":90,\"level\":\"QHV.HG.1\"" "\"liveTrack\":\"live\"")
check(7 "\"replay\":{\"fixes\":3," "\"clock\":11," "\"me\":{\"at\":[7.43758,46.95082],")
check(8 "\"replay\":{\"fixes\":2," "\"clock\":12," "\"me\":{\"at\":[7.4371,46.9507],\"heading\":90,\"level\":null")

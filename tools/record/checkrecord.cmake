# SPDX-License-Identifier: MIT
# Runs qvn-record and checks that it wrote at least one chunk and reported the streams.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${RECORD} --trace ${TRACE} --seconds 10 --out ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvn-record failed (${rc}): ${err}")
endif()
file(GLOB chunks ${OUT}/chunk-*.json.gz)
list(LENGTH chunks n)
if(n EQUAL 0)
  message(FATAL_ERROR "no chunk written: ${out}")
endif()
foreach(stream events beacon_scans motion altimeter headings locations)
  if(NOT out MATCHES "\"${stream}\"")
    message(FATAL_ERROR "stream ${stream} missing from the summary: ${out}")
  endif()
endforeach()

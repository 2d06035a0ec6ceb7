# SPDX-License-Identifier: MIT
# Records the sample lift ride with qvn-motion, then checks the file it names.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} record --trace ${TRACE} --kind lift --building HG --from QHV.HG.E
                        --to QHV.HG.2 --note "sample ride" --marks-from-activity --out ${OUT}
                RESULT_VARIABLE result OUTPUT_VARIABLE recording ERROR_VARIABLE errors
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "record failed (${result}): ${errors}")
endif()
execute_process(COMMAND ${TOOL} check ${recording} RESULT_VARIABLE result OUTPUT_VARIABLE summary
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "check failed (${result}): ${errors}")
endif()
foreach(expected "\"footer\":true" "\"mark\":4" "\"motion\":" "\"baro\":" "\"ble\":")
  string(FIND "${summary}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the summary lacks ${expected}: ${summary}")
  endif()
endforeach()
message(STATUS "${summary}")

# SPDX-License-Identifier: MIT
# Runs qvn-nav-script on SCRIPT (with ARGS) and checks its exit code and that stderr holds TEXT.
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${TOOL} ${args} ${SCRIPT} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL ${CODE})
  message(FATAL_ERROR "exit ${rc}, expected ${CODE}: ${err}")
endif()
string(FIND "${err}" "${TEXT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks \"${TEXT}\": ${err}")
endif()

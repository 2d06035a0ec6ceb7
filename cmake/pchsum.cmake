# SPDX-License-Identifier: MIT
# Writes OUT, the checksum ccache takes for a precompiled header (pch_external_checksum), from
# what the header holds: the compiler, its flags, and the header's text run through the
# preprocessor, with the source root named ".". A .gch's own bytes differ from one build to
# the next even from the same sources (GCC writes out its memory), so a checksum of them made
# every compile that uses the header a miss in any other clone, and in this one after the
# header was rebuilt. OUT is written only when its text changes, so nothing waits on a rebuilt
# header that holds the same.
#   cmake -DCOMPILER=... -DSTD=20 -DFLAGS="..." -DDEFINES=a|b -DINCLUDES=a|b -DOPTIONS=a|b
#         -DHEADER=cmake_pch.hxx -DROOT=<source root> -DOUT=<gch>.sum -P pchsum.cmake
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
string(REPLACE "|" ";" options "${OPTIONS}")
string(REPLACE "|" ";" defines "${DEFINES}")
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM defines PREPEND -D)
list(TRANSFORM includes PREPEND -I)
set(command ${COMPILER} -std=c++${STD} ${flags} ${options} ${defines} ${includes})
# -w: the header says "#pragma GCC system_header", which warns in a main file.
execute_process(COMMAND ${command} -w -x c++-header -E -P ${HEADER}
                OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pchsum: the preprocessor failed on ${HEADER}:\n${errors}")
endif()
execute_process(COMMAND ${COMPILER} --version OUTPUT_VARIABLE version)
string(REPLACE ";" " " command "${command}")
string(REPLACE "${ROOT}" "." identity "${version}\n${command}\n${text}")
string(SHA256 sum "${identity}")
file(CONFIGURE OUTPUT ${OUT} CONTENT "${sum}  -\n" @ONLY)

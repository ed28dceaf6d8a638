# The include-direction check on planted trees: each case writes one file into a tree of
# three libraries (low, mid, high, in that order) and runs the check as the configure does.
#
#   cmake -DCHECK=<Layers.cmake> -DWORK=<scratch folder> -P layers_test.cmake

# file | its include | refused?
set(cases
  "mid/src/a.cpp|#include \"high/b.h\"|yes"
  "mid/include/mid/a.h|#include \"high/b.h\"|yes"
  "mid/testing/include/mid/testing/t.h|#include \"high/testing/t.h\"|yes"
  "mid/tests/group/t_test.cpp|#include \"high/b.h\"|yes"
  "mid/bench/a_bench.cpp|#  include <high/b.h>|yes"
  "low/src/a.cpp|#include \"mid/b.h\"|yes"
  "mid/src/a.cpp|#include \"low/b.h\"|no"
  "mid/src/a.cpp|#include \"mid/b.h\"|no"
  "mid/tests/group/t_test.cpp|#include \"low/testing/t.h\"|no"
  "mid/src/a.cpp|#include \"parse/kvl.h\"|no"
  "mid/src/a.cpp|#include <fmt/format.h>|no"
  "mid/src/a.cpp|// #include \"high/b.h\" in a comment|no"
  "mid/docs/a.cpp|#include \"high/b.h\"|no")

set(failures "")
set(n 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 refused)
  math(EXPR n "${n} + 1")
  set(root ${WORK}/case${n})
  file(REMOVE_RECURSE ${root})
  # Every library holds a header of its own, so a tree without the planted line passes.
  foreach(lib low mid high)
    file(WRITE ${root}/${lib}/include/${lib}/own.h "#pragma once\n#include \"${lib}/own.h\"\n")
  endforeach()
  file(WRITE ${root}/${file} "#include <cstdint>\n${line}\nint x;\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYERS=low\;mid\;high -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(refused STREQUAL "yes")
    if(rc EQUAL 0)
      string(APPEND failures "\n  ${file}: `${line}` was let through")
    elseif(NOT err MATCHES "${file}")
      string(APPEND failures "\n  ${file}: `${line}` was refused without naming the file:\n${err}")
    endif()
  elseif(NOT rc EQUAL 0)
    string(APPEND failures "\n  ${file}: `${line}` was refused:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "include-direction check:${failures}")
endif()

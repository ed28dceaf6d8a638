# The include-direction check on planted trees: each case writes one file into a tree of
# three libraries (low, mid, high, in that order) and runs the check as the configure does;
# the cases after them plant files in a tree of the real layers, in the configure's order.
#
#   cmake -DCHECK=<Layers.cmake> -DWORK=<scratch folder> -DLAYERS=<a;b;...> -P layers_test.cmake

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

# The service library sits below every screen: none of its files may include a header of
# the toolkit, the play screens or the application, while it may use the chart library.
set(real_cases
  "service/src/client/a.cpp|#include \"ui/dialog.h\"|yes"
  "service/include/service/client/a.h|#include \"ui/buttons.h\"|yes"
  "service/src/data/a.cpp|#include \"app/page/page.h\"|yes"
  "service/tests/group/t_test.cpp|#include \"play/scene/scene.h\"|yes"
  "service/testing/include/service/testing/t.h|#include \"ui/testing/ui_fixture.h\"|yes"
  "service/src/a.cpp|#include \"chart/info.h\"|no"
  "app/src/a.cpp|#include \"service/client/client.h\"|no")

set(failures "")
set(n 0)
# Runs each case of the list named `list` over a tree of `layers`.
function(run_cases list layers)
  foreach(case ${${list}})
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 refused)
    math(EXPR n "${n} + 1")
    set(root ${WORK}/case${n})
    file(REMOVE_RECURSE ${root})
    # Every library holds a header of its own, so a tree without the planted line passes.
    foreach(lib ${layers})
      file(WRITE ${root}/${lib}/include/${lib}/own.h "#pragma once\n#include \"${lib}/own.h\"\n")
    endforeach()
    file(WRITE ${root}/${file} "#include <cstdint>\n${line}\nint x;\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} "-DLAYERS=${layers}" -P ${CHECK}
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
  set(n ${n} PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

run_cases(cases "low;mid;high")
if(NOT DEFINED LAYERS)
  message(FATAL_ERROR "usage: cmake -DCHECK=<Layers.cmake> -DWORK=<scratch folder> -DLAYERS=<a;b;...> -P layers_test.cmake")
endif()
run_cases(real_cases "${LAYERS}")
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "include-direction check:${failures}")
endif()

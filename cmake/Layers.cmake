# The direction of includes between the libraries.
#
#   tarvo_check_include_direction(<root> <layer...>)
#
# reads every C and C++ file under <root>/<layer>/{src,include,testing,tests,bench,fuzz}
# and stops with an error naming each include of a library that comes later in the
# layer list than the library holding the file. An include's library is its path's first
# folder ("chart/core/chart.h" is the chart library's, "chart/testing/..." its testing
# library's); a first folder that names no layer (a library's own private "parse/...",
# a system header) is not checked. The build's include paths already refuse most back
# edges; this also catches the ones that a transitive include path would let through.
#
# As a script: cmake -DROOT=<root> -DLAYERS=<a;b;...> -P Layers.cmake

function(tarvo_check_include_direction root)
  set(layers ${ARGN})
  set(refused "")
  foreach(lib ${layers})
    list(FIND layers ${lib} rank)
    set(patterns "")
    foreach(part src include testing tests bench fuzz)
      foreach(ext h hpp c cpp inc)
        list(APPEND patterns ${root}/${lib}/${part}/*.${ext})
      endforeach()
    endforeach()
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
    list(SORT files)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">/]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">/]+)/.*" "\\1" top "${line}")
        list(FIND layers "${top}" other)
        if(other GREATER rank)
          file(RELATIVE_PATH rel ${root} ${file})
          string(STRIP "${line}" line)
          string(APPEND refused "\n  ${rel}: ${line} (${top}/ sits above ${lib}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(refused)
    message(FATAL_ERROR "A library includes a header of a library above it:${refused}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED ROOT OR NOT DEFINED LAYERS)
    message(FATAL_ERROR "usage: cmake -DROOT=<root> -DLAYERS=<a;b;...> -P Layers.cmake")
  endif()
  tarvo_check_include_direction(${ROOT} ${LAYERS})
endif()

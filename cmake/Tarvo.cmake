# Conventions shared by every library of the tree.
#
#   <lib>/include/<lib>/...   public headers
#   <lib>/src/...             sources (all *.cpp, recursively)
#   <lib>/tests/<group>/      one test executable per group, labelled <lib> and <group>;
#                             a group named "gl" or ending in "-gl" needs a display and is
#                             labelled "gl" (run under xvfb-run) instead of <lib>
#   <lib>/tests/data/         fixtures, reachable as TARVO_TEST_DATA
#   <lib>/bench/<name>.cpp    one Google Benchmark executable per file
#   <lib>/fuzz/fuzz_<n>.cpp   one libFuzzer target per file (fuzz preset only), seeded from
#                             <lib>/fuzz/corpus/fuzz_<n>/

include(GoogleTest)
if(TARVO_TESTS)
  find_package(GTest REQUIRED)
endif()

find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

set_property(GLOBAL PROPERTY TARVO_FUZZERS "")

# tarvo_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>] [TEST_DEPS <targets...>])
function(tarvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp ${dir}/src/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir}/include PRIVATE ${dir}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  if(TARVO_TESTS AND EXISTS ${dir}/tests)
    file(GLOB groups LIST_DIRECTORIES true ${dir}/tests/*)
    foreach(gdir ${groups})
      get_filename_component(group ${gdir} NAME)
      if(NOT IS_DIRECTORY ${gdir} OR group STREQUAL "data")
        continue()
      endif()
      file(GLOB_RECURSE tsources CONFIGURE_DEPENDS ${gdir}/*.cpp)
      if(NOT tsources)
        continue()
      endif()
      set(exe ${name}_${group}_tests)
      string(REPLACE "-" "_" exe ${exe})
      add_executable(${exe} ${tsources})
      target_include_directories(${exe} PRIVATE ${dir}/src ${dir}/tests)
      target_link_libraries(${exe} PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      target_compile_definitions(${exe} PRIVATE TARVO_TEST_DATA="${dir}/tests/data"
                                               TARVO_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
      if(group STREQUAL "gl" OR group MATCHES "-gl$")
        # Only "gl": a label naming the library would let `ctest -L <lib>` pick up tests
        # that need a display.
        set(labels "gl")
      else()
        set(labels "${name};${group}")
      endif()
      gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60)
      # Labels are set after discovery: a list passed through gtest_discover_tests'
      # PROPERTIES keeps only its first element.
      set(props "LABELS \"${labels}\"")
      if(labels STREQUAL "gl" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
        # The Mesa driver is unloaded before the leak check runs, so what it keeps for the
        # life of the process is reported with stacks that no suppression can match.
        string(APPEND props " ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=0\"")
      endif()
      set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
      file(WRITE ${label_file}
           "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES ${props})\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
    endforeach()
  endif()

  if(TARVO_BENCH AND EXISTS ${dir}/bench)
    find_package(benchmark REQUIRED)
    file(GLOB bsources CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    foreach(b ${bsources})
      get_filename_component(bname ${b} NAME_WE)
      add_executable(${bname} ${b})
      target_link_libraries(${bname} PRIVATE ${name} ${ARG_TEST_DEPS} benchmark::benchmark)
    endforeach()
  endif()

  if(TARVO_FUZZ AND EXISTS ${dir}/fuzz)
    file(GLOB fsources CONFIGURE_DEPENDS ${dir}/fuzz/fuzz_*.cpp)
    foreach(f ${fsources})
      get_filename_component(fname ${f} NAME_WE)
      add_executable(${fname} ${f})
      target_link_libraries(${fname} PRIVATE ${name} ${ARG_TEST_DEPS})
      target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY TARVO_FUZZERS
                   "${fname}\t$<TARGET_FILE:${fname}>\t${dir}/fuzz/corpus/${fname}")
    endforeach()
  endif()
endfunction()

# Writes build/<preset>/fuzzers.tsv (name, binary, corpus) for scripts/test and adds the
# target all_fuzzers, so the fuzz build compiles only what its targets need.
function(tarvo_finish_fuzzers)
  if(NOT TARVO_FUZZ)
    return()
  endif()
  get_property(rows GLOBAL PROPERTY TARVO_FUZZERS)
  set(text "")
  set(targets "")
  foreach(r ${rows})
    string(APPEND text "${r}\n")
    string(REGEX REPLACE "\t.*" "" t "${r}")
    list(APPEND targets ${t})
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.tsv CONTENT "${text}")
  add_custom_target(all_fuzzers)
  if(targets)
    add_dependencies(all_fuzzers ${targets})
  endif()
endfunction()

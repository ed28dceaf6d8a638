# Conventions shared by every library of the tree.
#
#   <lib>/include/<lib>/...   public headers
#   <lib>/src/...             sources (all *.cpp, recursively)
#   <lib>/tests/<group>/      one test executable per group, labelled <lib> and <group>;
#                             a group named "gl" or ending in "-gl" needs a display and is
#                             labelled "gl" (run under xvfb-run) instead of <lib>; a
#                             test suite named Hostile… is labelled "hostile" as well
#   <lib>/tests/data/         fixtures, reachable as TARVO_TEST_DATA
#   <lib>/testing/            fakes and helpers for tests: the library <lib>_testing
#                             (headers in testing/include/<lib>/testing/, sources in
#                             testing/src/), linked by the library's tests, benchmarks
#                             and fuzz targets only; other libraries' tests name it in
#                             TEST_DEPS (support_testing comes with every library's tests)
#   <lib>/bench/<t>_bench.cpp one Google Benchmark executable per file, <lib>_<t>_bench
#   <lib>/fuzz/<t>_fuzz.cpp   one libFuzzer target per file (fuzz preset only),
#                             <lib>_<t>_fuzz, seeded from <lib>/fuzz/corpus/<t>/, run with
#                             the flags in <lib>/fuzz/<t>.flags if there is one
#                             (tests, benchmarks and fuzz targets see the library's src/)
#
# Target names carry the library, so two libraries may hold files of the same name.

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
  if(TARVO_SHARED_LIBRARIES)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${dir}/include PRIVATE ${dir}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # The libraries the release preset names gain clearly from -O3 (docs/architecture.md);
  # it comes after the build type's -O2, so it wins.
  if(name IN_LIST TARVO_O3_LIBRARIES)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O3>)
  endif()

  # What only tests and benchmarks may link: fakes never reach the game. The support
  # library's helpers (panic_message, ...) come with every library's tests.
  set(testing "")
  if(TARGET support_testing AND NOT name STREQUAL "support")
    set(testing support_testing)
  endif()
  if(EXISTS ${dir}/testing)
    list(APPEND testing ${name}_testing)
    file(GLOB_RECURSE testing_sources CONFIGURE_DEPENDS ${dir}/testing/src/*.cpp)
    if(testing_sources)
      add_library(${name}_testing STATIC ${testing_sources})
      target_include_directories(${name}_testing PUBLIC ${dir}/testing/include PRIVATE ${dir}/src)
      target_link_libraries(${name}_testing PUBLIC ${name})
      set_target_properties(${name}_testing PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
      add_library(${name}_testing INTERFACE)
      target_include_directories(${name}_testing INTERFACE ${dir}/testing/include)
      target_link_libraries(${name}_testing INTERFACE ${name})
    endif()
  endif()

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
      target_link_libraries(${exe} PRIVATE ${name} ${testing} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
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
      # A test whose suite name begins with "Hostile" (a table of inputs made by hand against
      # the reader its group tests) is labelled "hostile" as well, so `ctest -L hostile`
      # runs every such table while each stays beside the reader it attacks.
      set(hostile_props "LABELS \"${labels};hostile\"")
      if(labels STREQUAL "gl" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
        string(APPEND hostile_props " ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=0\"")
      endif()
      set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
      file(WRITE ${label_file}
           "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES ${props})\n"
           "  foreach(t IN LISTS ${exe}_TESTS)\n"
           "    if(t MATCHES \"^Hostile\")\n      set_tests_properties(\"\${t}\" PROPERTIES ${hostile_props})\n    endif()\n"
           "  endforeach()\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
    endforeach()
  endif()

  if(TARVO_BENCH AND EXISTS ${dir}/bench)
    find_package(benchmark REQUIRED)
    file(GLOB bsources CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    foreach(b ${bsources})
      get_filename_component(file ${b} NAME_WE)
      if(NOT file MATCHES "^(.+)_bench$")
        message(FATAL_ERROR "${b}: a benchmark file is named <topic>_bench.cpp")
      endif()
      set(bname ${name}_${file})
      string(REPLACE "-" "_" bname ${bname})
      add_executable(${bname} ${b})
      target_include_directories(${bname} PRIVATE ${dir}/src)
      target_link_libraries(${bname} PRIVATE ${name} ${testing} ${ARG_TEST_DEPS} benchmark::benchmark)
    endforeach()
  endif()

  if(TARVO_FUZZ AND EXISTS ${dir}/fuzz)
    file(GLOB fsources CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
    foreach(f ${fsources})
      get_filename_component(file ${f} NAME_WE)
      if(NOT file MATCHES "^(.+)_fuzz$")
        message(FATAL_ERROR "${f}: a fuzz target file is named <topic>_fuzz.cpp")
      endif()
      set(topic ${CMAKE_MATCH_1})
      set(fname ${name}_${file})
      string(REPLACE "-" "_" fname ${fname})
      add_executable(${fname} ${f})
      target_include_directories(${fname} PRIVATE ${dir}/src)
      target_link_libraries(${fname} PRIVATE ${name} ${testing} ${ARG_TEST_DEPS})
      target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
      # libFuzzer flags of this target alone, one line in <topic>.flags (a tighter
      # allocation limit, say).
      set(fflags "")
      if(EXISTS ${dir}/fuzz/${topic}.flags)
        file(STRINGS ${dir}/fuzz/${topic}.flags fflags LIMIT_COUNT 1)
      endif()
      set_property(GLOBAL APPEND PROPERTY TARVO_FUZZERS
                   "${fname}\t$<TARGET_FILE:${fname}>\t${dir}/fuzz/corpus/${topic}\t${fflags}")
    endforeach()
  endif()
endfunction()

# tarvo_quiet_mismatched_new_delete(<targets...>)
# Turns off g++'s -Wmismatched-new-delete for the targets named (those that do not exist,
# benchmarks in a build without them say, are skipped). g++ 12 reports a pair that matches
# in two cases: asio's recycling frame allocator, once a coroutine's awaited steps are
# inlined, seems to it freed by the global delete; and in a program that replaces the
# global operator new and delete with malloc and free (as support/testing/allocation_count.h
# does), the replacements seem to it a mismatch. Clang is not misled and keeps the warning.
function(tarvo_quiet_mismatched_new_delete)
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-mismatched-new-delete>)
    endif()
  endforeach()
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

# tarvo_check_refused_drop(SNIPPET <file> DEFINE <macro> INCLUDES <dirs...> WHAT <text> HOLDS <text>)
# Refuses to configure unless dropping a value that must be looked at fails to compile.
# The snippet is compiled (not linked) twice, with warnings about unused results as
# errors: as it stands it must compile, and with <macro> defined, which makes it drop the
# value, it must not. Trying both keeps a broken include path from passing for the
# refusal. fmt's headers are always on the path.
function(tarvo_check_refused_drop)
  cmake_parse_arguments(ARG "" "SNIPPET;DEFINE;WHAT;HOLDS" "INCLUDES" ${ARGN})
  get_filename_component(snippet_name ${ARG_SNIPPET} NAME_WE)
  get_target_property(fmt_includes fmt::fmt INTERFACE_INCLUDE_DIRECTORIES)
  set(includes ${ARG_INCLUDES})
  if(fmt_includes)
    list(APPEND includes ${fmt_includes})
  endif()
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  foreach(variant kept dropped)
    set(defs -Werror=unused-result)
    if(variant STREQUAL "dropped")
      list(APPEND defs -D${ARG_DEFINE})
    endif()
    try_compile(compiled ${CMAKE_CURRENT_BINARY_DIR}/checks/${snippet_name}/${variant}
                SOURCES ${ARG_SNIPPET}
                CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${includes}"
                COMPILE_DEFINITIONS ${defs}
                CXX_STANDARD 23 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
                OUTPUT_VARIABLE log)
    if(variant STREQUAL "kept" AND NOT compiled)
      message(FATAL_ERROR "${ARG_SNIPPET} does not compile even when it keeps what it must:\n${log}")
    elseif(variant STREQUAL "dropped" AND compiled)
      message(FATAL_ERROR "dropping ${ARG_WHAT} compiles: ${ARG_HOLDS}")
    endif()
  endforeach()
  message(STATUS "Dropping ${ARG_WHAT} fails to compile - yes")
endfunction()

# Message catalogs compiled into the program.
#
#   tarvo_embed_catalogs(<target> <module> [SOURCE_DIR <dir>])
#
# embeds <dir>/<module path>/<locale>.ftl (default <dir>: the calling folder's "locales";
# the module path is the module with "::" as "/") into <target> and registers it under the
# name "<target>::<module>". Its catalog accessor is l10n::catalogs::<id>() with <id>
# the target and module joined by "_" (play + scene::game -> play_scene_game); use it
# through QUIL_L10N_MODULE in l10n/local.h. A locale without a file has an empty catalog;
# en-US must exist, and a file named after no locale is refused.
#
# Every folder that embeds catalogs also gets a test (labels "l10n", "catalogs") that
# parses each catalog it registered, exactly as the program will.

function(tarvo_embed_catalogs target module)
  # The order of LANGS in l10n/langs.h; the generated sources assert that it matches.
  set(TARVO_L10N_LOCALES de-DE en-US fr-FR id-ID ja-JP ko-KR mn-MN pl-PL pt-BR ru-RU th-TH tr-TR vi-VN zh-CN zh-TW)
  set(TARVO_L10N_SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/L10nEmbed.cmake)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "" ${ARGN})
  if(NOT ARG_SOURCE_DIR)
    set(ARG_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/locales)
  endif()
  string(REPLACE "::" "/" path "${module}")
  set(dir ${ARG_SOURCE_DIR}/${path})
  string(REPLACE "::" "_" id "${target}_${module}")
  string(MAKE_C_IDENTIFIER "${id}" id)

  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.ftl)
  foreach(f ${files})
    get_filename_component(locale ${f} NAME_WE)
    if(NOT locale IN_LIST TARVO_L10N_LOCALES)
      message(FATAL_ERROR "catalog ${f}: \"${locale}\" is not one of the program's locales")
    endif()
  endforeach()
  if(NOT EXISTS ${dir}/en-US.ftl)
    message(FATAL_ERROR "catalog ${module} of ${target}: ${dir}/en-US.ftl is missing")
  endif()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/l10n_catalogs/${id}.cpp)
  # The module's list of catalog files, rewritten only when it changes: a catalog that is
  # removed leaves no file to depend on, but it changes the list, so the embedded catalogs
  # are made anew without it.
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/l10n_catalogs/${id}.files)
  file(CONFIGURE OUTPUT ${listed} CONTENT "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DMODULE=${target}::${module}" "-DID=${id}" "-DDIR=${dir}"
            "-DOUT=${out}" "-DLOCALES=${TARVO_L10N_LOCALES}" -P ${TARVO_L10N_SCRIPT}
    DEPENDS ${files} ${listed} ${TARVO_L10N_SCRIPT}
    COMMENT "Embedding catalog ${target}::${module}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE l10n)

  if(TARVO_TESTS)
    get_property(pending DIRECTORY PROPERTY TARVO_L10N_SOURCES)
    if(NOT pending)
      cmake_language(DEFER CALL _tarvo_l10n_check_target)
    endif()
    set_property(DIRECTORY APPEND PROPERTY TARVO_L10N_SOURCES ${out})
  endif()
endfunction()

# One executable per folder holding that folder's catalogs; it parses each one.
function(_tarvo_l10n_check_target)
  get_property(sources DIRECTORY PROPERTY TARVO_L10N_SOURCES)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "l10n_catalogs_${rel}" exe)
  add_executable(${exe} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../l10n/check/check_catalogs.cpp ${sources})
  target_link_libraries(${exe} PRIVATE l10n)
  add_test(NAME ${exe} COMMAND ${exe})
  set_tests_properties(${exe} PROPERTIES LABELS "l10n;catalogs")
endfunction()

# tarvo_embed_file(<target> <file> <function>)
#
# Embeds the bytes of <file> in <target> at build time, reachable through
# `std::span<const std::uint8_t> <function>()` (a qualified name such as
# "framework::builtin_font_bytes"; the caller declares it in a header of its own). The file
# is read again whenever it changes; a missing file fails configure.
function(tarvo_embed_file target file function)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "tarvo_embed_file: ${file} does not exist (is its package installed? see scripts/packages)")
  endif()
  string(MAKE_C_IDENTIFIER "${function}" id)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${id}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFILE=${file} -DFUNCTION=${function} -DOUT=${out} -P
            ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# Build-time step of tarvo_embed_file: writes a C++ source holding the bytes of FILE and a
# function FUNCTION returning them. Inputs: FILE, FUNCTION, OUT.

file(READ ${FILE} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")

string(REGEX MATCH "^(.*)::([^:]+)$" qualified "${FUNCTION}")
if(qualified)
  set(ns ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
else()
  message(FATAL_ERROR "EmbedFile: ${FUNCTION} must be a qualified name")
endif()
get_filename_component(base ${FILE} NAME)

file(WRITE ${OUT}.tmp "// Generated from ${base} by tarvo_embed_file; do not edit.
#include <cstdint>
#include <span>

namespace {
// One byte more than the file, so that an empty file still makes an array.
alignas(16) constexpr std::uint8_t kBytes[] = {
    ${bytes}0x00};
}  // namespace

namespace ${ns} {
std::span<const std::uint8_t> ${name}();
std::span<const std::uint8_t> ${name}() { return {kBytes, ${size}}; }
}  // namespace ${ns}
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)

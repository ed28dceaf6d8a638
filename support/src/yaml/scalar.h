// How an untagged plain YAML scalar resolves (the core schema).
#pragma once

#include <string_view>

namespace support::yaml {

enum class Resolved { null, boolean, integer, floating, string };

Resolved resolve_plain(std::string_view s);
bool is_null_word(std::string_view s);

}  // namespace support::yaml

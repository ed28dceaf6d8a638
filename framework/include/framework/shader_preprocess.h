#pragma once
// Shader texts that include other shader texts of the program by name.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework {

// Replaces every `#include "name"` of the program's own shader texts by the text of that
// name. Included texts are not searched again. Malformed directives and unknown names are
// programming errors (panics).
std::string preprocess_shader(std::string_view source,
                              const std::vector<std::pair<std::string, std::string>>& includes);

}  // namespace framework

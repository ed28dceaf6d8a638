/*
 * Expands #include "name" directives in shader source by scanning left to right and splicing in
 * the text paired with that name.
 */
#include "framework/shader_preprocess.h"

#include <fmt/format.h>

#include "support/panic.h"

namespace framework {

std::string preprocess_shader(std::string_view source,
                              const std::vector<std::pair<std::string, std::string>>& includes) {
  static constexpr std::string_view kDirective = "#include";
  std::string res(source);
  std::size_t pos = 0;
  for (;;) {
    std::size_t start = res.find(kDirective, pos);
    if (start == std::string::npos) return res;
    std::size_t i = start + kDirective.size();
    while (i < res.size() && res[i] == ' ') ++i;
    if (i >= res.size()) PANIC("index out of bounds: the len is {} but the index is {}", res.size(), i);
    support::check(res[i] == '"', "assertion failed: res[i] == '\"'");
    std::size_t name_start = i + 1;
    std::size_t close = res.find('"', name_start);
    std::size_t name_end = close == std::string::npos ? res.size() : close;
    // This view points into res, so it must not be used after the replace below.
    std::string_view name(res.data() + name_start, name_end - name_start);
    const std::string* text = nullptr;
    // With duplicate names, the first entry wins.
    for (const auto& [n, t] : includes)
      if (n == name) {
        text = &t;
        break;
      }
    if (!text) PANIC("Include file {} in not on \"includes\" list", name);
    // Without a closing quote, the name and the replaced range both run to the end of the source.
    std::size_t end = close == std::string::npos ? res.size() : close + 1;
    res.replace(start, end - start, *text);
    // Scanning resumes after the inserted text, so directives inside it stay unexpanded and a
    // self-including entry cannot loop forever.
    pos = start + text->size();
  }
}

}  // namespace framework

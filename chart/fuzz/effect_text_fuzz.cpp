// Arbitrary fragment texts through the default comments and the shader check: neither may
// crash, hang or grow with anything but the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chart/core/effect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto defaults = chart::core::parse_uniform_defaults(text);
  (void)defaults;
  auto checked = chart::core::check_effect_shader(text);
  (void)checked;
  return 0;
}

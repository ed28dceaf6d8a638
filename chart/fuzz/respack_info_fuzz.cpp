// Reads arbitrary text as a resource pack's info.yml and checks what reads. A description
// that passes the check keeps every promise the drawing relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "chart/core/respack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto info = chart::core::ResPackInfo::read(text);
  if (!info) return 0;
  if (!info->verify()) return 0;
  const std::uint64_t frames = std::uint64_t{info->hit_fx[0]} * info->hit_fx[1];
  if (info->name.empty() || info->name.size() > 100 || info->description.size() > 1000 || frames == 0 ||
      frames > 10240 || !std::isfinite(info->hit_fx_scale) || !(info->hit_fx_duration >= 0) ||
      !std::isfinite(info->hit_fx_duration)) {
    std::fprintf(stderr, "a description outside the limits passed the check\n");
    std::abort();
  }
  const auto c = info->perfect_color();
  if (!(c.r >= 0 && c.r <= 1 && c.a > 0 && c.a <= 1)) std::abort();
  return 0;
}

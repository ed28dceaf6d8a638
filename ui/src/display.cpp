#include "ui/display.h"

#include <array>
#include <cmath>
#include <mutex>

#include "framework/context.h"
#include "framework/texture.h"

namespace quil::ui {

std::vector<DisplayInfo> build_display_list(DisplayEnumerator& enumerator) {
  std::vector<DisplayInfo> list;
  for (const DisplayOutput& o : enumerator.outputs()) {
    if (list.size() == 10) break;
    DisplayInfo d{"DISPLAY" + std::to_string(list.size() + 1), o.width, o.height, 0, false};
    const std::size_t scanned = std::min<std::size_t>(o.modes.size(), 301);
    for (std::size_t i = 0; i < scanned; ++i) {
      const DisplayOutput::Mode& m = o.modes[i];
      if (m.width != o.width || m.height != o.height) continue;
      const double hz = std::round(m.refresh);
      if (hz > d.refresh && hz < 4294967296.0) d.refresh = static_cast<std::uint32_t>(hz);
    }
    list.push_back(std::move(d));
  }
  return list;
}

const std::vector<DisplayInfo>& display_list() {
  static std::once_flag once;
  static std::vector<DisplayInfo> list;
  std::call_once(once, [] {
    auto e = ::platform::make_xrandr_enumerator();
    list = build_display_list(*e);
  });
  return list;
}

SharedTexture placeholder_texture() {
  static std::once_flag once;
  static std::optional<SharedTexture> texture;
  std::call_once(once, [] {
    constexpr std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    texture = SharedTexture::create(framework::Texture2D::from_rgba8(1, 1, black));
  });
  return *texture;
}

}  // namespace quil::ui

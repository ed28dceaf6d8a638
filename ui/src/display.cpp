#include "ui/display.h"

#include <array>
#include <cmath>
#include <mutex>
#include <optional>

#include "framework/context.h"
#include "framework/texture.h"
#include "framework/window_thread.h"

namespace ui {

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

namespace {
struct Placeholder {
  std::mutex mutex;
  std::optional<engine::SharedTexture> texture;
};
Placeholder& placeholder() {
  static Placeholder p;
  return p;
}
}  // namespace

engine::SharedTexture placeholder_texture() {
  Placeholder& p = placeholder();
  std::lock_guard lock(p.mutex);
  if (!p.texture) {
    // Made by the first caller on the window thread; a caller on another thread before
    // that gets an empty texture rather than an upload without a GL context.
    if (!framework::on_window_thread()) return engine::SharedTexture();
    constexpr std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    // Kept for the process: no handle's release ever deletes it.
    p.texture = engine::SharedTexture::unowned(framework::Texture2D::from_rgba8(1, 1, black));
  }
  return *p.texture;
}

void forget_placeholder_texture_for_tests() {
  Placeholder& p = placeholder();
  std::lock_guard lock(p.mutex);
  p.texture.reset();
}

}  // namespace ui

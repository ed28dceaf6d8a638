// The offset panel on a real (hidden) window under the test X server with Mesa: the grey
// panel, the darker plot inside it, and the plot's markers where the estimate puts them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/testing/gl_window.h"
#include "ui/testing/ui_fixture.h"
#include "chart/parse/pec/pec.h"
#include "play/scene/offset_overlay.h"
#include "ui/text.h"
#include "framework/camera.h"
#include "framework/texture.h"

namespace {

using framework::Vec2;
using Pixel = std::array<int, 4>;

constexpr int kW = 640, kH = 360;
constexpr float kA = static_cast<float>(kH) / kW;

// (x, y) counted from the top, over rows read back from the bottom.
Pixel at(const framework::Image& img, int x, int y) {
  const std::size_t row = img.height - 1 - static_cast<std::size_t>(y);
  const std::uint8_t* p = &img.bytes[(row * img.width + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}
std::string str(Pixel p) { return fmt::format("({}, {}, {}, {})", p[0], p[1], p[2], p[3]); }
int px(float x) { return static_cast<int>((x + 1) * 0.5f * kW); }
int py(float y) { return static_cast<int>((y + kA) * 0.5f * kW); }

// The estimate of a plot with its best offset at 0.05 s and a faint curve elsewhere.
auto_offset::OffsetEstimate estimate() {
  auto_offset::OffsetEstimate e;
  for (int i = -60; i <= 60; ++i) e.curve.push_back({i * 0.005, i == 10 ? 0.8f : 0.1f});
  e.best_offset = 0.05;
  e.peak = 0.8;
  e.confident = true;
  return e;
}

TEST(OffsetPanelGl, ThePanelWithItsPlot) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  framework::testing::in_first_frame([] {
    ui::forget_materials_for_tests();
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
    auto chart =
        support::must(chart::parse::parse_pec("0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n", {}), "chart");
    chart.offset = 0.0f;
    const auto texts =
        play::scene::OffsetTexts{"Adjust Offset", "Analyze", "", "", "Cancel", "Reset", "Save"};

    framework::RenderTarget rt = framework::render_target(kW, kH);
    framework::Camera2D cam;
    cam.zoom = {1, -static_cast<float>(kW) / kH};
    cam.render_target = rt;
    framework::set_camera(cam);

    play::scene::OffsetOverlay overlay;
    overlay.state = play::scene::AnalysisDone{estimate()};
    float value = 0.1f;
    float title_h = 0;
    // The first frame centres the plot on the best offset; the second shows it there.
    for (int frame = 0; frame < 2; ++frame) {
      framework::clear_background({0, 0, 0, 1});
      ui::Ui ui(painter, engine::Viewport{0, 0, kW, kH});
      ui.touches.emplace();
      title_h = ui.text(texts.title).size(0.7f).measure().h;
      (void)overlay.render(ui, chart, value, true, texts);
    }
    framework::get_internal_gl().flush();
    const framework::Image img = rt.texture.get_texture_data();
    framework::set_default_camera();
    rt.destroy();

    const float ox = 0.43f, oy = kA - 0.42f;
    // The panel's grey, in the gap between the title and the analyse button.
    const Pixel grey = at(img, px(ox + 0.275f), py(oy + 0.01f));
    EXPECT_NEAR(grey[0], 130, 3) << str(grey);
    EXPECT_EQ(grey[0], grey[2]) << str(grey);
    // Outside it the picture stays black.
    EXPECT_EQ(at(img, px(ox - 0.05f), py(oy + 0.2f))[0], 0);

    // A row through the plot, between its 0.6 and 0.35 levels: mostly the plot's own
    // darkened grey, with the markers standing out.
    const float plot_top = oy + 0.06f + title_h / 2, plot_h = 0.17f - title_h / 2;
    const int row = py(plot_top + (0.08f + 0.84f * 0.4f) * plot_h);
    std::vector<int> reds;
    for (int x = px(ox + 0.1f); x < px(ox + 0.5f); ++x) reds.push_back(at(img, x, row)[0]);
    std::nth_element(reds.begin(), reds.begin() + reds.size() / 2, reds.end());
    EXPECT_NEAR(reds[reds.size() / 2], 91, 6) << "the plot's background";

    // The best offset (0.05 s) sits in the middle of the view, the chart's own (0 s) and
    // the applied one (0.1 s) 0.05 s to either side: 0.55 × 2 / 0.6 × 0.05 ≈ 0.092 units.
    auto strongest = [&](float from, float to, int more, int less) {
      int best = -255;
      for (int x = px(from); x <= px(to); ++x) {
        const Pixel p = at(img, x, row);
        best = std::max(best, p[more] - p[less]);
      }
      return best;
    };
    EXPECT_GT(strongest(ox + 0.265f, ox + 0.285f, 1, 0), 80) << "no green marker of the best offset";
    EXPECT_GT(strongest(ox + 0.173f, ox + 0.193f, 0, 2), 80) << "no orange marker of the chart's offset";
    EXPECT_GT(strongest(ox + 0.357f, ox + 0.377f, 2, 0), 80) << "no blue marker of the applied offset";
    EXPECT_LT(strongest(ox + 0.20f, ox + 0.26f, 1, 0), 40) << "green between the markers";
  });
}

}  // namespace

// The General tab's switches on a real (hidden) window, read back over a known clear
// colour: "On" is a white button with grey text, "Off" a black one at alpha 0.4 with white
// text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "service/data/data.h"
#include "app/page/settings.h"
#include "service/paths.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "l10n/global.h"
#include "platform/testing/shell.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace tt = tarvo::testing;
using framework::Color;

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

// The pixel of the UI rectangle farthest from `from` (by the sum of the channels' distances):
// the core of a label drawn over a fill of colour `from`.
tt::Pixel farthest_from(const tt::GlTarget& target, const framework::Image& img, framework::Rect r,
                        const tt::Pixel& from) {
  tt::Pixel best = from;
  int best_distance = -1;
  for (float y = r.y; y < r.y + r.h; y += 0.001f)
    for (float x = r.x; x < r.x + r.w; x += 0.001f) {
      const tt::Pixel p = target.at_ui(img, x, y);
      const int d = std::abs(p[0] - from[0]) + std::abs(p[1] - from[1]) + std::abs(p[2] - from[2]);
      if (d > best_distance) {
        best = p;
        best_distance = d;
      }
    }
  return best;
}

class SettingsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
    *tarvo::data::get_data_mut() = tarvo::data::Data{};
  }
};

TEST_F(SettingsGl, SwitchesOnAndOffInTheirLooks) {
  tt::in_gl_window([] {
    support::Runtime runtime;
    auto entered = runtime.enter();
    support::testing::TempDir dir;
    tarvo::DataRoot root;
    root.set(dir.path().string());
    tarvo::page::settings::SettingsEnv env;
    env.root = &root;
    env.shell = std::make_shared<platform::testing::FakeShellIntegration>();
    env.executable = [] { return std::optional<std::filesystem::path>("/opt/tarvo/tarvo"); };
    static const std::vector<ui::DisplayInfo> no_displays;
    env.displays = []() -> const std::vector<ui::DisplayInfo>& { return no_displays; };
    {
      auto data = tarvo::data::get_data_mut();
      data->config.fullscreen_mode = false;  // row 2: Off
      data->config.keep_awake = true;        // row 7: On
    }
    tarvo::page::settings::SettingsPage page(engine::SharedTexture(), engine::SharedTexture(),
                                             std::move(env));
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(1600, 1200, kClear);
    const float x0 = -0.8f, y0 = -0.7f, w = 1.6f;
    {
      ui::Ui ui(painter, target.viewport());
      ui.with(ui::Mat3::translation(x0, y0), [&](ui::Ui& u) { page.render_general(u, w, 0); });
    }
    const framework::Image img = target.pixels();
    const auto widget = [&](int row) {
      return framework::Rect{x0 + w - 0.3f, y0 + 0.15f * static_cast<float>(row) + 0.025f, 0.26f, 0.1f};
    };
    const framework::Rect off = widget(1), on = widget(6);
    // The fills, at the widget's left edge where no text is.
    EXPECT_TRUE(
        tt::near_colour(target.at_ui(img, off.x + 0.01f, off.y + 0.05f), 0.6f * 51, 0.6f * 102, 0.6f * 153))
        << "Off: black at alpha 0.4 over the clear colour";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, on.x + 0.01f, on.y + 0.05f), 255, 255, 255)) << "On: white";
    // The labels: grey on the white button, white on the dark one.
    EXPECT_TRUE(tt::near_colour(farthest_from(target, img, on, {255, 255, 255, 255}), 77, 77, 77))
        << "grey text of On";
    EXPECT_TRUE(tt::near_colour(farthest_from(target, img, off, {31, 61, 92, 255}), 255, 255, 255))
        << "white text of Off";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, x0 + w - 0.02f, off.y + 0.05f), 51, 102, 153))
        << "0.04 free right of the widget";
  });
}

}  // namespace

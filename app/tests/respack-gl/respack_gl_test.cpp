// The resource-pack page and the offset calibration page on a real (hidden) window with
// the built-in pack and fonts, read back over a known clear colour.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "service/data/data.h"
#include "app/page/offset.h"
#include "app/page/respack.h"
#include "app/testing/gl_window.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "common/respack_files.h"
#include "engine/fs.h"
#include "l10n/global.h"
#include "support/runtime.h"
#include "ui/testing/fonts.h"

namespace {

namespace tt = tarvo::testing;
namespace rp = tarvo::page::respack;
namespace op = tarvo::page::offset;
using framework::Color;

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

class RespackGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    (void)tt::test_data_folder();
    auto d = tarvo::data::get_data_mut();
    d->respacks.clear();
    d->respack_id = 0;
    d->prefer_reduced_motion = false;
  }
  template <class F>
  void in_window(F&& body) {
    support::Runtime rt;
    auto enter = rt.enter();
    tt::in_gl_window([&] {
      engine::fs::set_assets_folder(TARVO_ASSETS_DIR);
      framework::set_assets_folder(TARVO_ASSETS_DIR);
      auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
      body(painter);
    });
  }
  tarvo::page::SharedState state;
};

TEST_F(RespackGl, PreviewJudgeLineIsWhiteOverTheDarkListPanel) {
  in_window([&](ui::TextPainter& painter) {
    auto made = rp::ResPackPage::create(std::make_shared<tarvo::icons::Icons>(), {packtest::dummy_audio});
    ASSERT_TRUE(made) << made.error().one_line();
    auto& page = **made;
    for (int i = 0; i < 2000 && page.items[0].load_job; ++i) {
      ASSERT_TRUE(page.update(state));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(page.items[0].pack) << "the built-in pack did not load";

    tt::GlTarget target(800, 450, kClear);
    state.t = state.rt = 5;
    {
      ui::Ui ui(painter, target.viewport());
      ASSERT_TRUE(page.render(ui, state));
    }
    const auto img = target.pixels();
    // The judge line's middle, on the detail panel.
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.73f, 0.12f), 255, 255, 255)) << "the judge line";
    // Below the list's last row: the panel alone, black at 0.4 over the clear colour.
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.7f, 0.3f), 51 * 0.6f, 102 * 0.6f, 153 * 0.6f))
        << "the list panel";
  });
}

TEST_F(RespackGl, CalibrationJudgeLineIsWhiteAndFiveSecondsRunClean) {
  in_window([&](ui::TextPainter& painter) {
    double now = 0;
    op::OffsetEnv env;
    env.audio = packtest::dummy_audio;
    env.clock = [&] { return now; };
    env.save = []() -> support::Result<void> { return {}; };
    auto job = op::OffsetPage::create(std::move(env));
    for (int i = 0; i < 5000 && !job.poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job.done());
    auto made = job.take_result();
    ASSERT_TRUE(made) << made.error().one_line();
    auto& page = **made;
    ASSERT_TRUE(page.enter(state));

    tt::GlTarget target(800, 450, kClear);
    const float top = 450.0f / 800;
    for (int frame = 0; frame < 300; ++frame) {
      now += 1.0 / 60;
      state.t = state.rt = static_cast<float>(now);
      ASSERT_TRUE(page.update(state));
      // Every update runs; every fourth frame is drawn, the software rasteriser is slow.
      if (frame % 4 != 3) continue;
      ui::Ui ui(painter, target.viewport());
      ASSERT_TRUE(page.render(ui, state));
    }
    const auto img = target.pixels();
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.7f, top - 0.15f), 255, 255, 255)) << "the judge line";
    ASSERT_TRUE(page.exit());
  });
}

}  // namespace

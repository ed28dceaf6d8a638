// The crash screen on a real window: a scene that faults in its render is replaced by the
// screen the maker gives, read back from the window; a fault of that screen ends the loop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/app_main.h"
#include "app/testing/ui_fixture.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/testing/gl_window.h"
#include "framework/testing/pixels.h"
#include "play/scene/scene_stack.h"
#include "support/channel.h"
#include "support/testing.h"

namespace {

using framework::testing::Pixel;

// Clears the window to green, then faults.
class FaultsInRender final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui& ui) override {
    framework::set_camera(play::scene::scene_camera(ui, std::nullopt));
    framework::clear_background(framework::Color{0, 1, 0, 1});
    support::panic("the chart's line list is empty");
  }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
};

struct Outcome {
  std::optional<Pixel> corner;  // after the first fault's next frame
  std::optional<tarvo::FrameEnd> second;
  int status = 0;
};

// Two frames of the loop over a scene that faults in render, with `maker` for the screen.
Outcome run_two_frames(tarvo::CrashScreenMaker maker) {
  support::testing::QuietPanics quiet;
  Outcome out;
  auto routine = [&]() -> support::FrameTask<void> {
    auto events = support::channel<bool>();
    play::scene::SceneStack stack(std::make_unique<FaultsInRender>());
    static_cast<void>(stack.scenes.back()->enter(stack.clock, std::nullopt));
    std::optional<tarvo_log::CrashInfo> crash;
    tarvo::LoopEnv env;
    env.screen_dpi = [] { return 96.0f; };
    env.show_error = [](const support::Error&) {};
    env.crash_info = [&] { return crash; };
    env.set_crash_info = [&](tarvo_log::CrashInfo info) {
      if (!crash) crash = std::move(info);
    };
    env.crash_screen = maker;
    auto painter =
        support::must(ui::TextPainter::create(tarvo::testing::read_ui_font(), std::nullopt), "font");
    tarvo::FrameLoop loop(std::make_unique<tarvo::SceneStackLoop>(std::move(stack), std::move(painter)),
                          std::move(events.second), out.status, std::move(env));
    static_cast<void>(loop.frame());
    co_await support::next_frame();
    auto end = loop.frame();
    if (end) out.second = *end;
    framework::get_internal_gl().flush();
    out.corner = framework::testing::window_pixel(3, 3, static_cast<int>(framework::screen_height()));
  };
  framework::testing::run_hidden_window(routine());
  return out;
}

class CrashScreenGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  }
};

TEST_F(CrashScreenGl, AFaultInRenderPutsUpTheMakersScreen) {
  const Outcome out = run_two_frames({});  // the process's maker: the stand-in
  ASSERT_TRUE(out.corner);
  // The stand-in's dark red, not the faulting scene's green.
  EXPECT_TRUE(framework::testing::near_rgb(*out.corner, {31, 13, 13, 255}, 3))
      << framework::testing::rgb_text(*out.corner);
  ASSERT_TRUE(out.second);
  EXPECT_EQ(*out.second, tarvo::FrameEnd::Next);
  EXPECT_EQ(out.status, 1);
}

TEST_F(CrashScreenGl, AFaultOfTheCrashScreenEndsTheLoopWithStatus1) {
  const Outcome out = run_two_frames([](tarvo_log::CrashInfo) { return std::make_unique<FaultsInRender>(); });
  ASSERT_TRUE(out.second);
  EXPECT_EQ(*out.second, tarvo::FrameEnd::Finished);
  EXPECT_EQ(out.status, 1);
}

}  // namespace

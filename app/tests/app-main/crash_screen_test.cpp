// The stand-in crash screen on the real scene stack: a fault in a scene's render puts it
// up in place of every scene, and its Exit button ends the routine with status 1.

#include <gtest/gtest.h>

#include <memory>

#include "app/app_main.h"
#include "app/testing/ui_fixture.h"
#include "framework/input.h"
#include "log/log.h"
#include "play/scene/scene_stack.h"
#include "support/channel.h"

namespace {

class FaultsInRender final : public quil::scene::Scene {
 public:
  support::Result<void> enter(quil::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(quil::TimeManager&) override { return {}; }
  support::Result<void> render(quil::TimeManager&, quil::ui::Ui&) override {
    support::panic("the chart's line list is empty");
  }
  quil::scene::NextScene next_scene(quil::TimeManager&) override { return quil::scene::next::None{}; }
};

TEST(StandInCrashScreen, ReplacesTheScenesAndItsExitButtonEndsWithStatus1) {
  tarvo::testing::HeadlessUi headless;
  auto events = support::channel<bool>();
  quil::scene::SceneStack stack(std::make_unique<FaultsInRender>());
  stack.scenes.back()->enter(stack.clock, std::nullopt).value();
  std::optional<quil::log::CrashInfo> crash;
  tarvo::LoopEnv env;
  env.refresh_dpi = [] {};
  env.show_error = [](const support::Error&) {};
  env.crash_info = [&] { return crash; };
  env.set_crash_info = [&](quil::log::CrashInfo info) {
    if (!crash) crash = std::move(info);
  };
  env.release_textures = [] {};
  int status = 0;
  auto painter =
      support::must(quil::ui::TextPainter::create(tarvo::testing::read_ui_font(), std::nullopt), "font");
  tarvo::FrameLoop loop(std::make_unique<tarvo::SceneStackLoop>(std::move(stack), std::move(painter)),
                        std::move(events.second), status, std::move(env));
  auto& real = dynamic_cast<tarvo::SceneStackLoop&>(loop.stack()).stack;

  ASSERT_EQ(loop.frame(), support::Result<tarvo::FrameEnd>(tarvo::FrameEnd::Next));
  ASSERT_TRUE(loop.crash_shown());
  ASSERT_EQ(real.size(), 1u);
  EXPECT_EQ(dynamic_cast<FaultsInRender*>(&real.top()), nullptr) << "the faulting scene is still up";
  EXPECT_EQ(status, 1);
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->payload, "unknown panic");

  // Frames of the crash screen run as usual; nothing ends until the button is used.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(loop.frame(), support::Result<tarvo::FrameEnd>(tarvo::FrameEnd::Next));

  // A click on the Exit button: the centre of its rect, in the fake window's pixels.
  const float w = framework::screen_width(), h = framework::screen_height();
  const float a = h / w;
  const float px = w / 2, py = h / 2 + (0.5f * a + 0.06f) * w / 2;
  headless.stage->mouse_button_down_event(*headless.ctx, framework::MouseButton::Left, px, py);
  ASSERT_EQ(loop.frame(), support::Result<tarvo::FrameEnd>(tarvo::FrameEnd::Next));
  headless.stage->mouse_button_up_event(*headless.ctx, framework::MouseButton::Left, px, py);
  support::Result<tarvo::FrameEnd> end = tarvo::FrameEnd::Next;
  for (int i = 0; i < 3 && end && *end == tarvo::FrameEnd::Next; ++i) end = loop.frame();
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, tarvo::FrameEnd::Finished) << "the Exit button did not end the routine";
  EXPECT_EQ(status, 1) << "leaving the crash screen is no clean exit";
}

}  // namespace

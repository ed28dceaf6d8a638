// The crash screen on the real scene stack, the stand-in and the game's own: a fault in a
// scene's render puts it up in place of every scene, and its Exit button ends the routine
// with status 1.

#include <gtest/gtest.h>

#include <memory>

#include "app/app_main.h"
#include "app/crash.h"
#include "app/testing/ui_fixture.h"
#include "framework/input.h"
#include "log/log.h"
#include "play/scene/scene_stack.h"
#include "support/channel.h"

namespace {

class FaultsInRender final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override {
    support::panic("the chart's line list is empty");
  }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
};

// A frame loop over a scene that faults in its render, with `maker` for the crash screen.
struct FaultingLoop {
  explicit FaultingLoop(tarvo::CrashScreenMaker maker) {
    play::scene::SceneStack stack(std::make_unique<FaultsInRender>());
    stack.scenes.back()->enter(stack.clock, std::nullopt).value();
    tarvo::LoopEnv env;
    env.screen_dpi = [] { return 96.0f; };
    env.show_error = [](const support::Error&) {};
    env.crash_info = [this] { return crash; };
    env.set_crash_info = [this](tarvo_log::CrashInfo info) {
      if (!crash) crash = std::move(info);
    };
    env.release_textures = [] {};
    env.crash_screen = std::move(maker);
    auto painter =
        support::must(ui::TextPainter::create(tarvo::testing::read_ui_font(), std::nullopt), "font");
    loop.emplace(std::make_unique<tarvo::SceneStackLoop>(std::move(stack), std::move(painter)),
                 std::move(events.second), status, std::move(env));
  }
  play::scene::SceneStack& stack() { return dynamic_cast<tarvo::SceneStackLoop&>(loop->stack()).stack; }

  // The first frame faults and puts up the screen; three more run it as usual.
  void fault() {
    ASSERT_EQ(loop->frame(), support::Result<tarvo::FrameEnd>(tarvo::FrameEnd::Next));
    ASSERT_TRUE(loop->crash_shown());
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(dynamic_cast<FaultsInRender*>(&stack().top()), nullptr) << "the faulting scene is still up";
    EXPECT_EQ(status, 1);
    ASSERT_TRUE(crash);
    EXPECT_EQ(crash->payload, "unknown panic");
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(loop->frame(), support::Result<tarvo::FrameEnd>(tarvo::FrameEnd::Next));
  }
  // Frames until the routine ends or three have passed.
  support::Result<tarvo::FrameEnd> run_out() {
    support::Result<tarvo::FrameEnd> end = tarvo::FrameEnd::Next;
    for (int i = 0; i < 3 && end && *end == tarvo::FrameEnd::Next; ++i) end = loop->frame();
    return end;
  }

  std::pair<support::Sender<bool>, support::Receiver<bool>> events = support::channel<bool>();
  std::optional<tarvo_log::CrashInfo> crash;
  int status = 0;
  std::optional<tarvo::FrameLoop> loop;
};

TEST(StandInCrashScreen, ReplacesTheScenesAndItsExitButtonEndsWithStatus1) {
  tarvo::testing::HeadlessUi headless;
  FaultingLoop run(nullptr);
  run.fault();

  // A click on the Exit button: the centre of its rect, in the fake window's pixels.
  const float w = framework::screen_width(), h = framework::screen_height();
  const float a = h / w;
  const float px = w / 2, py = h / 2 + (0.5f * a + 0.06f) * w / 2;
  headless.stage->mouse_button_down_event(*headless.ctx, framework::MouseButton::Left, px, py);
  ASSERT_EQ(run.loop->frame(), support::Result<tarvo::FrameEnd>(tarvo::FrameEnd::Next));
  headless.stage->mouse_button_up_event(*headless.ctx, framework::MouseButton::Left, px, py);
  auto end = run.run_out();
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, tarvo::FrameEnd::Finished) << "the Exit button did not end the routine";
  EXPECT_EQ(run.status, 1) << "leaving the crash screen is no clean exit";
}

// The game's maker gives the crash scene; leaving it through Exit ends the routine, and
// the status stays 1.
TEST(GameCrashScreen, TheCrashSceneComesUpAndItsExitEndsWithStatus1) {
  tarvo::testing::HeadlessUi headless;
  FaultingLoop run(tarvo::crash::make_crash_screen);
  run.fault();
  auto* screen = dynamic_cast<tarvo::crash::CrashScene*>(&run.stack().top());
  ASSERT_NE(screen, nullptr) << "the maker's screen is not the crash scene";

  const ui::Rect r = screen->exit_rect();
  const framework::Vec2 middle{r.x + r.w / 2, r.y + r.h / 2};
  for (auto phase : {framework::TouchPhase::Started, framework::TouchPhase::Ended}) {
    auto handled = screen->touch(run.stack().clock, framework::Touch{1, phase, middle, 0.0f});
    ASSERT_TRUE(handled);
  }
  auto end = run.run_out();
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, tarvo::FrameEnd::Finished) << "Exit did not end the routine";
  EXPECT_EQ(run.status, 1) << "leaving the crash screen is no clean exit";
}

}  // namespace

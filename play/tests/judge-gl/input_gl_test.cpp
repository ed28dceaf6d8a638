// The way of real input to the scenes and the judge: a scene stack inside the framework's
// main window under the test X server, with a click and a key press played by XTest.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "chart/core/chart.h"
#include "play/judge/judge.h"
#include "play/scene/scene_stack.h"
#include "ui/frame_input.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "platform/testing/x_input.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "window/conf.h"
using namespace engine;
using namespace chart;

namespace {

// GTEST_SKIP returns from the function it is expanded in, so this has to be a macro used directly
// in the test body; inside a helper function it would leave only the helper.
#define REQUIRE_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display"

// What the scenes saw.
struct Seen {
  std::vector<framework::TouchPhase> phases;  // of the left button's touches
  std::vector<PolledInputEvent> keys;         // the judge's key events
  std::uint32_t hits = 0;
  // Set by the routine once the expected input has been seen; it ends the frame loop early.
  bool done = false;
  // Set after the frame loop, also when the loop ran out of frames, so it proves that the routine
  // finished and not that input arrived.
  bool ran = false;
};

// Takes touches, and in its update runs a judge over one tap that is always due now.
class StandIn final : public play::scene::Scene {
 public:
  explicit StandIn(Seen& seen)
      : seen_(seen), chart_(make_chart()), judge_(play::judge::Judge::without_poller(chart_)) {}

  support::Result<void> enter(TimeManager&, std::optional<framework::RenderTarget>) override { return {}; }
  support::Result<bool> touch(TimeManager&, const framework::Touch& t) override {
    if (t.id == engine::kLeftButtonTouch) seen_.phases.push_back(t.phase);
    return true;
  }
  support::Result<void> update(TimeManager&) override {
    // The click test leaves the keyboard off, so there the judge never runs and only touch()
    // records anything.
    if (view_.cfg.use_keyboard) {
      play::judge::FrameRecord frame{ui::frame_touches(), {}};
      ui::append_frame_keys(frame.keys);
      const play::judge::JudgeInput in = play::judge::gather_input(view_.cfg, std::move(frame));
      // The keys are copied from the gathered input rather than from the frame record, so the test
      // sees exactly what the judge is given.
      seen_.keys.insert(seen_.keys.end(), in.frame_keys.begin(), in.frame_keys.end());
      judge_.update(view_, chart_, bad_, in);
      // The count is a running total of Perfect judgements, so it is assigned and not added up
      // over the frames.
      seen_.hits = judge_.counts[0];
    }
    return {};
  }
  support::Result<void> render(TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(TimeManager&) override { return play::scene::next::None{}; }

  void use_keyboard() { view_.cfg.use_keyboard = true; }

 private:
  struct View final : play::judge::PlayView {
    engine::config::Config cfg;
    const engine::config::Config& config() const override { return cfg; }
    // Equal to the note's time in make_chart and never advancing: the tap is neither early nor
    // missed, however many frames pass before the key press.
    double time() const override { return 1.0; }
    float aspect_ratio() const override { return 16.0f / 9.0f; }
    bool uniform_note_scale() const override { return false; }
    void play_hit_sound(const chart::core::HitSound&) override {}
    void hit_effect(const chart::core::Matrix&, float, framework::Color) override {}
    framework::Color pack_hit_color(play::judge::Judgement) const override { return framework::WHITE; }
  };
  // Static because it runs in the constructor's initialiser list, before chart_ exists.
  static chart::core::ChartModel make_chart() {
    std::vector<chart::core::JudgeLine> lines(1);
    chart::core::Note n;
    n.time = 1.0;
    lines[0].notes.push_back(n);
    return chart::core::ChartModel(0.0f, std::move(lines), chart::core::BpmList(),
                                   chart::core::ChartSettings{}, chart::core::ChartExtra(),
                                   chart::core::HitSoundMap());
  }

  Seen& seen_;
  // Must stay declared before judge_, which is built from it; members are initialised in
  // declaration order.
  chart::core::ChartModel chart_;
  play::judge::Judge judge_;
  View view_;
  std::vector<chart::core::BadNote> bad_;
};

enum class Play { Click, KeyD };

// The application's loop in small: update, then render when update succeeded; XTest plays
// the input on a connection of its own while the frames run.
support::FrameTask<void> routine(Seen* seen, Play play) {
  auto painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
  auto first = std::make_unique<StandIn>(*seen);
  // Taken before the move below empties first; the stack owns the scene from then on.
  StandIn* stand_in = first.get();
  if (play == Play::KeyD) stand_in->use_keyboard();
  play::scene::SceneStack stack(std::move(first));
  platform::testing::XInput input;
  const std::uint64_t win = framework::get_quad_context().display().native_window_id();
  // The cap of 200 frames ends the loop when the input never arrives, so the test fails on its
  // expectations instead of hanging.
  for (int frame = 0; frame < 200 && !seen->done; ++frame) {
    // The pointer is placed before the button goes down at frame 15, so that the click lands
    // inside the 640 × 480 window.
    if (frame == 10) input.point_into(win, 200, 150);
    if (frame == 15 || frame == 20) {
      // Frame 15 presses and frame 20 releases, which leaves frames between them in which the
      // button is held.
      const bool down = frame == 15;
      if (play == Play::Click) input.button(1, down);
      if (play == Play::KeyD) input.key('d', down);
    }
    // This looks at what earlier frames recorded, since the stack's update comes further down. A
    // click is complete when its last phase is Ended, a key when both press and release have been
    // seen.
    if (frame > 20) {
      if (play == Play::Click && !seen->phases.empty() && seen->phases.back() == framework::TouchPhase::Ended)
        seen->done = true;
      if (play == Play::KeyD && seen->keys.size() >= 2) seen->done = true;
    }
    if (auto r = stack.update(); r) (void)stack.render(painter);
    // Handing control back each turn spreads the loop over real frames, which gives the played
    // input time to arrive.
    co_await support::next_frame();
  }
  seen->ran = true;
}

void run(Seen& seen, Play play) {
  // Declared first and so destroyed last, after the window has run and the context has been reset.
  platform::testing::XServerHold keeper;
  window::Conf conf;
  conf.title = "judge input test";
  conf.width = 640;
  conf.height = 480;
  framework::run_main_window(conf, routine(&seen, play));
  // Both tests open a main window through the same global context, so each run clears it for the
  // next.
  framework::reset_global_context_for_tests();
  ASSERT_TRUE(seen.ran);
}

}  // namespace

TEST(SceneInputGl, AClickReachesTheTopSceneAsStartedThenEnded) {
  REQUIRE_DISPLAY();
  Seen seen;
  run(seen, Play::Click);
  // Fatal, because front() and back() below are undefined on an empty vector.
  ASSERT_FALSE(seen.phases.empty());
  EXPECT_EQ(seen.phases.front(), framework::TouchPhase::Started);
  EXPECT_EQ(seen.phases.back(), framework::TouchPhase::Ended);
  // In between, the held button shows as a moving touch every frame.
  for (std::size_t i = 1; i + 1 < seen.phases.size(); ++i)
    EXPECT_EQ(seen.phases[i], framework::TouchPhase::Moved);
}

TEST(SceneInputGl, AKeyPressReachesTheJudgesKeyEvents) {
  REQUIRE_DISPLAY();
  Seen seen;
  run(seen, Play::KeyD);
  const auto d = static_cast<std::uint8_t>(window::KeyCode::D);
  // Exactly one press and one release; fatal because the lines below index both.
  ASSERT_EQ(seen.keys.size(), 2u);
  EXPECT_EQ(seen.keys[0].id, d);
  EXPECT_EQ(seen.keys[0].key, d);
  EXPECT_TRUE(seen.keys[0].pressed);
  EXPECT_FALSE(seen.keys[1].pressed);
  // Equal times are accepted; only a release stamped before its press fails.
  EXPECT_LE(seen.keys[0].time, seen.keys[1].time);
  EXPECT_EQ(seen.hits, 1u) << "the press hit the tap that was due";
}

#pragma once
// A paused play on the recording GL table in a 1280 × 720 window whose chart area fills it
// (16:9), with touches given in the chart area's coordinates and queued as the frame's input.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "ui/frame_input.h"
#include "ui/text_button.h"
#include "play/game_harness.h"
#include "scene/game/pause.h"

namespace pausetest {

using play::scene::GameMode;
using play::scene::GameScene;
using play::scene::GameState;
using window::WindowTouchPhase;

struct Tap {
  std::uint64_t id;
  WindowTouchPhase phase;
  float x, y;  // chart-area coordinates
};

inline Tap started(float x, float y, std::uint64_t id = 1) { return {id, WindowTouchPhase::Started, x, y}; }
inline Tap moved(float x, float y, std::uint64_t id = 1) { return {id, WindowTouchPhase::Moved, x, y}; }
inline Tap ended(float x, float y, std::uint64_t id = 1) { return {id, WindowTouchPhase::Ended, x, y}; }

class PauseTest : public playtest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ui::forget_materials_for_tests();
    ui::forget_widget_states_for_tests();
    framework::set_simulate_mouse_with_touch(false);
    ui::collect_frame_input();  // subscribes to the window's events
    painter.emplace(support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt),
                                  "painter"));
  }
  void TearDown() override {
    painter.reset();
    HeadlessTest::TearDown();
  }

  // A play in `Playing` paused at clock time t, on a fresh clock.
  std::unique_ptr<GameScene> paused_at(GameMode mode, double t, double track_length,
                                       engine::config::Config config = {}) {
    clock = engine::TimeManager::manual([this] { return now; });
    auto s = scene(mode, 2, config, {}, track_length);
    s->state = GameState::Playing;
    clock.seek_to(t);
    clock.pause();
    return s;
  }

  // Window pixels of a chart-area point: x −1..1 across 1280, y −0.5625..0.5625 down 720;
  // the chart area starts `chart_left` pixels in when the window is wider.
  framework::Vec2 pixel(float x, float y) const {
    return {chart_left + (x + 1.0f) * 640.0f, y * 640.0f + 360.0f};
  }

  void queue(const std::vector<Tap>& taps) {
    for (const Tap& t : taps) {
      const framework::Vec2 p = pixel(t.x, t.y);
      stage->touch_event(*ctx, t.phase, t.id, p.x, p.y, 0.0);
    }
  }

  // One drawn frame of the scene with `taps` as the frame's touches.
  support::Result<void> frame(GameScene& s, const std::vector<Tap>& taps = {}) {
    queue(taps);
    ui::collect_frame_input();
    ui::Ui ui(*painter, engine::Viewport{0, 0, 1280, 720});
    return s.render(clock, ui);
  }

  framework::QuadGl& quad() { return framework::get_context().quad_gl; }

  std::optional<ui::TextPainter> painter;
  float chart_left = 0;
};

}  // namespace pausetest

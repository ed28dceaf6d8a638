#pragma once
// The headless setting of the play tests: the framework over the recording GL table and a
// fake window, a runtime for the file reads, an in-memory chart folder, a manual clock and
// the play resources over the audio null back end.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs.h"
#include "engine/testing/memory_fs.h"
#include "play/judge/judge.h"
#include "chart/parse/pec/pec.h"
#include "play/scene/game.h"
#include "chart/testing/resource.h"
#include "framework/context.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace playtest {

using engine::testing::MemoryFs;
using engine::testing::run_frames;

inline engine::fs::Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A PEC chart of `notes` taps on line 0, one a second from 1 s.
inline std::string pec_chart(int notes) {
  std::string text = "0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n";
  for (int i = 0; i < notes; ++i) text += "n1 0 " + std::to_string(i + 1) + " 0 1 0\n";
  return text;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::reset_global_context_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    gl.clear();
  }
  void TearDown() override { framework::reset_global_context_for_tests(); }

  // A game scene over the test resources and a PEC chart, with a clock the test moves.
  std::unique_ptr<play::scene::GameScene> scene(play::scene::GameMode mode, int notes = 2,
                                                engine::config::Config config = {},
                                                chart::ChartInfo info = {}, double track_length = 4.0) {
    auto chart = chart::parse::parse_pec(pec_chart(notes), {});
    EXPECT_TRUE(chart) << chart.error().one_line();
    chart->offset = 0.0f;  // the PEC reader's own lead; the tests set the offsets they need
    auto res = chart::testing::test_resource(config, info);
    res.track_length = track_length;
    auto music = support::must(res.create_music(), "music");
    auto judge = play::judge::Judge::without_poller(*chart);
    auto s = std::make_unique<play::scene::GameScene>(std::move(*chart), std::move(res), std::move(music),
                                                      std::move(judge));
    s->mode = mode;
    s->info_offset = info.offset;
    s->exercise_end = track_length;
    return s;
  }

  double now = 100.0;
  engine::TimeManager clock = engine::TimeManager::manual([this] { return now; });
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display{1280, 720};
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
};

}  // namespace playtest

// The play screen's overlays on a GL table that records instead of drawing, emptied every
// frame. The HUD's frame with every one of its seven elements carried by a moving judge
// line, the accuracy and the combo counter shown, texts in the HUD painter; with and without
// the chart's attachment fix (without it the pivots cost text measurements). And the offset
// panel's share of a frame while its analysis runs: the update (one attempt at the worker's
// slot, the scroll step) and the panel's drawing, then the batch handed on.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/judge/judge.h"
#include "chart/parse/pec/pec.h"
#include "play/scene/game.h"
#include "play/scene/offset_overlay.h"
#include "engine/testing/headless.h"
#include "chart/testing/resource.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/context.h"
#include "scene/game/hud.h"
#include "support/panic.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"
#include "ui/testing/fonts.h"

namespace {

// Two keyframes, so every frame interpolates.
chart::core::AnimFloat ramp(float from, float to) {
  std::vector<chart::core::Keyframe<float>> k;
  k.emplace_back(0.0, from, chart::core::Easing::Linear);
  k.emplace_back(100.0, to, chart::core::Easing::Linear);
  return chart::core::AnimFloat(std::move(k));
}

void BM_HudFrameAllAttached(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  auto& gl = headless.gl;
  {
    const auto font = uitest::read_font(uitest::kMainFont);
    auto painter = support::must(ui::TextPainter::create(font, std::nullopt), "painter");
    ui::install_hud_painter(support::must(ui::TextPainter::create(font, std::nullopt), "hud"));

    engine::config::Config config;
    config.show_acc = true;
    chart::ChartInfo info;
    info.name = "A Chart With A Fairly Long Name";
    info.level = "IN Lv.15";
    info.use_attach_ui_fix = state.range(0) != 0;
    auto chart =
        support::must(chart::parse::parse_pec("0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n", {}), "chart");
    for (std::size_t e = 0; e < chart::core::UI_ELEMENT_COUNT; ++e) {
      chart::core::JudgeLine line;
      line.object.translation_x = ramp(0.0f, 0.5f);
      line.object.translation_y = ramp(0.0f, -0.3f);
      line.object.rotation = ramp(0.0f, 90.0f);
      line.object.scale_x = ramp(1.0f, 2.0f);
      line.object.scale_y = ramp(1.0f, 0.5f);
      line.object.alpha = ramp(1.0f, 0.5f);
      std::vector<chart::core::Keyframe<chart::core::Color>> colours;
      colours.emplace_back(0.0, chart::core::Color{1, 1, 1, 1}, chart::core::Easing::Linear);
      colours.emplace_back(100.0, chart::core::Color{1, 0.5f, 0, 1}, chart::core::Easing::Linear);
      line.color = chart::core::AnimColor(std::move(colours));
      chart.lines.push_back(std::move(line));
      chart.attach_ui[e] = static_cast<std::uint32_t>(chart.lines.size() - 1);
    }
    auto res = chart::testing::test_resource(config, info);
    res.aspect_ratio = 16.0f / 9.0f;
    res.track_length = 100.0;
    auto music = support::must(res.create_music(), "music");
    auto judge = play::judge::Judge::without_poller(chart);
    play::scene::GameScene scene(std::move(chart), std::move(res), std::move(music), std::move(judge));
    scene.state = play::scene::GameState::Playing;
    scene.judge.counts = {480, 12, 3, 5};
    scene.judge.num_of_notes = 1000;
    scene.judge.combo = 123;
    scene.judge.max_combo = 321;
    double now = 0.0;
    engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });

    double t = 10.0;
    for (auto _ : state) {
      t = t > 90.0 ? 10.0 : t + 1.0 / 60.0;
      scene.res.time = t;
      for (auto& line : scene.chart.lines) {
        line.object.set_time(t);
        line.color.set_time(t);
      }
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      play::scene::draw_hud(scene, clock, ui);
      framework::get_internal_gl().flush();
      gl.clear();
    }
    ui::hud_painter_slot().clear();
  }
}
BENCHMARK(BM_HudFrameAllAttached)->ArgName("fix")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OffsetOverlayComputing(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1600, 900);
  auto& gl = headless.gl;
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
    auto chart =
        support::must(chart::parse::parse_pec("0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n", {}), "chart");
    auto res = chart::testing::test_resource();
    const play::scene::OffsetTexts texts{"Adjust Offset", "Analyze", "Press \"Analyze\" to auto-analyze",
                                         "Analyzing...",  "Cancel",  "Reset",
                                         "Save"};
    play::scene::OffsetOverlay overlay;
    // A worker that has not answered yet: its slot stays empty.
    overlay.state = play::scene::AnalysisComputing{};
    overlay.pending = std::make_shared<play::scene::AnalysisSlot>();
    float value = -0.0125f;
    float t = 0.0f;
    for (auto _ : state) {
      ui::Ui ui(painter);
      ui.touches.emplace();
      overlay.update(chart, res, value, t += 0.016f);
      benchmark::DoNotOptimize(overlay.render(ui, chart, value, true, texts));
      framework::get_context().perform_render_passes();
      gl.clear();
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_OffsetOverlayComputing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

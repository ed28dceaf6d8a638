// The UI's per-frame cost on a GL table that records instead of drawing: a busy screen's
// worth of rounded-rect fills, cached labels and strokes, and one rounded-rect
// tessellation on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/text.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "support/panic.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"
#include "ui/testing/fonts.h"

using namespace ui;

namespace {

struct Screen {
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display{1600, 900};
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
  std::optional<TextPainter> painter;
  Screen() {
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    painter.emplace(
        support::must(TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font"));
  }
  ~Screen() {
    painter.reset();
    framework::reset_global_context_for_tests();
  }
};

// 300 rounded-rect fills, 300 labels of 20 characters (the same texts every frame, so
// their glyphs are cached) and 50 strokes, then the batch drawn.
void BM_UiFrame(benchmark::State& state) {
  Screen screen;
  std::vector<std::string> labels;
  for (int i = 0; i < 300; ++i) labels.push_back("Chart " + std::to_string(1000 + i) + " - Level 12");
  std::vector<Path> strokes;
  for (int i = 0; i < 50; ++i) strokes.push_back(arc_path(0.1f * static_cast<float>(i), 4.0f, 0.05f));
  for (auto _ : state) {
    Ui ui(*screen.painter);
    for (int i = 0; i < 300; ++i) {
      const float x = -1 + 0.1f * static_cast<float>(i % 20), y = -0.5f + 0.07f * static_cast<float>(i / 20);
      ui.fill_path(rounded_rect_path({x, y, 0.09f, 0.06f}, 0.01f), framework::Color{0.2f, 0.2f, 0.2f, 0.8f});
    }
    for (int i = 0; i < 300; ++i) {
      const float x = -1 + 0.1f * static_cast<float>(i % 20), y = -0.5f + 0.07f * static_cast<float>(i / 20);
      ui.text(labels[static_cast<std::size_t>(i)]).pos(x, y).size(0.3f).draw();
    }
    for (const Path& p : strokes) ui.stroke_path(p, 0.01f, WHITE);
    framework::get_context().perform_render_passes();
    screen.gl.clear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

struct CountingSink final : GeometrySink {
  std::uint32_t n = 0, t = 0;
  std::optional<std::uint16_t> add_vertex(framework::Vec2) override {
    return static_cast<std::uint16_t>(n++);
  }
  void add_triangle(std::uint16_t, std::uint16_t, std::uint16_t) override { ++t; }
};

// A button-sized rounded rect (0.3 × 0.1 units, corners 0.02) at the tolerance of a
// 1600-pixel-wide screen: building the path and filling it.
void BM_RoundedRectTessellation(benchmark::State& state) {
  FillTessellator tess;
  const FillOptions options{0.15f / 800};
  CountingSink sink;
  for (auto _ : state) {
    sink.n = 0;
    const Path p = rounded_rect_path({-0.15f, -0.05f, 0.3f, 0.1f}, 0.02f);
    benchmark::DoNotOptimize(tess.tessellate_path(p, options, sink));
  }
  state.counters["vertices"] = sink.n;
}
BENCHMARK(BM_RoundedRectTessellation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

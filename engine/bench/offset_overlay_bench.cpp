// The offset panel's share of a play frame while its analysis runs, on a GL table that
// records instead of drawing: the update (one attempt at the worker's slot, the scroll
// step) and the panel's drawing, then the batch handed on.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/parse/pec/pec.h"
#include "engine/scene/offset_overlay.h"
#include "engine/testing/resource.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "framework/context.h"
#include "support/panic.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace {

std::vector<std::uint8_t> read_font(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_OffsetOverlayComputing(benchmark::State& state) {
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display{1600, 900};
  auto ctx = std::make_unique<window::GraphicsContext>(false);
  ctx->set_display(&display);
  auto stage = framework::make_stage(*ctx);
  {
    auto painter =
        support::must(quil::ui::TextPainter::create(
                          read_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), std::nullopt),
                      "font");
    auto chart =
        support::must(quil::parse::parse_pec("0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n", {}), "chart");
    auto res = quil::testing::test_resource();
    const quil::scene::OffsetTexts texts{"Adjust Offset", "Analyze", "Press \"Analyze\" to auto-analyze",
                                         "Analyzing...",  "Cancel",  "Reset",
                                         "Save"};
    quil::scene::OffsetOverlay overlay;
    // A worker that has not answered yet: its slot stays empty.
    overlay.state = quil::scene::AnalysisComputing{};
    overlay.pending = std::make_shared<quil::scene::AnalysisSlot>();
    float value = -0.0125f;
    float t = 0.0f;
    for (auto _ : state) {
      quil::ui::Ui ui(painter);
      ui.touches.emplace();
      overlay.update(chart, res, value, t += 0.016f);
      benchmark::DoNotOptimize(overlay.render(ui, chart, value, true, texts));
      framework::get_context().perform_render_passes();
      gl.clear();
      benchmark::ClobberMemory();
    }
  }
  framework::reset_global_context_for_tests();
}
BENCHMARK(BM_OffsetOverlayComputing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

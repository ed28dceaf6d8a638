// Per-frame cost of the chart's drawing on the CPU: one step of a full particle emitter, and
// the note quads of a frame batched into the resource's note buffer.
#include <benchmark/benchmark.h>

#include <memory>

#include "chart/core/bpm.h"
#include "chart/core/particle.h"
#include "chart/core/render.h"
#include "chart/core/resource.h"
#include "engine/testing/headless.h"
#include "chart/testing/resource.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/rand.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace {

// 12,000 live squares (the emitter's capacity) aged by one 60 fps frame. They live long
// enough that none dies while the benchmark runs, so every step does the full work.
void BM_ParticleStep12000(benchmark::State& state) {
  framework::srand(1);
  auto info = chart::testing::test_pack_info();
  info.hit_fx_duration = 1e9f;
  auto emitter = chart::core::ParticleEmitter::headless(chart::testing::test_pack(info), 1.0f, false);
  auto& squares = emitter.square_emitter;
  while (squares.particles().size() < chart::particle::MAX_PARTICLES) squares.emit_one(0, 0);
  for (auto _ : state) {
    squares.draw(0, 0, 1.0f / 60);
    benchmark::DoNotOptimize(squares.particles().gpu().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(chart::particle::MAX_PARTICLES));
}
BENCHMARK(BM_ParticleStep12000)->Unit(benchmark::kMicrosecond);

// 5,000 note quads over four textures and two layers pushed and the buffer emptied, as a
// frame of dense play does around its flush (the quads' placement is the chart's part).
void BM_NoteBuffer5000(benchmark::State& state) {
  chart::core::Resource res = chart::testing::test_resource();
  std::array<framework::QuadVertex, 4> quad{};
  for (auto _ : state) {
    for (int i = 0; i < 5000; ++i)
      res.push_note_quad(static_cast<std::int8_t>(i & 1), 101 + static_cast<std::uint32_t>(i % 4), quad);
    std::size_t vertices = 0;
    res.note_buffer.for_each(
        [&](const auto&, const chart::core::QuadBatch& b) { vertices += b.vertices.size(); });
    benchmark::DoNotOptimize(vertices);
    res.note_buffer.clear();
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_NoteBuffer5000)->Unit(benchmark::kMicrosecond);

// 5,000 visible clicks through Note::render into the note buffer and flushed through the
// batcher onto the recording GL table, as one frame of a dense chart.
void BM_NoteRenderAndFlush5000(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  auto& gl = headless.gl;
  framework::set_drawcall_capacity(256, 384);

  chart::core::Resource res = chart::testing::test_resource();
  std::vector<chart::core::Note> notes(5000);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    auto& n = notes[i];
    n.kind = chart::core::NoteKind::click();
    n.time = 10.0 + static_cast<double>(i) * 0.001;
    n.height = static_cast<double>(i % 100) * 0.015;  // up to 1.5: on the screen
    n.object.translation_x = chart::core::AnimFloat::fixed(static_cast<float>(i % 17) * 0.1f - 0.8f);
    n.object.set_time(0);
  }
  chart::core::ChartSettings settings;
  chart::core::CtrlObject ctrl;
  chart::core::BpmList bpm({{0.0, 120.0}});
  for (auto _ : state) {
    chart::core::NoteRenderConfig cfg{settings, ctrl};
    for (auto& n : notes) n.render(res, cfg, bpm);
    chart::core::flush_note_buffer(res.note_buffer);
    framework::get_internal_gl().flush();
    gl.clear();
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_NoteRenderAndFlush5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

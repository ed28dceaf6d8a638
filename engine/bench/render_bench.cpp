// Per-frame cost of the chart's drawing on the CPU: one step of a full particle emitter, and
// the note quads of a frame batched into the resource's note buffer.
#include <benchmark/benchmark.h>

#include "engine/core/particle.h"
#include "engine/core/resource.h"
#include "engine/testing/resource.h"
#include "framework/rand.h"

namespace {

// 12,000 live squares (the emitter's capacity) aged by one 60 fps frame. They live long
// enough that none dies while the benchmark runs, so every step does the full work.
void BM_ParticleStep12000(benchmark::State& state) {
  framework::srand(1);
  auto info = quil::testing::test_pack_info();
  info.hit_fx_duration = 1e9f;
  auto emitter = quil::core::ParticleEmitter::headless(quil::testing::test_pack(info), 1.0f, false);
  auto& squares = emitter.square_emitter;
  while (squares.particles().size() < quil::particle::MAX_PARTICLES) squares.emit_one(0, 0);
  for (auto _ : state) {
    squares.draw(0, 0, 1.0f / 60);
    benchmark::DoNotOptimize(squares.particles().gpu().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(quil::particle::MAX_PARTICLES));
}
BENCHMARK(BM_ParticleStep12000)->Unit(benchmark::kMicrosecond);

// 5,000 note quads over four textures and two layers pushed and the buffer emptied, as a
// frame of dense play does around its flush (the quads' placement is the chart's part).
void BM_NoteBuffer5000(benchmark::State& state) {
  quil::core::Resource res = quil::testing::test_resource();
  std::array<framework::QuadVertex, 4> quad{};
  for (auto _ : state) {
    for (int i = 0; i < 5000; ++i)
      res.push_note_quad(static_cast<std::int8_t>(i & 1), 101 + static_cast<std::uint32_t>(i % 4), quad);
    std::size_t vertices = 0;
    res.note_buffer.for_each(
        [&](const auto&, const quil::core::QuadBatch& b) { vertices += b.vertices.size(); });
    benchmark::DoNotOptimize(vertices);
    res.note_buffer.clear();
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_NoteBuffer5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Appends and draws 10,000 textured quads per frame on a GL table whose entries do nothing,
// so the figures are the batcher's own cost: one texture, then alternating textures; and the
// memory a busy frame leaves behind.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/camera.h"
#include "framework/context.h"
#include "window/testing/fake_display.h"
#include "framework/texture.h"
#include "window/native/gl/gl_functions.h"
#include "window/testing/recording_gl.h"

// The no-op entries ignore their arguments.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace gl = window::gl;
using namespace framework;

namespace {

gl::GlFunctions noop_table() {
  using namespace window::gl;
  gl::GlFunctions t;
#define TARVO_NOOP(ret, name, params, args)       \
  t.name = [] params -> ret {                     \
    using R = ret;                                \
    if constexpr (!std::is_void_v<R>) return R{}; \
  };
  TARVO_GL_FUNCTIONS(TARVO_NOOP)
#undef TARVO_NOOP
  return t;
}

constexpr int kQuads = 10000;

void run(benchmark::State& state, bool alternate) {
  window::testing::RecordingGl recording;  // answers the set-up's shader compiles
  window::testing::FakeDisplay display(1280, 720);
  window::GraphicsContext ctx(false);
  ctx.set_display(&display);
  create_global_context(ctx);
  Texture2D a{window::Texture{100, 16, 16, window::TextureFormat::RGBA8}};
  Texture2D b{window::Texture{101, 16, 16, window::TextureFormat::RGBA8}};
  QuadGl& q = get_context().quad_gl;
  gl::GlFunctions noop = noop_table();
  gl::GlFunctions* previous = gl::install_gl_table(&noop);
  std::size_t draw_calls = 0;
  auto frame = [&] {
    q.reset();
    for (int i = 0; i < kQuads; ++i)
      draw_texture(alternate && (i & 1) ? b : a, float(i % 100) * 12, float(i / 100) * 7, WHITE);
    draw_calls = q.draw_calls_count();
    get_context().perform_render_passes();
  };
  frame();  // the first frame creates the draw-call records and buffers; later ones reuse them
  for (auto _ : state) frame();
  gl::install_gl_table(previous);
  state.counters["ns_per_quad"] = benchmark::Counter(
      double(kQuads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["draw_calls_per_frame"] = double(draw_calls);
  reset_global_context_for_tests();
}

// Resident and peak resident memory of the process, in MiB.
std::pair<double, double> resident_mib() {
  std::ifstream status("/proc/self/status");
  double rss = 0, peak = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) rss = std::stod(line.substr(6)) / 1024;
    if (line.starts_with("VmHWM:")) peak = std::stod(line.substr(6)) / 1024;
  }
  return {rss, peak};
}

// One frame of 10,000 alternating-texture calls, then 100 ordinary frames of one call: what
// the busy frame leaves resident once the ordinary ones have run.
void BM_BusyFrameThenOrdinaryFrames(benchmark::State& state) {
  window::testing::RecordingGl recording;
  window::testing::FakeDisplay display(1280, 720);
  window::GraphicsContext ctx(false);
  ctx.set_display(&display);
  create_global_context(ctx);
  Texture2D a{window::Texture{100, 16, 16, window::TextureFormat::RGBA8}};
  Texture2D b{window::Texture{101, 16, 16, window::TextureFormat::RGBA8}};
  QuadGl& q = get_context().quad_gl;
  gl::GlFunctions noop = noop_table();
  gl::GlFunctions* previous = gl::install_gl_table(&noop);
  auto frame = [&](int quads, bool alternate) {
    q.reset();
    for (int i = 0; i < quads; ++i)
      draw_texture(alternate && (i & 1) ? b : a, float(i % 100) * 12, float(i / 100) * 7, WHITE);
    get_context().perform_render_passes();
  };
  const double before = resident_mib().first;
  double after_busy = 0, after_ordinary = 0, peak = 0, records_kept = 0;
  for (auto _ : state) {
    frame(kQuads, true);
    after_busy = resident_mib().first;
    for (int i = 0; i < 100; ++i) frame(100, false);
    std::tie(after_ordinary, peak) = resident_mib();
    records_kept = double(q.draw_call_records_with_storage());
  }
  gl::install_gl_table(previous);
  state.counters["rss_before_mib"] = before;
  state.counters["rss_after_busy_frame_mib"] = after_busy;
  state.counters["rss_after_100_ordinary_frames_mib"] = after_ordinary;
  state.counters["peak_rss_mib"] = peak;
  state.counters["records_with_storage"] = records_kept;
  reset_global_context_for_tests();
}

void BM_QuadsOneTexture(benchmark::State& state) { run(state, false); }
void BM_QuadsAlternatingTextures(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_QuadsOneTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadsAlternatingTextures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameThenOrdinaryFrames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

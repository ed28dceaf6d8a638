// Arbitrary text through the extras reader and its conversion, over a chart holding one
// shader file and one video file; the builder keeps nothing, so no GL is needed. Every
// anim made is evaluated, and the extras go through the chart's link check.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/video.h"
#include "chart/parse/extra.h"
#include "engine/testing/memory_fs.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/testing/exact_text.h"

namespace {

// The effect's shader, a shader that is not text, and a video.
engine::testing::MemoryFs files() {
  engine::testing::MemoryFs fs;
  fs.put_text("fx.glsl", "void");
  fs.put("bad.glsl", engine::fs::Bytes{0xff});
  fs.put("v.mp4", engine::fs::Bytes{0, 0, 0, 0});
  return fs;
}

template <class A>
void evaluate(A& anim) {
  for (double t : {-1.0, 0.0, 0.5, 2.0, 1e9}) {
    anim.set_time(t);
    (void)anim.now();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static support::Runtime runtime(support::Runtime::Options{.workers = 1, .max_blocking_threads = 1});
  auto guard = runtime.enter();
  engine::testing::MemoryFs folder = files();  // fresh each run: it remembers its reads
  chart::parse::ExtraBuilder builder;
  builder.effect = [](chart::parse::EffectSpec spec, chart::core::ChartExtra&) -> support::Result<void> {
    for (auto& v : spec.variables) {
      for (double t : {-1.0, 0.0, 0.5, 2.0, 1e9}) v->set_time(t);
    }
    return {};
  };
  builder.video = [](chart::parse::VideoSpec spec, chart::core::ChartExtra& out) -> support::Result<void> {
    evaluate(spec.alpha);
    evaluate(spec.dim);
    out.videos.emplace_back(nullptr, spec.attach, spec.path);
    return {};
  };
  // Read as parse_extra reads, over a block of the text's exact size, then built.
  const support::testing::ExactText text(data, size);
  auto read = chart::parse::read_extra(text.view());
  if (!read) return 0;
  auto task = chart::parse::build_extra(std::move(*read), folder, builder);
  while (!task.poll()) std::this_thread::sleep_for(std::chrono::microseconds(20));
  auto extra = task.take_result();
  if (extra) {
    std::vector<chart::core::JudgeLine> lines(2);
    (void)chart::core::check_chart_links(lines, *extra);
  }
  return 0;
}

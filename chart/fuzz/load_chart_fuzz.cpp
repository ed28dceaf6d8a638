// A chart folder built from the input (the chart's name, extra.json, the chart file and one
// image under the names a chart may use) loaded for play on the recording GL table: an
// error or a chart, never a crash.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/parse/load.h"
#include "engine/fs.h"
#include "engine/testing/headless.h"
#include "engine/testing/memory_fs.h"
#include "support/frame_task.h"

namespace {

using engine::testing::MemoryFs;

// Pieces of the input separated by the byte 0xFE.
std::vector<std::string> pieces(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE && out.size() < 5)
      out.emplace_back();
    else
      out.back().push_back(static_cast<char>(data[i]));
  }
  out.resize(5);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* world = new engine::testing::HeadlessContext();
  if (size < 1) return 0;
  world->gl.clear();
  const std::uint8_t flags = data[0];
  const auto p = pieces(data + 1, size - 1);
  // p[0]: the chart's name in info.yml; p[1]: extra.json; p[2]: the chart; p[3]: an image
  // under the names texture lines and shaders are likely to use; p[4]: a shader.
  MemoryFs fs;
  chart::ChartInfo info;
  info.chart = p[0].empty() ? "chart.json" : p[0];
  if (flags & 1) fs.put("extra.json", engine::fs::Bytes(p[1].begin(), p[1].end()));
  fs.put((flags & 2) ? info.chart : "chart.json", engine::fs::Bytes(p[2].begin(), p[2].end()));
  for (const char* name : {"line.png", "tex.png", "a.png", "image.png"})
    fs.put(name, engine::fs::Bytes(p[3].begin(), p[3].end()));
  fs.put("fx.glsl", engine::fs::Bytes(p[4].begin(), p[4].end()));
  if (flags & 4) info.format = static_cast<chart::ChartFormat>((flags >> 4) & 3);
  info.hold_partial_cover = (flags & 8) != 0;

  auto task = chart::parse::load_chart(fs, info);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!task.poll()) {
    if (std::chrono::steady_clock::now() > until) std::abort();  // a load that never ends
    std::this_thread::yield();
  }
  auto result = task.take_result();
  if (result && result->chart.settings.hold_partial_cover != info.hold_partial_cover) std::abort();
  return 0;
}

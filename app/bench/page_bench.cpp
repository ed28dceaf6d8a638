// The page widgets per frame and the local-chart thumbnail on a worker.
//
// BM_PageFrame draws what one busy page frame holds: 200 list items through a running
// fader, an open popup of 30 options and a tab strip mid-switch (budget: 1 ms).
// BM_ChartThumbnail makes the cached thumbnail of a 1920 × 1080 illustration: PNG decode,
// down-scale, JPEG encode and write (budget: 60 ms).

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "app/kit/illustration.h"
#include "app/popup.h"
#include "app/tabs.h"
#include "engine/testing/headless.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "support/panic.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "ui/testing/fonts.h"
#include "support/testing/temp_dir.h"

namespace {

std::string title_a() { return "General"; }
std::string title_b() { return "Audio"; }
std::string title_c() { return "Chart"; }

void BM_PageFrame(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();  // the shadow material of an earlier context is gone
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    tarvo::popup::Fader fader = tarvo::popup::Fader::make(0.2f, 0.7f);
    tarvo::popup::Popup popup;
    std::vector<std::string> labels;
    for (int i = 0; i < 30; ++i) labels.push_back("Option number " + std::to_string(i));
    popup.set_options(labels);
    tarvo::tabs::Tabs<int> tabs({{title_a, 0}, {title_b, 1}, {title_c, 2}});
    {
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      popup.show(ui, 0, {0.2f, -0.3f, 0.5f, 0.6f});
      tabs.render(ui, 0, {-0.7f, -0.5f, 1.6f, 1.0f}, [](ui::Ui&, int&) {});
    }
    tabs.selected = 2;  // a switch in progress for the whole run
    tabs.switch_progress = {tabs.switch_progress.curve, 0, 1, 0, 1e9f};
    float t = 0;
    for (auto _ : state) {
      t += 1.0f / 60;
      fader.start = t;  // always running
      popup.update(t);
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      tabs.render(ui, t, {-0.7f, -0.5f, 1.6f, 1.0f}, [&](ui::Ui& u, int&) {
        fader.counter = 0;
        for (int i = 0; i < 200; ++i) {
          fader.apply(u, t, [&](ui::Ui& v) {
            v.fill_rect({-0.6f + 0.3f * static_cast<float>(i % 5), -0.4f + 0.05f * static_cast<float>(i / 5),
                         0.28f, 0.045f},
                        framework::Color{1, 1, 1, 0.3f});
          });
        }
      });
      popup.render(ui, t, 1.0f);
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
}
BENCHMARK(BM_PageFrame)->Unit(benchmark::kMicrosecond);

void BM_ChartThumbnail(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  const support::testing::TempDir scratch;
  const auto& dir = scratch.path();
  std::filesystem::create_directories(dir / "data/charts/custom/bench");
  {
    std::ofstream info(dir / "data/charts/custom/bench/info.yml");
    info << "name: Bench\nchart: chart.json\nillustration: bg.png\n";
  }
  // A picture with detail, so the encoders do real work.
  framework::Image picture = framework::Image::gen_image_color(1920, 1080, {0, 0, 0, 1});
  for (std::size_t i = 0; i < picture.bytes.size(); i += 4) {
    picture.bytes[i] = static_cast<std::uint8_t>(i * 7);
    picture.bytes[i + 1] = static_cast<std::uint8_t>(i / 4096);
  }
  support::must(picture.export_png((dir / "data/charts/custom/bench/bg.png").string()), "bench picture");
  tarvo::DataRoot root;
  root.set(dir.string());
  tarvo::page::LocalChartEnv env;
  env.root = &root;
  const std::string cache = support::must(tarvo::page::image_cache_path("custom/bench", root), "cache path");
  for (auto _ : state) {
    std::filesystem::remove(cache);
    std::promise<tarvo::page::IllustrationResult> done;
    auto future = done.get_future();
    headless.runtime.spawn([&done, env]() -> asio::awaitable<void> {
      auto result = co_await tarvo::page::load_local_chart_images("custom/bench", false, env);
      done.set_value(std::move(result));
    });
    auto result = future.get();
    if (!result || result->primary.width != 356) state.SkipWithError("the thumbnail failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ChartThumbnail)->Unit(benchmark::kMillisecond);

// The down-scale alone, to tell it apart from decoding and the synced write.
void BM_ThumbnailScale(benchmark::State& state) {
  framework::Image picture = framework::Image::gen_image_color(1920, 1080, {0.3f, 0.5f, 0.7f, 1});
  for (auto _ : state) {
    auto thumb = tarvo::page::make_thumbnail(picture);
    benchmark::DoNotOptimize(thumb);
  }
}
BENCHMARK(BM_ThumbnailScale)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

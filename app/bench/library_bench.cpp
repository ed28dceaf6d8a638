// The library page: the local list, a frame of the local tab, and the memory an export
// takes.
//
// BM_ChartList: chart_list over 5,000 local charts with a three-letter search, by name,
// descending (budget: 2 ms).
// BM_LocalFrame: one frame (update, render, render_top) of the local tab showing those
// 5,000 cards, on the no-op GL table (budget: 1.5 ms).
// BM_ExportPeak: export_charts of three charts of 20 MiB of incompressible data each; the
// counter peak_growth_MiB is the growth of the peak resident size during one export
// (budget: 45 MiB, one chart archive and the buffers, not three).
// BM_ChartArchivePeak: the same counter for zip_dir_to_memory of one of those charts.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "service/data/data.h"
#include "app/page/library/page.h"
#include "engine/zip.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace lib = tarvo::page::library;

std::string name_of(std::mt19937& rng) {
  std::string s;
  const int n = 4 + static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + rng() % 26);
  return s;
}

// A data root of its own and the process's data record, once.
const support::testing::TempDir& bench_root() {
  static const auto* const dir = [] {
    auto* d = new support::testing::TempDir;
    tarvo::data_root().set(d->path().string());
    if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
    return d;
  }();
  return *dir;
}

std::vector<tarvo::charts_view::ChartEntry> local_items() {
  std::mt19937 rng(7);
  const auto picture = tarvo::page::Illustration::from_texture(tarvo::page::default_illustration());
  std::vector<tarvo::charts_view::ChartEntry> items;
  for (int i = 0; i < 5000; ++i) {
    tarvo::charts_view::ChartEntry e;
    e.info.name = name_of(rng);
    e.info.level = "IN";
    e.info.difficulty = static_cast<float>(rng() % 16);
    e.local_path = "custom/" + std::to_string(i);
    e.illustration = picture;
    e.source = tarvo::charts_view::ChartSource::Local;
    items.push_back(std::move(e));
  }
  return items;
}

void BM_ChartList(benchmark::State& state) {
  (void)bench_root();
  engine::testing::HeadlessContext headless(1280, 720);
  {
    tarvo::page::SharedState shared;
    shared.chart_items = local_items();
    lib::LibraryPage page(std::make_shared<tarvo::icons::Icons>(), {}, {});
    (void)page.local_charts_seen.take();  // the bench keeps its own chart list
    page.search = "abc";
    page.order = tarvo::scene::ChartOrder::Name;
    page.order_desc = true;
    for (auto _ : state) {
      page.chart_list(shared);
      benchmark::DoNotOptimize(page.grid().cards->data());
    }
    state.counters["cards"] = static_cast<double>(page.grid().cards->size());
  }
}
BENCHMARK(BM_ChartList)->Unit(benchmark::kMicrosecond);

void BM_LocalFrame(benchmark::State& state) {
  (void)bench_root();
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  {
    support::Runtime rt;
    auto enter = rt.enter();
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    tarvo::page::SharedState shared;
    shared.chart_items = local_items();
    lib::LibraryPage page(std::make_shared<tarvo::icons::Icons>(), {}, {});
    (void)page.local_charts_seen.take();  // the bench keeps its own chart list
    page.chart_list(shared);
    shared.t = shared.rt = 1;
    for (auto _ : state) {
      shared.t += 1.0f / 60;
      shared.rt = shared.t;
      support::must(page.update(shared), "update");
      {
        ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
        support::must(page.render(ui, shared), "render");
        support::must(page.render_top(ui, shared), "render_top");
      }
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
}
BENCHMARK(BM_LocalFrame)->Unit(benchmark::kMicrosecond);

// kB of a line of /proc/self/status.
long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

void BM_ExportPeak(benchmark::State& state) {
  const auto& root_dir = bench_root();
  tarvo::DataRoot root;
  root.set(root_dir.path().string());
  std::mt19937_64 rng(3);
  std::vector<std::string> paths;
  for (int c = 0; c < 3; ++c) {
    const std::string path = "custom/big" + std::to_string(c);
    const auto folder = root_dir.path() / "data/charts" / path;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "music.bin", std::ios::binary);
    std::vector<std::uint64_t> block(1 << 16);
    for (int k = 0; k < 40; ++k) {  // 40 × 512 KiB
      for (auto& w : block) w = rng();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    std::ofstream(folder / "info.yml") << "name: big\n";
    paths.push_back(path);
  }
  const auto file = root_dir.path() / "export.zip";
  double growth = 0;
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    // Hands the pages freed by the last repetition back first (the allocator keeps them,
    // and a later repetition would grow into them unseen), then resets the peak to the
    // present size, so that the peak after the export is its own.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS:");
    auto [tx, rx] = support::channel<lib::ExportReport>();
    lib::ExportJob job{
        std::move(tx),
        paths,
        lib::ExportFile{fd, [] { return support::Result<void>{}; }, [] { return support::Result<void>{}; }},
        std::make_shared<std::atomic<std::uint32_t>>(0),
        support::UtcTime::now,
        &root};
    lib::export_charts(std::move(job));
    const long peak = status_kb("VmHWM:");
    ::close(fd);
    auto got = rx.try_recv();
    if (!got.message || !*got.message) state.SkipWithError("the export failed");
    growth = static_cast<double>(peak - before) / 1024.0;
  }
  state.counters["peak_growth_MiB"] = growth;
}
BENCHMARK(BM_ExportPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

// One chart's archive alone, the reference for the export's peak.
void BM_ChartArchivePeak(benchmark::State& state) {
  const auto& root_dir = bench_root();
  const auto folder = root_dir.path() / "data/charts/custom/big0";
  double growth = 0;
  for (auto _ : state) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS:");
    auto bytes = engine::ext::zip_dir_to_memory(folder);
    const long peak = status_kb("VmHWM:");
    growth = static_cast<double>(peak - before) / 1024.0;
    state.counters["size_MiB"] = bytes ? static_cast<double>(bytes->size()) / 1048576.0 : -1;
  }
  state.counters["peak_growth_MiB"] = growth;
}
BENCHMARK(BM_ChartArchivePeak)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

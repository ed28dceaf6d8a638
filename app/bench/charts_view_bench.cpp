// The chart grid per frame and the local order.
//
// BM_GridFrame: a 5,000-card grid, scrolled into its middle, runs one frame: update,
// render and 10 touches (budget: 1 ms).
// BM_SortByName: sort_by_order by name over 5,000 charts (budget: 1 ms).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "app/charts_view.h"
#include "app/charts/chart_order.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "support/panic.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

std::string name_of(std::mt19937& rng) {
  std::string s;
  const int n = 4 + static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) s += static_cast<char>('A' + rng() % 58);
  return s;
}

void BM_GridFrame(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    tarvo::charts_view::ChartsView view(nullptr, {});
    std::mt19937 rng(7);
    const auto picture = tarvo::page::Illustration::from_texture(tarvo::page::default_illustration());
    std::vector<tarvo::charts_view::ChartCard> cards;
    for (int i = 0; i < 5000; ++i) {
      tarvo::charts_view::ChartEntry e;
      e.info.name = name_of(rng);
      e.info.level = "IN";
      e.info.difficulty = static_cast<float>(rng() % 16);
      e.local_path = "custom/" + std::to_string(i);
      e.illustration = picture;
      cards.push_back(tarvo::charts_view::ChartCard::from_entry(std::move(e)));
    }
    view.set(std::move(cards), 0);
    const framework::Rect area{-1, -0.5f, 2, 1};
    {
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      view.render(ui, area, 0);
    }
    view.scroll.y_scroller.offset = 150;  // row 500 at the top
    float t = 1;
    std::uint64_t id = 1;
    for (auto _ : state) {
      t += 1.0f / 60;
      (void)view.update(t);
      {
        ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
        view.render(ui, area, t);
        tarvo::charts_view::render_transit(view, ui, t);
      }
      // Presses that move a little and are let go away from where they began: no card
      // opens, but every card's button sees every touch.
      for (int k = 0; k < 5; ++k) {
        const framework::Vec2 p{-0.9f + 0.35f * static_cast<float>(k), 0.1f};
        (void)view.touch(framework::Touch{id, framework::TouchPhase::Started, p, t}, t);
        (void)view.touch(framework::Touch{id, framework::TouchPhase::Cancelled, p, t}, t);
        ++id;
      }
      framework::get_internal_gl().flush();
      headless.gl.clear();
    }
  }
}
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMicrosecond);

void BM_SortByName(benchmark::State& state) {
  std::mt19937 rng(11);
  std::vector<tarvo::data::LocalChart> charts(5000);
  for (auto& c : charts) c.info.name = name_of(rng);
  for (auto _ : state) {
    std::vector<const tarvo::data::LocalChart*> list;
    list.reserve(charts.size());
    for (const auto& c : charts) list.push_back(&c);
    tarvo::scene::sort_by_order(tarvo::scene::ChartOrder::Name, list);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

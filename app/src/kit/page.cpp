#include "app/kit/page.h"

#include <algorithm>

#include "service/data/data.h"
#include "ui/buttons.h"

namespace tarvo::page {

support::Result<void> Page::on_result(std::any, SharedState&) { return {}; }
support::Result<void> Page::enter(SharedState&) { return {}; }
support::Result<void> Page::render_top(ui::Ui&, SharedState&) { return {}; }
support::Result<void> Page::pause() { return {}; }
support::Result<void> Page::resume() { return {}; }
play::scene::NextScene Page::next_scene(SharedState&) { return play::scene::next::None{}; }
support::Result<void> Page::exit() { return {}; }
bool Page::on_back_pressed(SharedState&) { return false; }

play::scene::NextScene PendingScene::take(float t) {
  if (!scene || !(t >= time + kSceneFade)) return play::scene::next::None{};
  return play::scene::next::Push{std::move(scene)};
}

void PendingScene::render(ui::Ui& ui, float t) {
  if (std::isnan(time)) return;
  const float x = ui::REDUCED_MOTION ? 1.0f : std::min((t - time) / kSceneFade, 1.0f);
  if (x >= 1 && !scene) {
    time = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  const float alpha = scene ? x : 1 - x;
  ui.fill_rect({-1, -ui.aspect, 2, 2 * ui.aspect}, framework::Color{0, 0, 0, alpha});
}

void load_local_chart_items(SharedState& state) {
  std::vector<charts_view::ChartEntry> entries;
  {
    auto data = data::get_data();
    entries.reserve(data->charts.size());
    for (const data::LocalChart& chart : data->charts)
      entries.push_back(charts_view::ChartEntry{
          chart.info, chart.local_path, Illustration::load(chart.local_path, default_illustration(), false),
          charts_view::ChartSource::Local});
  }
  state.chart_items = std::move(entries);
}

}  // namespace tarvo::page

/*
 * Puts the chart list view behind the grid interface that a page's collection element drives.
 * Cards arrive through set as entries, become chart cards and go to the one view the grid owns;
 * frames, touches and scene hand-over are forwarded to that same view. chart_grid returns a maker
 * whose closure holds the shared opener, so the grids made from it use the same one.
 */
#include "app/uml/chart_grid.h"

#include <utility>
#include <vector>

#include "app/charts_view.h"

namespace tarvo::uml {

namespace {

class ChartsViewGrid final : public CollectionGrid {
 public:
  ChartsViewGrid(const GridParts& parts, std::shared_ptr<scene::SongSceneOpener> opener)
      : view_(parts.icons, parts.rank_icons) {
    view_.cols = parts.cols;
    view_.can_menu = parts.can_menu;
    view_.opener = std::move(opener);
    // A page's collection is the service's; there is nothing to pull again.
    view_.refresh_hint = false;
  }

  void set(std::vector<charts_view::ChartEntry> cards, float t) override {
    std::vector<charts_view::ChartCard> list;
    list.reserve(cards.size());
    // set owns cards, so the entries can be moved out one by one.
    for (auto& entry : cards) list.push_back(charts_view::ChartCard::from_entry(std::move(entry)));
    view_.set(std::move(list), t);
  }
  void set_row_height(float height) override { view_.row_height = height; }
  support::Result<void> update(float t) override {
    TRY(view_.update(t));
    return {};
  }
  void render(ui::Ui& ui, ui::Rect r, float t) override { view_.render(ui, r, t); }
  support::Result<bool> touch(const framework::Touch& touch, float t) override {
    return view_.touch(touch, t);
  }
  void render_top(ui::Ui& ui, float t) override { charts_view::render_transit(view_, ui, t); }
  std::unique_ptr<play::scene::Scene> take_ready_scene() override { return view_.take_ready_scene(); }
  void returned(bool deleted, float t) override { view_.returned(deleted, t); }

 private:
  charts_view::ChartsView view_;
};

}  // namespace

GridMaker chart_grid(std::shared_ptr<scene::SongSceneOpener> opener) {
  // The captured opener is const inside the closure, so a call copies the pointer and the maker
  // can be used again.
  return [opener = std::move(opener)](const GridParts& parts) -> std::unique_ptr<CollectionGrid> {
    return std::make_unique<ChartsViewGrid>(parts, opener);
  };
}

}  // namespace tarvo::uml

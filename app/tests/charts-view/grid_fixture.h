#pragma once
// A chart grid on the page harness: cards made from plain entries, a recording song scene
// opener and room seam, a data record of its own below the harness's data root, and taps at
// a card's centre in a grid that fills (-1, -0.5, 2, 1).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/stub_scene.h"
#include "app/charts_view.h"
#include "service/data/data.h"
#include "app/scene/main.h"
#include "app/testing/page_harness.h"

namespace gridtest {

using tarvo::charts_view::ChartCard;
using tarvo::charts_view::ChartEntry;
using tarvo::charts_view::ChartsView;

using StillScene = tarvo::testing::StubScene;

class RecordingOpener final : public tarvo::scene::SongSceneOpener {
 public:
  std::unique_ptr<play::scene::Scene> open(ChartEntry entry, std::optional<std::string> path,
                                           engine::config::Mods mods) override {
    names.push_back(entry.info.name);
    paths.push_back(std::move(path));
    mod_bits.push_back(mods.bits);
    return std::make_unique<StillScene>();
  }
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> paths;
  std::vector<std::int32_t> mod_bits;
};

class RecordingRoom final : public tarvo::charts_view::RoomPick {
 public:
  bool in_room() override { return room; }
  void select_chart(std::int32_t id, float now) override { selected.emplace_back(id, now); }
  void refuse_local() override { ++refused; }
  bool room = true;
  std::vector<std::pair<std::int32_t, float>> selected;
  int refused = 0;
};

// "chart i" at "custom/c<i>", with the id 100 + i where `online` says so.
inline ChartEntry entry(int i, bool with_id, bool local = true) {
  ChartEntry e;
  e.info.name = "chart " + std::to_string(i);
  e.info.level = "IN";
  e.info.difficulty = 12.7f;
  if (with_id) e.info.id = 100 + i;
  if (local) e.local_path = "custom/c" + std::to_string(i);
  e.illustration = tarvo::page::Illustration::from_texture(tarvo::page::default_illustration());
  e.source = local ? tarvo::charts_view::ChartSource::Local : tarvo::charts_view::ChartSource::Online;
  return e;
}

class GridTest : public ::testing::Test {
 protected:
  static constexpr framework::Rect kArea{-1, -0.5f, 2, 1};

  GridTest() : view(nullptr, {}) {
    record.install(tarvo::data::Data{});
    view.root = &h.root;
    view.data = &record;
    view.opener = opener;
    tarvo::charts_view::pick_mode = false;
    tarvo::charts_view::picked_chart.reset();
    tarvo::charts_view::set_room_pick(nullptr);
  }
  ~GridTest() override {
    tarvo::charts_view::pick_mode = false;
    tarvo::charts_view::picked_chart.reset();
    tarvo::charts_view::set_room_pick(nullptr);
  }

  // n local cards; every third one also has an id.
  void fill(int n) {
    std::vector<ChartCard> cards;
    for (int i = 0; i < n; ++i) cards.push_back(ChartCard::from_entry(entry(i, i % 3 == 0)));
    view.set(std::move(cards), h.clock.t);
  }
  // One frame: update, then draw into the area.
  support::Result<bool> frame(float dt = 1.0f / 60) {
    h.advance(dt);
    auto refreshed = view.update(h.clock.t);
    h.reset_batch();
    ui::Ui ui = h.ui();
    view.render(ui, kArea, h.clock.t);
    tarvo::charts_view::render_transit(view, ui, h.clock.t);
    return refreshed;
  }
  framework::Vec2 centre(int i) const {
    const float c = kArea.w / 4;
    return {kArea.x + static_cast<float>(i % 4) * c + c / 2,
            kArea.y + static_cast<float>(i / 4) * 0.3f + 0.15f};
  }
  // A tap on card i; whether a touch of it was used.
  bool tap(int i) {
    bool used = false;
    for (const auto& t : tarvo::testing::PageHarness::tap(centre(i)))
      used = *view.touch(t, h.clock.t) || used;
    return used;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : *view.cards) out.push_back(c.entry.info.name);
    return out;
  }

  tarvo::testing::PageHarness h;
  tarvo::data::DataSlot record;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  ChartsView view;
};

}  // namespace gridtest

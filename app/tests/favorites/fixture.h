/*
 * Drives a FavoritesPage over process-wide state: the data record, the like cache, the pick-mode
 * flag and the input queue, which the constructor resets so that one test's leftovers don't reach
 * the next. A test puts collections in, opens the page, then alternates drawing and touching,
 * because a button can only be tapped where the last drawing put it. Menu choices, confirmed
 * questions and typed text are acted on by the next update, and settle repeats updates until the
 * requests are answered. Collections are addressed by their index in collection_uuids, cards by
 * that index plus one.
 */
#pragma once
// The favourites page on the page harness against the fake service: the data record's
// collections emptied, a logged-in player (id 7), and helpers that put collections in,
// open menus, pick options and run the jobs to their end.

#include <algorithm>
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "service/client/model/user.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "app/page/favorites.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "ui/input.h"

namespace fav_test {

namespace tt = tarvo::testing;
namespace data = tarvo::data;
using tarvo::page::favorites::FavoritesPage;

// Collections built with this owner are the player's own; the tests use other numbers, such as 99,
// for someone else's.
inline constexpr std::int32_t kMe = 7;

// A service chart record with this id.
inline std::string chart_json(std::int32_t id) {
  // The name carries the id, so a test can tell which record arrived: id 12 gives "Song 12".
  return tarvo::testing::chart_record_json(id, fmt::format("Song {}", id));
}

// A service collection record.
inline std::string collection_json(std::int32_t id, std::int32_t owner, const std::string& name,
                                   const std::vector<std::int32_t>& charts,
                                   const std::string& updated = "2024-05-01T12:00:00Z",
                                   bool is_public = false) {
  std::string list;
  // The comma goes before the second and later records only, so no charts leave an empty but valid
  // array.
  for (std::int32_t c : charts) list += (list.empty() ? "" : ",") + chart_json(c);
  // Doubled braces are fmt's escape for single ones. The name goes in as it stands, so it must
  // hold no quote or backslash.
  return fmt::format(
      R"({{"id":{},"owner":{},"name":"{}","description":"d","created":"2024-01-01T00:00:00Z","updated":"{}",)"
      R"("charts":[{}],"public":{}}})",
      id, owner, name, updated, list, is_public ? "true" : "false");
}

inline data::ChartRef online_ref(std::int32_t id) {
  return data::ChartRef{fmt::format("download/{}", id), {}};
}

class FavoritesFixture : public testing::Test {
 public:
  // The scope is built from the fake service's configuration, so api_ must stay declared before
  // scope_: members are initialised in declaration order.
  FavoritesFixture() : scope_(api_.service_config()) {
    api_.close_connections();
    {
      auto d = data::get_data_mut();
      d->collection_uuids.clear();
      d->collection_cache.clear();
      d->charts.clear();
      d->config.offline_mode = false;
      tarvo::client::User me;
      me.id = kMe;
      me.name = "me";
      d->me = me;
    }
    tarvo::page::favorites::like_cache().clear();
    // The cache reads its time from now_, so a test ages an entry by adding seconds instead of
    // waiting.
    tarvo::page::favorites::like_cache().clock = [this] { return now_; };
    tarvo::charts_view::pick_mode = false;
    // Drains texts that an earlier test left behind, which the first update could otherwise take
    // for its own.
    while (ui::take_input()) {
    }
  }
  ~FavoritesFixture() override {
    // The clock captured this fixture; left in place, the next call to it would read a destroyed
    // now_.
    tarvo::page::favorites::like_cache().clock = {};
    tarvo::page::favorites::like_cache().clear();
    data::get_data_mut()->me.reset();
  }

  // The collection the page hands the library below when it is popped, taken; none while
  // it hands nothing.
  static std::optional<std::optional<std::size_t>> shown_collection(tarvo::page::Page& page) {
    std::any result = page.take_result();
    // The two optionals mean different things: an empty outer one says the page hands over
    // nothing, an empty inner one says the library shows all charts.
    if (const auto* shown = std::any_cast<tarvo::page::library::ShowCollection>(&result)) return shown->index;
    return std::nullopt;
  }

  // Adds a collection; its index.
  std::size_t add(data::LocalCollection c) {
    EXPECT_TRUE(data::get_data_mut()->create_collection(std::move(c)));
    data::announce(data::Change::Collections);
    return data::get_data()->collection_uuids.size() - 1;
  }
  static data::LocalCollection local(std::string name, std::vector<data::ChartRef> charts = {},
                                     bool is_default = false) {
    data::LocalCollection c;
    c.name = std::move(name);
    c.charts = std::move(charts);
    c.is_default = is_default;
    return c;
  }
  static data::LocalCollection online(std::int32_t id, std::int32_t owner, std::string name,
                                      std::vector<data::ChartRef> charts = {}) {
    data::LocalCollection c = local(std::move(name), std::move(charts));
    c.id = id;
    c.owner = owner;
    // The same moment as the default "updated" of collection_json, so a record made with the
    // default counts as unchanged since the last sync.
    c.remote_updated = support::UtcTime::from_civil(2024, 5, 1, 12);
    return c;
  }
  static data::LocalCollection at(std::size_t i) {
    // Hands back a copy, so a test can keep it and compare after the page has changed the
    // collection. A failed load is recorded and gives an empty collection instead of a null
    // dereference.
    auto entry = data::get_data()->collection_at(i);
    EXPECT_TRUE(entry);
    return entry ? **entry : data::LocalCollection{};
  }

  FavoritesPage& open(std::optional<std::size_t> selected = std::nullopt,
                      std::optional<tarvo::page::favorites::PickedChart> picked = std::nullopt) {
    // Destroys the page opened before, so references from an earlier open must not be used after
    // this.
    page_ = std::make_unique<FavoritesPage>(std::make_shared<tarvo::icons::Icons>(),
                                            destinations_.only({"profile"}).profile, selected, picked);
    page_->opener = &h_.opener;
    return *page_;
  }
  void draw() {
    auto ui = h_.ui();
    ASSERT_TRUE(page_->render(ui, h_.state()));
    ASSERT_TRUE(page_->render_top(ui, h_.state()));
  }
  void update() { ASSERT_TRUE(page_->update(h_.state())); }
  // Updates until no job runs.
  void settle() {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page_->update(h_.state()));
      // busy() leaves the like status out, so it is waited for separately.
      return !page_->busy() && !page_->like_status_task;
    }));
  }
  bool tap_at(framework::Vec2 p) {
    bool taken = false;
    for (auto& touch : h_.tap(p)) {
      auto r = page_->touch(touch, h_.state());
      EXPECT_TRUE(r) << (r ? "" : r.error().one_line());
      // One tap is several touches; it counts as taken when at least one of them was.
      taken = taken || (r && *r);
    }
    return taken;
  }
  bool tap(const ui::RectButton& b) {
    EXPECT_TRUE(b.quad) << "not drawn";
    if (!b.quad) return false;
    const auto& q = *b.quad;
    return tap_at({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2});
  }
  bool tap(const ui::ShadowButton& b) { return tap(b.inner); }
  // Selects the collection at `index` through its card.
  void select(std::size_t index) {
    // There is one card more than collections, for show-all. A different count means collections
    // were added or removed since the cards were built.
    if (page_->folders.size() != data::get_data()->collection_uuids.size() + 1) page_->load_folders();
    draw();
    ASSERT_TRUE(tap(page_->folders[index + 1].button));
    ASSERT_EQ(page_->selected, index);
    settle();
    draw();
  }
  // Opens a menu with its button and chooses `key` as the player would.
  void choose(ui::RectButton& button, tarvo::popup::Popup& popup, const std::vector<std::string>& options,
              const std::string& key) {
    draw();
    ASSERT_TRUE(tap(button));
    // The first drawing places the button, the second lets the requested menu appear.
    draw();
    ASSERT_TRUE(popup.shown) << "the menu opens at its button";
    auto it = std::find(options.begin(), options.end(), key);
    ASSERT_NE(it, options.end()) << key << " is not offered";
    // Sets the popup's own fields in place of a tap on an item; the update below then reads the
    // choice.
    popup.selected = std::uint64_t(it - options.begin());
    popup.changed = true;
    popup.close(h_.clock.t);
    update();
  }
  // The options a menu opens with; the menu is closed again.
  std::vector<std::string> options_of(ui::RectButton& button, tarvo::popup::Popup& popup,
                                      const std::vector<std::string>& options) {
    draw();
    EXPECT_TRUE(tap(button));
    draw();
    popup.close(h_.clock.t);
    return options;
  }
  void cloud(const std::string& key) {
    choose(page_->cloud_btn, page_->cloud_popup, page_->cloud_options, key);
  }
  void more(const std::string& key) { choose(page_->more_btn, page_->more_popup, page_->more_options, key); }
  void edit(const std::string& key) { choose(page_->edit_btn, page_->edit_popup, page_->edit_options, key); }
  // Presses "confirm" on the shown question.
  void confirm() {
    auto d = h_.dialog();
    ASSERT_TRUE(d) << "no question shown";
    (*d)->listener(**d, 1);
    // The listener was called directly, so the question is taken down by hand; otherwise
    // dialog_text would go on reading it.
    ui::clear_shown_dialog();
  }
  std::string dialog_text() {
    auto d = h_.dialog();
    return d ? (*d)->title + " | " + (*d)->message : "";
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& t : h_.toasts()) out.push_back(t.text);
    return out;
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    // User lookups are left out, so exact lists of calls hold whether or not the page asks for a
    // player's name.
    for (const auto& r : api_.requests())
      if (!r.path.starts_with("/tarvo-api/user/"))
        out.push_back(r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query));
    return out;
  }
  void input(const std::string& id, const std::string& text) {
    ui::return_input(id, text);
    update();
  }

  tt::PageHarness h_;
  tt::FakeService api_;
  tt::ServiceScope scope_;
  tt::RecordingDestinations destinations_;
  support::UtcTime now_ = support::UtcTime::from_civil(2025, 1, 1);
  std::unique_ptr<FavoritesPage> page_;
};

}  // namespace fav_test

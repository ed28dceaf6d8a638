// The actions on the selected charts (delete, select all and invert, moves, the editing
// switch) and the favourites actions with the results of their jobs.

#include "fixture.h"

namespace librarytest {
namespace {

using data::ChartRef;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

ChartRef key(std::string path) { return ChartRef{std::move(path), std::nullopt}; }

std::vector<std::string> paths_of(const std::vector<ChartRef>& refs) {
  std::vector<std::string> out;
  for (const auto& r : refs) out.push_back(r.path);
  return out;
}

std::string chart_json(int id) { return tt::chart_record_json(id, fmt::format("c{}", id)); }

std::string collection_json(int id, const std::vector<int>& charts) {
  std::string list;
  for (int c : charts) list += (list.empty() ? "" : ",") + chart_json(c);
  return fmt::format(
      R"({{"id":{},"cover":"https://s/cover.png","owner":7,"name":"mine","description":"d",)"
      R"("created":"2024-01-01T00:00:00Z","updated":"2025-01-02T03:04:05Z","charts":[{}],"public":true}})",
      id, list);
}

// The ids of a PATCH body {"set":[…]}.
std::vector<int> set_ids(const std::string& body) {
  std::vector<int> out;
  const auto open = body.find('['), close = body.find(']');
  std::string inner = body.substr(open + 1, close - open - 1);
  std::size_t at = 0;
  while (at < inner.size()) {
    const auto end = std::min(inner.find(',', at), inner.size());
    out.push_back(std::stoi(inner.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

class ActionsTest : public LibraryTest {
 protected:
  // Chooses the action of the multi-select menu with that key.
  void choose_action(const std::string& action) {
    page->multi_menu_keys = {"multi-export", "multi-create-fav", "multi-manage-fav", "multi-delete"};
    const auto it = std::find(page->multi_menu_keys.begin(), page->multi_menu_keys.end(), action);
    page->multi_menu.selected = static_cast<std::uint64_t>(it - page->multi_menu_keys.begin());
    page->multi_menu.changed = true;
    frame();
  }
  void select(std::vector<std::string> paths) {
    std::vector<ChartRef> keys;
    for (auto& p : paths) keys.push_back(key(std::move(p)));
    page->grid().selection = std::move(keys);
  }
  void run_jobs() {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      frame();
      return !page->busy() && !page->query_task;
    }));
  }
  float toast_seconds(const std::string& text) {
    for (const auto& t : h.toasts())
      if (t.text == text) return t.end - t.start;
    return -1;
  }
};

// Delete removes the folder each selected key stands for in the shown list (an upload
// kept under custom/ is removed there, its downloaded copy stays), skips online charts
// that were never downloaded, and drops records whose folder was already gone.
TEST_F(ActionsTest, DeleteRemovesTheShownChartsFoldersAndRecords) {
  add_chart("custom/a", "A");
  add_chart("download/5", "Five", 5);
  add_chart("custom/up", "Upload", 9);
  add_chart("download/9", "Nine", 9, 1, /*record=*/false);
  add_chart("custom/gone", "Gone");
  std::filesystem::remove_all(charts_dir() / "custom/gone");
  add_chart("custom/keep", "Keep");
  build();
  settle();
  select({"custom/a", "download/5", "download/9", "download/77", "custom/gone", "custom/a"});
  choose_action("multi-delete");
  EXPECT_EQ(dialog_message(), "Are you sure you want to delete 6 charts? This action cannot be undone.");
  EXPECT_TRUE(std::filesystem::exists(charts_dir() / "custom/a")) << "nothing before the confirmation";

  page->delete_confirmed->store(true);
  frame();
  EXPECT_FALSE(page->grid().selection);
  EXPECT_FALSE(std::filesystem::exists(charts_dir() / "custom/a"));
  EXPECT_FALSE(std::filesystem::exists(charts_dir() / "download/5"));
  EXPECT_FALSE(std::filesystem::exists(charts_dir() / "custom/up"));
  EXPECT_TRUE(std::filesystem::exists(charts_dir() / "download/9")) << "the other copy stays";
  EXPECT_TRUE(std::filesystem::exists(charts_dir() / "custom/keep"));
  EXPECT_THAT(stored_paths(), ElementsAre("custom/keep"));
  EXPECT_THAT(card_names(), ElementsAre("Keep"));
  EXPECT_THAT(toast_texts(), ElementsAre("Deleted"));
}

TEST_F(ActionsTest, DeletingAnEmptySelectionAsksForNoneAndRemovesNothing) {
  add_chart("custom/a", "A");
  build();
  settle();
  select({});
  choose_action("multi-delete");
  EXPECT_EQ(dialog_message(), "Are you sure you want to delete 0 charts? This action cannot be undone.");
  page->delete_confirmed->store(true);
  frame();
  EXPECT_THAT(stored_paths(), ElementsAre("custom/a"));
  EXPECT_THAT(toast_texts(), ElementsAre("Deleted"));
}

// Select all takes each key once, even from two cards of one service chart; invert keeps
// only keys of the shown cards.
TEST_F(ActionsTest, SelectAllAndInvertTakeEachShownKeyOnce) {
  add_chart("custom/x", "Upload", 4);
  add_chart("download/4", "Download", 4);
  add_chart("custom/y", "Y");
  build();
  settle();
  struct Case {
    std::uint64_t option;
    std::vector<std::string> before, after;
  };
  for (const Case& c :
       {Case{0, {}, {"custom/y", "download/4"}}, Case{1, {"custom/y", "download/99"}, {"download/4"}},
        Case{1, {"download/4"}, {"custom/y"}}}) {
    SCOPED_TRACE(c.option);
    select(c.before);
    page->select_menu.selected = c.option;
    page->select_menu.changed = true;
    frame();
    ASSERT_TRUE(page->grid().selection);
    EXPECT_THAT(paths_of(*page->grid().selection), ElementsAreArray(c.after));
  }
}

// A move in the stored order: mirrored when the list is shown reversed, refused under a
// sort; a collection's move acts on the collection's own list.
TEST_F(ActionsTest, MovesChangeTheStoredOrderOnlyInTimeOrder) {
  using O = tarvo::scene::ChartOrder;
  struct Case {
    const char* what;
    bool in_collection;
    O order;
    bool desc;
    std::vector<std::string> stored;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {"reversed local list", false, O::Time, true, {"A", "D", "B", "C"}, "Order updated"},
      {"local list in stored order", false, O::Time, false, {"B", "C", "A", "D"}, "Order updated"},
      {"local list by name",
       false,
       O::Name,
       false,
       {"A", "B", "C", "D"},
       "Order can only be updated in default sorting mode."},
      {"reversed collection", true, O::Time, true, {"A", "D", "B", "C"}, "Order updated"},
      {"collection by difficulty",
       true,
       O::Difficulty,
       true,
       {"A", "B", "C", "D"},
       "Order can only be updated in default sorting mode."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_record();
    ui::reset_messages_for_tests();
    for (const char* n : {"A", "B", "C", "D"}) add_chart(std::string("custom/") + n, n);
    std::optional<std::size_t> index;
    if (c.in_collection) {
      data::LocalCollection col;
      col.name = "mine";
      for (const char* n : {"A", "B", "C", "D"}) col.charts.push_back(key(std::string("custom/") + n));
      index = add_collection(col);
    }
    build();
    settle();
    if (index) {
      show_collection(*index);
      frame();
    }
    page->order = c.order;
    page->order_desc = c.desc;
    page->chart_list(h.state());
    page->grid().moved = std::pair<std::uint32_t, std::uint32_t>{0, 2};
    frame();
    std::vector<std::string> stored;
    if (index) {
      for (const auto& r : collection_at(*index).charts) stored.push_back(r.path.substr(7));
      EXPECT_EQ(data::get_data()->charts.size(), 4u);
    } else {
      for (const auto& p : stored_paths()) stored.push_back(p.substr(7));
    }
    EXPECT_THAT(stored, ElementsAreArray(c.stored));
    EXPECT_THAT(toast_texts(), ElementsAre(c.toast));
    EXPECT_FALSE(page->grid().moved);
  }
}

// A collection of the service is written whole after a move; another player's collection
// takes no moves and offers no delete.
TEST_F(ActionsTest, OnlineCollectionsSyncAfterAMoveAndOthersCollectionsAreNotEditable) {
  log_in();
  for (const char* n : {"A", "B"})
    add_chart(std::string("download/") + (n[0] == 'A' ? "1" : "2"), n, n[0] - 'A' + 1);
  data::LocalCollection mine;
  mine.name = "mine";
  mine.id = 30;
  mine.owner = 7;
  mine.charts = {key("download/1"), key("download/2")};
  const std::size_t m = add_collection(mine);
  data::LocalCollection theirs = mine;
  theirs.id = 31;
  theirs.owner = 8;
  const std::size_t o = add_collection(theirs);
  build();
  settle();

  show_collection(m);
  frame();
  EXPECT_TRUE(page->grid().can_reorder);
  page->grid().moved = std::pair<std::uint32_t, std::uint32_t>{0, 1};
  frame();
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].index, m);
  EXPECT_FALSE(replaced[0].force);
  EXPECT_THAT(paths_of(collection_at(m).charts), ElementsAre("download/2", "download/1"));

  show_collection(o);
  frame();
  EXPECT_FALSE(page->grid().can_reorder);
  select({"download/1"});
  settle();
  ASSERT_TRUE(tap(page->multi_menu_btn));
  EXPECT_THAT(page->multi_menu_keys, ElementsAre("multi-export", "multi-create-fav", "multi-manage-fav"));
}

// A cover picked for the favourites page opens that page again with the pick and the
// shown collection, and ends the picking.
TEST_F(ActionsTest, ACoverPickReturnsToTheFavouritesPage) {
  data::LocalCollection c;
  c.name = "mine";
  const std::size_t index = add_collection(c);
  build();
  settle();
  show_collection(index);
  frame();
  tarvo::charts_view::pick_mode = true;
  frame();
  EXPECT_TRUE(favorites_opened.empty()) << "nothing picked yet";
  tarvo::charts_view::picked_chart = tarvo::charts_view::PickedChart(std::int32_t{5});
  frame();
  ASSERT_EQ(favorites_opened.size(), 1u);
  EXPECT_EQ(favorites_opened[0].first, index);
  ASSERT_TRUE(favorites_opened[0].second);
  EXPECT_EQ(std::get<std::int32_t>(*favorites_opened[0].second), 5);
  EXPECT_FALSE(tarvo::charts_view::pick_mode);
  EXPECT_FALSE(tarvo::charts_view::picked_chart);
  EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::Push>(page->next_page()));
}

// An index past the end of the collections (removed meanwhile) shows every local chart
// again instead of failing every update.
TEST_F(ActionsTest, AStaleCollectionIndexFallsBackToAllLocalCharts) {
  add_chart("custom/a", "A");
  build();
  settle();
  page->collection = 3;
  frame();
  EXPECT_FALSE(page->collection);
  EXPECT_THAT(card_names(), ElementsAre("A"));
  EXPECT_FALSE(page->collection_is_mine(3));
}

// A save that fails is shown in place of the success toast; the record keeps the change.
TEST_F(ActionsTest, AFailedSaveIsShownInPlaceOfTheToast) {
  for (const char* n : {"A", "B"}) add_chart(std::string("custom/") + n, n);
  build();
  settle();
  const std::filesystem::path file = std::filesystem::path(tt::test_data_folder()) / "data.json";
  std::filesystem::remove_all(file);
  std::filesystem::create_directories(file / "x");  // a folder cannot be replaced by the file
  page->order_desc = false;
  page->grid().moved = std::pair<std::uint32_t, std::uint32_t>{0, 1};
  frame();
  std::filesystem::remove_all(file);
  EXPECT_THAT(toast_texts(), IsEmpty());
  EXPECT_TRUE(h.dialog());
  EXPECT_THAT(stored_paths(), ElementsAre("custom/B", "custom/A"));
}

TEST_F(ActionsTest, CreatingFavouritesNeedsANameAndSelectsTheNewCollection) {
  add_chart("custom/a", "A");
  add_chart("custom/b", "B");
  build();
  settle();
  select({"custom/a"});
  choose_action("multi-create-fav");
  ASSERT_NE(ui::current_input_dialog(), nullptr);
  EXPECT_EQ(ui::current_input_dialog()->id, "new_fav");

  ui::return_input("new_fav", "");
  frame();
  EXPECT_THAT(toast_texts(), ElementsAre("Name cannot be empty"));
  EXPECT_FALSE(page->create_fav_task);

  ui::return_input("new_fav", "  ");
  run_jobs();
  ASSERT_EQ(data::get_data()->collection_uuids.size(), 1u);
  const auto made = collection_at(0);
  EXPECT_EQ(made.name, "  ");
  EXPECT_THAT(paths_of(made.charts), ElementsAre("custom/a"));
  EXPECT_FALSE(made.id);
  EXPECT_EQ(page->collection, 0u);
  EXPECT_FALSE(page->grid().selection);
  EXPECT_THAT(card_names(), ElementsAre("A"));
  EXPECT_THAT(toast_texts(), ElementsAre("Name cannot be empty", "Favorites created"));
}

// The collection menu removes from a collection that holds every selected chart and adds
// to one that does not; a local collection's toast lasts 1 s. Changing the shown
// collection ends multi-select; another keeps the menu open with new marks.
TEST_F(ActionsTest, ManagingFavouritesAddsOrRemovesTheSelection) {
  add_chart("custom/a", "A");
  add_chart("custom/b", "B");
  data::LocalCollection holds;
  holds.name = "holds";
  holds.charts = {key("custom/a")};
  add_collection(holds);
  data::LocalCollection other;
  other.name = "other";
  add_collection(other);
  data::LocalCollection online;
  online.name = "theirs";
  online.id = 40;
  online.owner = 8;
  add_collection(online);
  build();
  settle();
  select({"custom/a"});
  choose_action("multi-manage-fav");
  EXPECT_TRUE(page->fav_menu.shown) << "opened by the draw after the choice";
  ASSERT_EQ(page->fav_menu.options.size(), 2u) << "another player's collection is not offered";
  EXPECT_EQ(page->fav_menu.options[0].label, "\u2713 holds");
  EXPECT_EQ(page->fav_menu.options[1].label, "  other");

  page->fav_menu.selected = 0;
  page->fav_menu.changed = true;
  run_jobs();
  EXPECT_THAT(collection_at(0).charts, IsEmpty());
  EXPECT_FLOAT_EQ(toast_seconds("Removed from favorites"), 1);
  EXPECT_EQ(page->fav_menu.options[0].label, "  holds");
  EXPECT_TRUE(page->grid().selection) << "another collection than the shown one";

  show_collection(1);
  frame();
  select({"custom/a"});
  page->fav_menu.set_options(*page->fav_folder_options());
  page->fav_menu.selected = 1;
  page->fav_menu.changed = true;
  run_jobs();
  EXPECT_THAT(paths_of(collection_at(1).charts), ElementsAre("custom/a"));
  EXPECT_FLOAT_EQ(toast_seconds("Added to favorites"), 1);
  EXPECT_FALSE(page->grid().selection) << "the shown collection changed";
  EXPECT_THAT(card_names(), ElementsAre("A"));
}

// Adding to a collection of the service: the toast comes for 2 s once the service
// answered; an older change's answer that comes late leaves what the newer one set.
TEST_F(ActionsTest, OnlineCollectionEditsToastAfterTheAnswerAndKeepTheNewestChange) {
  log_in();
  api.route("GET", "/tarvo-api/chart/multi-get", [](const tt::RecordedRequest&) {
    return tt::FakeAnswer{200, "[" + chart_json(5) + "," + chart_json(6) + "]"};
  });
  api.route("PATCH", "/tarvo-api/collection/30", [](const tt::RecordedRequest& r) {
    return tt::FakeAnswer{200, collection_json(30, set_ids(r.body))};
  });
  data::LocalCollection c;
  c.name = "mine";
  c.id = 30;
  c.owner = 7;
  const std::size_t index = add_collection(c);
  const support::Uuid uuid = data::get_data()->collection_uuids[index];
  build();
  settle();
  select({"download/5"});
  page->fav_menu.set_options(*page->fav_folder_options());
  page->fav_menu.selected = 0;
  page->fav_menu.changed = true;
  frame();
  EXPECT_THAT(toast_texts(), IsEmpty());
  run_jobs();
  EXPECT_FLOAT_EQ(toast_seconds("Added to favorites"), 2);
  EXPECT_THAT(paths_of(collection_at(index).charts), ElementsAre("download/5"));
  ASSERT_TRUE(collection_at(index).charts[0].info) << "the service's copy was taken";

  // Two later changes: the older one's answer is taken last.
  auto older_outcome =
      tarvo::client::sync_collection_to_cloud(uuid, collection_at(index), {key("download/6")}, true, h.root);
  auto* older = std::get_if<tarvo::client::CollectionChanged>(&older_outcome);
  ASSERT_TRUE(older && older->job);
  auto newer_outcome =
      tarvo::client::sync_collection_to_cloud(uuid, collection_at(index), {key("download/6")}, false, h.root);
  auto* newer = std::get_if<tarvo::client::CollectionChanged>(&newer_outcome);
  ASSERT_TRUE(newer && newer->job);
  std::optional<support::Result<tarvo::client::CollectionSyncResult>> newest;
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    if (!newest) newest = newer->job->take();
    return newest.has_value();
  }));
  ASSERT_TRUE(*newest);
  ASSERT_TRUE(tarvo::client::apply_collection_sync(**newest, h.root));
  ui::reset_messages_for_tests();
  page->cloud_update_task.emplace(std::move(*older->job));
  run_jobs();
  EXPECT_THAT(paths_of(collection_at(index).charts), ElementsAre("download/5"));
  EXPECT_FLOAT_EQ(toast_seconds("Added to favorites"), 2) << "the toast shows either way";
}

// Pull-to-refresh of a collection view: a local collection's references are filled in; an
// online one in offline mode does nothing; an outdated sync asks, and the confirmation
// writes the collection whole with force.
TEST_F(ActionsTest, RefreshAndTheOverwriteSync) {
  log_in();
  api.route("GET", "/tarvo-api/chart/multi-get",
            [](const tt::RecordedRequest&) { return tt::FakeAnswer{200, "[" + chart_json(5) + "]"}; });
  data::LocalCollection local;
  local.name = "local";
  local.charts = {key("download/5")};
  const std::size_t l = add_collection(local);
  data::LocalCollection online;
  online.name = "online";
  online.id = 30;
  online.owner = 7;
  const std::size_t o = add_collection(online);
  build();
  settle();
  show_collection(l);
  frame();
  EXPECT_TRUE(page->grid().refresh_hint);
  testing::internal::CaptureStderr();
  page->grid().scroll.y_scroller.pulled_start = true;
  frame();
  (void)testing::internal::GetCapturedStderr();
  run_jobs();
  ASSERT_TRUE(collection_at(l).charts[0].info);
  EXPECT_EQ(collection_at(l).charts[0].info->info.name, "c5");
  EXPECT_THAT(toast_texts(), ElementsAre("Favorites synced"));
  EXPECT_THAT(card_names(), ElementsAre("c5"));

  show_collection(o);
  frame();
  data::get_data_mut()->config.offline_mode = true;
  page->grid().scroll.y_scroller.pulled_start = true;
  frame();
  EXPECT_FALSE(page->busy()) << "offline: nothing";
  data::get_data_mut()->config.offline_mode = false;

  page->sync_task.emplace(
      lib::CollectionUpdateTask([]() -> asio::awaitable<support::Result<lib::CollectionUpdateResult>> {
        co_return lib::CollectionUpdateResult(lib::CollectionOutdated{});
      }));
  run_jobs();
  ASSERT_TRUE(h.dialog());
  EXPECT_EQ((*h.dialog())->message,
            "Cloud data is updated by other devices since last sync, sync anyway? (Overwrite cloud data)");
  EXPECT_TRUE(replaced.empty());
  page->sync_confirmed->store(true);
  frame();
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].index, o);
  EXPECT_TRUE(replaced[0].force);
}

}  // namespace
}  // namespace librarytest

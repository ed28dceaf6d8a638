// The chart grid: entries and their references, the visible range, the card menu's moves,
// taps that open, pick or offer a chart, the transit there and back, multi-selection, and
// the removal of a local chart.

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "grid_fixture.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "support/testing.h"

namespace gridtest {
namespace {

using tarvo::charts_view::visible_range;

// Drives the chart grid the way its page does: frame() updates and then draws, tap() sends touches
// at a card's centre, and choose() enters a menu choice that the next frame carries out. Results
// are read from the view's own state, such as the reported move, the transit or the selection, and
// from the recording opener and room. Table tests cover the visible range and the level badge.
// DeleteTest works without a grid and checks that removing a local chart keeps the folder on disk,
// the record and the change signal in step.
TEST_F(GridTest, ChartRefIdWinsOverTheLocalPath) {
  // Has both the local path custom/c12 and the id 112; the reference is made from the id.
  const ChartEntry local_with_id = entry(12, true);
  EXPECT_EQ(local_with_id.chart_ref().path, "download/112");
  EXPECT_FALSE(local_with_id.chart_ref().info);
  EXPECT_EQ(entry(3, false).chart_ref().path, "custom/c3");
  // An online entry of a chart downloaded earlier still has no local path; its reference
  // names the same folder a local list would.
  EXPECT_EQ(entry(5, true, false).chart_ref().path, "download/105");
  // With neither an id nor a local path there is nothing to refer to, and building the reference
  // panics. Code that handles such cards has to check first.
  EXPECT_EQ(support::testing::panic_message([] { (void)entry(1, false, false).chart_ref(); }),
            "chart ref must have either id or local path");
}

// The results are card indexes, the end exclusive, so with four columns they are multiples of 4.
// At offset 0.45 the view ends at 1.35, inside the fifth row; five rows and one more give 24. The
// function is not told how many cards there are, so the end can lie past the last one.
TEST(VisibleRange, WholeRowsFromTheTopAndOneMore) {
  struct Case {
    float offset, h;
    std::uint32_t first, end;
  } cases[] = {
      {0, 0.9f, 0, 16},      // rows 0–2 fit, one more
      {0.3f, 0.9f, 4, 20},   // scrolled by exactly one row
      {0.45f, 0.9f, 4, 24},  // half a row further shows part of a fifth row
      {-0.2f, 0.9f, 0, 16},  // pulled past the top: the negative first row saturates to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(visible_range(c.offset, c.h, 0.3f, 4), std::make_pair(c.first, c.end));
  }
}

// The difficulty is cut, not rounded: 12.7 shows as 12. A level that already has its "Lv." stays
// as it is, even when the number differs. A NaN counts as 0 and a huge value stops at the largest
// 32-bit integer, because converting either one directly would be undefined.
TEST(LevelBadge, AddsTheWholeDifficultyUnlessTheLevelSaysIt) {
  EXPECT_EQ(tarvo::charts_view::level_badge("IN", 12.7f), "IN Lv.12");
  EXPECT_EQ(tarvo::charts_view::level_badge("IN Lv.13", 12.7f), "IN Lv.13");
  EXPECT_EQ(tarvo::charts_view::level_badge("SP", std::nanf("")), "SP Lv.0");
  EXPECT_EQ(tarvo::charts_view::level_badge("AT", 1e30f), "AT Lv.2147483647");
}

TEST_F(GridTest, NineCardsMakeThreeRows) {
  fill(9);
  ASSERT_TRUE(frame());
  // The content is 3 rows of 0.3: in a view 1 high nothing is left to scroll.
  EXPECT_FLOAT_EQ(view.scroll.y_scroller.limit, 0.0f);
  const framework::Rect shorter{-1, -0.5f, 2, 0.5f};
  ui::Ui ui = h.ui();
  view.render(ui, shorter, h.clock.t);
  // Three rows of 0.3 in a view 0.5 high leave 0.9 − 0.5 = 0.4 to scroll.
  EXPECT_NEAR(view.scroll.y_scroller.limit, 0.4f, 1e-5f);
}

// Chooses menu option `option` for card `card` as the popup reports it.
void choose(ChartsView& view, std::uint32_t card, std::uint64_t option) {
  // The card's index is kept apart from the popup's own state, so both have to be set. Nothing
  // moves until a frame picks up the change.
  view.menu_card = card;
  view.menu.selected = option;
  view.menu.changed = true;
}

TEST_F(GridTest, MovesReportWhereTheCardWent) {
  // Taking the card out shifts those behind it. Moving 2 after 5 puts the target at 4, so the card
  // lands at 5; moving 5 after 2 leaves the target alone and gives 3. A card placed before or
  // after itself stays where it is.
  struct Case {
    std::uint32_t from, target;
    std::uint64_t option;  // 3 before, 4 after
    std::uint32_t to;
  } cases[] = {{5, 2, 3, 2}, {2, 5, 4, 5}, {5, 2, 4, 3}, {4, 4, 3, 4}, {4, 4, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.target << " option " << c.option);
    // Filled again each round, so that card i is "chart i" at the start.
    fill(9);
    view.can_reorder = true;
    ASSERT_TRUE(frame());
    const std::string moving = (*view.cards)[c.from].entry.info.name;
    choose(view, c.from, c.option);
    ASSERT_TRUE(frame());
    // The optional holds true for "after" and false for "before". An empty one equals neither, so
    // this also shows that a move is pending.
    ASSERT_EQ(view.pending_placement, c.option == 4);
    EXPECT_EQ(h.toasts().back().text, "Please choose a target");
    tap(static_cast<int>(c.target));
    EXPECT_FALSE(view.pending_placement);
    ASSERT_EQ(view.moved, std::make_pair(c.from, c.to));
    EXPECT_EQ((*view.cards)[c.to].entry.info.name, moving);
    EXPECT_EQ(view.cards->size(), 9u);
    // Cleared by hand, so that a round cannot pass on the move reported by the one before.
    view.moved.reset();
  }
}

TEST_F(GridTest, MoveToFirstAndLast) {
  fill(9);
  ASSERT_TRUE(frame());
  // A move that changes nothing is still reported, with equal indexes.
  choose(view, 8, 2);  // the last card to the last place
  ASSERT_TRUE(frame());
  EXPECT_EQ(view.moved, std::make_pair(8u, 8u));
  choose(view, 6, 1);
  ASSERT_TRUE(frame());
  EXPECT_EQ(view.moved, std::make_pair(6u, 0u));
  EXPECT_EQ(names().front(), "chart 6");
  // Cards 0 to 5 each went one place back to make room at the front.
  EXPECT_EQ(names()[6], "chart 5");
}

TEST_F(GridTest, AReloadDropsTheMenuAndAPendingMove) {
  fill(9);
  ASSERT_TRUE(frame());
  choose(view, 8, 3);
  ASSERT_TRUE(frame());
  // A pending "before" move of card 8, an index that does not exist in the shorter list that
  // follows.
  ASSERT_EQ(view.pending_placement, false);
  // The list shrinks under the pending move (a reload after a download).
  fill(3);
  EXPECT_FALSE(view.menu_card);
  EXPECT_FALSE(view.pending_placement);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(tap(1));  // an ordinary tap: it opens the chart, it moves nothing
  EXPECT_EQ(opener->names, (std::vector<std::string>{"chart 1"}));
  EXPECT_FALSE(view.moved);
  // A menu choice that still names a card past the end is dropped with one warning.
  fill(3);
  // Names card 7 while the list holds three.
  choose(view, 7, 1);
  // Emptied so that the count below covers this one frame.
  h.log.clear();
  ASSERT_TRUE(frame());
  EXPECT_FALSE(view.moved);
  EXPECT_EQ(names(), (std::vector<std::string>{"chart 0", "chart 1", "chart 2"}));
  std::size_t warnings = 0;
  for (const auto& r : h.log.records())
    if (r.level == tarvo_log::Level::Warn && r.target == "tarvo::charts_view") ++warnings;
  EXPECT_EQ(warnings, 1u);
}

TEST_F(GridTest, ATapHandsTheSongSceneOutAfterTheTransit) {
  fill(9);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(tap(4));
  ASSERT_EQ(opener->names, (std::vector<std::string>{"chart 4"}));
  EXPECT_EQ(opener->paths.front(), "custom/c4");
  ASSERT_TRUE(view.transit);
  EXPECT_EQ(view.transit->index, 4u);
  // The scene has been made by the tap, but it is held back while the card grows.
  EXPECT_FALSE(view.take_ready_scene());
  ASSERT_TRUE(frame(0.2f));
  EXPECT_TRUE(view.transit->rect);  // the draw placed the card on screen
  EXPECT_FALSE(view.take_ready_scene());
  // 0.41 s after the tap in all. At 0.2 s the scene was not yet ready.
  ASSERT_TRUE(frame(0.21f));
  EXPECT_TRUE(view.take_ready_scene());
  EXPECT_FALSE(view.take_ready_scene()) << "handed out once";

  // Back with false: the card flashes.
  view.returned(false, h.clock.t);
  ASSERT_TRUE(frame(0.41f));
  EXPECT_FALSE(view.transit);
  ASSERT_TRUE(view.flash);
  EXPECT_EQ(view.flash->index, 4u);
}

TEST_F(GridTest, APopWithTrueEndsWithoutAFlash) {
  fill(9);
  ASSERT_TRUE(frame());
  tap(2);
  ASSERT_TRUE(frame(0.5f));
  ASSERT_TRUE(view.take_ready_scene());
  // True stands for a return that needs no flash, the only difference from the test above.
  view.returned(true, h.clock.t);
  ASSERT_TRUE(frame(0.5f));
  EXPECT_FALSE(view.transit);
  EXPECT_FALSE(view.flash);
}

TEST_F(GridTest, ReducedMotionEndsTheTransitAtTheNextUpdate) {
  ui::REDUCED_MOTION = true;
  fill(9);
  ASSERT_TRUE(frame());
  tap(1);
  // One ordinary frame of 1/60 s is enough here, where the full transit was still running after
  // 0.2 s.
  ASSERT_TRUE(frame());
  EXPECT_TRUE(view.take_ready_scene());
  view.returned(false, h.clock.t);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(view.transit);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(view.flash) << "no flash is drawn with reduced motion";
}

TEST_F(GridTest, AnOnlineCardGetsItsDownloadFolderOnlyWhenItExists) {
  std::vector<ChartCard> cards{ChartCard::from_entry(entry(0, true, false)),
                               ChartCard::from_entry(entry(1, true, false))};
  view.set(std::move(cards), 0);
  // Only the first card, id 100, has a folder on disk. The second, id 101, is opened without a
  // path.
  std::filesystem::create_directories(h.root_dir / "data/charts/download/100");
  ASSERT_TRUE(frame());
  tap(0);
  tap(1);
  EXPECT_EQ(opener->paths, (std::vector<std::optional<std::string>>{"download/100", std::nullopt}));
}

// The stored mods are found through the local path: custom/c2 has 5, while custom/c1 has no entry
// in the record and opens with 0.
TEST_F(GridTest, ALocalChartOpensWithItsStoredMods) {
  tarvo::data::LocalChart stored;
  stored.local_path = "custom/c2";
  stored.mods.bits = 5;
  record.get_mut()->charts.push_back(stored);
  fill(9);
  ASSERT_TRUE(frame());
  tap(2);
  tap(1);
  EXPECT_EQ(opener->mod_bits, (std::vector<std::int32_t>{5, 0}));
}

TEST_F(GridTest, InARoomCardsGoToTheRoomAndOpenNothing) {
  auto room = std::make_shared<RecordingRoom>();
  tarvo::charts_view::set_room_pick(room);
  fill(9);
  view.can_reorder = true;
  // Leaves a move pending, to show that taps meant for the room do not use it up.
  choose(view, 5, 3);
  ASSERT_TRUE(frame());
  // Of the cards made by fill(), those at multiples of 3 have an id. A room is given an id, so
  // card 1 is refused and card 3 accepted.
  tap(1);  // local, no id
  tap(3);  // id 103
  EXPECT_EQ(room->refused, 1);
  ASSERT_EQ(room->selected.size(), 1u);
  EXPECT_EQ(room->selected[0].first, 103);
  EXPECT_TRUE(opener->names.empty());
  EXPECT_FALSE(view.transit);
  EXPECT_EQ(view.pending_placement, false) << "a room pick keeps the pending move";
  // Out of the room the grid opens charts again.
  room->room = false;
  // Otherwise the next tap would count as the target of the pending move and open nothing.
  view.pending_placement.reset();
  tap(1);
  EXPECT_EQ(opener->names, (std::vector<std::string>{"chart 1"}));
}

TEST_F(GridTest, PickModeStoresTheTappedReference) {
  tarvo::charts_view::pick_mode = true;
  fill(9);
  ASSERT_TRUE(frame());
  tap(3);
  ASSERT_TRUE(tarvo::charts_view::picked_chart);
  // A card with an id is stored by that id, one without by its local path. The second tap replaces
  // the first pick.
  EXPECT_EQ(*tarvo::charts_view::picked_chart, tarvo::charts_view::PickedChart(103));
  tap(4);
  EXPECT_EQ(*tarvo::charts_view::picked_chart, tarvo::charts_view::PickedChart(std::string("custom/c4")));
  EXPECT_TRUE(opener->names.empty());
}

TEST_F(GridTest, MultiSelectionTogglesAndNumbersTheCards) {
  fill(9);
  ASSERT_TRUE(frame(2.0f));  // the fade-in is over
  choose(view, 4, 0);        // "select"
  ASSERT_TRUE(frame());
  ASSERT_TRUE(view.selection);
  EXPECT_EQ(view.selection->size(), 1u);
  tap(6);
  tap(3);
  tap(4);  // off again
  ASSERT_EQ(view.selection->size(), 2u);
  // The menu selected card 4 first, then 6 and 3 were added behind it. Removing 4 leaves the
  // others in the order they were tapped.
  EXPECT_EQ((*view.selection)[0].path, "download/106");
  EXPECT_EQ((*view.selection)[1].path, "download/103");
  EXPECT_TRUE(opener->names.empty());

  // A long press selects nothing more and opens no menu.
  const auto p = centre(7);
  // The touch is started and never ended, so the 0.6 s frame sees a finger held down.
  ASSERT_TRUE(view.touch(tarvo::testing::PageHarness::touch(framework::TouchPhase::Started, p), h.clock.t));
  ASSERT_TRUE(frame(0.6f));
  ASSERT_TRUE(frame(0.1f));
  EXPECT_FALSE(view.open_menu);
  EXPECT_FALSE(view.menu.active());

  // Selected cards get the blue frame; others none.
  std::size_t blue = 0;
  // Counts vertices of the last drawn frame that have exactly the frame's colour.
  for (const auto& v : h.batched())
    if (v.color[0] == 30 && v.color[1] == 136 && v.color[2] == 229 && v.color[3] == 255) ++blue;
  EXPECT_GT(blue, 0u);
  // The selection is emptied but still present, so this frame is drawn in selection mode with
  // nothing selected.
  view.selection->clear();
  ASSERT_TRUE(frame());
  for (const auto& v : h.batched())
    EXPECT_FALSE(v.color[0] == 30 && v.color[1] == 136 && v.color[2] == 229 && v.color[3] == 255);
}

TEST_F(GridTest, ACardWithoutIdOrPathCannotBeSelected) {
  // A collection file's description without its id gives such a card.
  std::vector<ChartCard> cards{ChartCard::from_entry(entry(0, false, false)),
                               ChartCard::from_entry(entry(1, true))};
  view.set(std::move(cards), 0);
  ASSERT_TRUE(frame());
  // Asking for this card's reference would panic, so "select" has to be ignored and must not even
  // start a selection.
  choose(view, 0, 0);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(view.selection);
  // Enters selection mode directly, to check that taps leave such a card out as well.
  view.selection.emplace();
  tap(0);
  tap(1);
  ASSERT_TRUE(frame());
  ASSERT_EQ(view.selection->size(), 1u);
  EXPECT_EQ((*view.selection)[0].path, "download/101");
}

TEST_F(GridTest, ALongPressOpensTheMenuOfTheCard) {
  fill(9);
  view.can_reorder = true;
  ASSERT_TRUE(frame());
  ASSERT_TRUE(
      view.touch(tarvo::testing::PageHarness::touch(framework::TouchPhase::Started, centre(5)), h.clock.t));
  ASSERT_TRUE(frame(0.6f));
  EXPECT_EQ(view.menu_card, 5u);
  // The two moves next to another card are among the five because reordering is allowed. The
  // positions are the numbers that choose() takes: 0 selects, 1 and 2 move to the first and last
  // place, 3 and 4 before and after a target.
  ASSERT_EQ(view.menu.options.size(), 5u);
  EXPECT_EQ(view.menu.options[0].label, "Select");
  EXPECT_EQ(view.menu.options[4].label, "Move after…");
  // The popup opens in two steps: the long press fills in the card and the options, and by the end
  // of the following frame the request is used up and the menu is shown.
  ASSERT_TRUE(frame());
  EXPECT_FALSE(view.open_menu);
  EXPECT_TRUE(view.menu.shown);
}

TEST_F(GridTest, EmptyAndAbsentListsTakeNoTaps) {
  // No list has been set yet, which is a different state from the empty list below. In both, a
  // touch is reported as unused.
  ASSERT_TRUE(frame());  // the loading arc
  EXPECT_FALSE(*view.touch(tarvo::testing::PageHarness::tap({0, 0})[0], h.clock.t));
  view.set({}, h.clock.t);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(*view.touch(tarvo::testing::PageHarness::tap({0, 0})[0], h.clock.t));
}

// ---- delete_local_chart ----------------------------------------------------------------

class DeleteTest : public ::testing::Test {
 protected:
  DeleteTest() {
    record.install(tarvo::data::Data{});
    charts = h.root_dir / "data/charts";
    std::filesystem::create_directories(charts / "custom/a/sub");
    // A file two levels down, so the folder can only go if its contents are removed with it.
    std::ofstream(charts / "custom/a/sub/chart.json") << "{}";
    // custom/b is in the record but has no folder.
    for (const char* p : {"custom/a", "custom/b"}) {
      tarvo::data::LocalChart c;
      c.local_path = p;
      record.get_mut()->charts.push_back(c);
    }
  }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& c : record.get()->charts) out.push_back(c.local_path);
    return out;
  }

  tarvo::testing::PageHarness h;
  tarvo::data::DataSlot record;
  // Declared after the record it watches, since members are built in order. It exists before the
  // constructor body fills the record; that filling does not count as a change, as the refused
  // paths below leave it with nothing pending.
  tarvo::data::ChangeReader local_charts = record.reader(tarvo::data::Change::LocalCharts);
  std::filesystem::path charts;
};

TEST_F(DeleteTest, RemovesTheFolderAndItsRecordAndSaves) {
  ASSERT_TRUE(tarvo::charts_view::delete_local_chart("custom/a", h.root, record));
  EXPECT_FALSE(std::filesystem::exists(charts / "custom/a"));
  EXPECT_TRUE(std::filesystem::exists(charts / "custom"));
  EXPECT_EQ(stored(), (std::vector<std::string>{"custom/b"}));
  // The shortened record has been written to disk, not just changed in memory.
  EXPECT_TRUE(std::filesystem::exists(h.root_dir / "data/data.json"));
  // Whoever lists the local charts learns of the removal through this signal.
  EXPECT_TRUE(local_charts.take());
  // A folder already gone still loses its record.
  ASSERT_TRUE(tarvo::charts_view::delete_local_chart("custom/b", h.root, record));
  EXPECT_TRUE(stored().empty());
}

TEST_F(DeleteTest, PathsThatNameNoChartFolderRemoveNothing) {
  // Once resolved, these name the charts folder itself, a folder above it or an absolute place.
  // "custom/.." is the charts folder, so a recursive removal there would take all charts with it.
  for (const char* path : {"", ".", "..", "/abs", "custom/../..", "custom/..", "./"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(tarvo::charts_view::delete_local_chart(path, h.root, record));
    EXPECT_TRUE(std::filesystem::exists(charts / "custom/a/sub/chart.json"));
    EXPECT_EQ(stored().size(), 2u);
    // A refusal must not signal a change either.
    EXPECT_FALSE(local_charts.pending());
  }
}

TEST_F(DeleteTest, ALinkedChartFolderLosesOnlyTheLink) {
  const auto canary = h.root_dir / "canary";
  std::filesystem::create_directories(canary);
  std::ofstream(canary / "keep.txt") << "keep";
  // A recursive removal that followed this link would empty a folder outside the charts.
  std::filesystem::create_directory_symlink(canary, charts / "custom/link");
  tarvo::data::LocalChart c;
  c.local_path = "custom/link";
  record.get_mut()->charts.push_back(c);
  ASSERT_TRUE(tarvo::charts_view::delete_local_chart("custom/link", h.root, record));
  // exists() would follow the link; is_symlink looks at the link itself.
  EXPECT_FALSE(std::filesystem::is_symlink(charts / "custom/link"));
  EXPECT_TRUE(std::filesystem::exists(canary / "keep.txt"));
  // The two entries from the constructor remain; the third, for the link, is gone.
  EXPECT_EQ(stored().size(), 2u);
}

}  // namespace
}  // namespace gridtest

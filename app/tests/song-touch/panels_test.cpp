// The side panels' contents: the mod switches and their exclusive pairs, the leaderboard
// row texts, the information captions, the edit panel's bottom row and touch filter, the
// players that open profiles and the chart's web page.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "service/client/model/chart.h"
#include "service/testing/chart_record.h"
#include "support/json/read.h"
#include "app/testing/stub_scene.h"
#include "fixture.h"

namespace {

using namespace songtouch;
using engine::config::Mods;
using tarvo::scene::SongPanel;

// A row number is the switch's index in the mods panel, so `toggle_mod` is checked here as a plain
// function of the old bits and one row, without a scene.
TEST(ModSwitches, OnClearsItsPartnerOffClearsOnlyItself) {
  struct Row {
    std::int32_t before;
    std::size_t row;
    std::int32_t after;
  };
  // Whether a row turns on or off depends on the bits before. From FADE_OUT, row 2 is off, so it
  // goes on and takes FADE_OUT away, leaving FADE_IN alone; from FADE_IN | AUTOPLAY, row 2 is
  // already on, so just its own bit goes and AUTOPLAY stays.
  const std::vector<Row> rows{
      {0, 0, Mods::AUTOPLAY},
      {Mods::FADE_OUT, 2, Mods::FADE_IN},                   // Fade-In on: Fade-Out off
      {Mods::FADE_IN, 3, Mods::FADE_OUT},                   // and the reverse
      {Mods::INSTANT_DEATH_FC, 6, Mods::INSTANT_DEATH_AP},  // the two Instant Deaths
      {Mods::INSTANT_DEATH_AP, 7, Mods::INSTANT_DEATH_FC},
      {Mods::FADE_IN | Mods::AUTOPLAY, 2, Mods::AUTOPLAY},  // off touches nothing else
      {Mods::FADE_OUT | Mods::NIGHTCORE, 4, Mods::FADE_OUT},
      {Mods::RAINBOW, 8, Mods::RAINBOW | Mods::NO_SHADER},
      {Mods::AUTOPLAY | Mods::FLIP_X, 1, Mods::AUTOPLAY},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(tarvo::scene::toggle_mod(Mods{r.before}, r.row).bits, r.after)
        << "row " << r.row << " from " << r.before;
  }
}

TEST(LeaderboardTexts, ByBoardWithAbsentAndOutOfRangeValues) {
  // A nullopt leaves the field as a fresh Record has it, which is how the table tells an absent
  // value from a NaN one.
  const auto record = [](std::int32_t score, float accuracy, std::optional<float> dev,
                         std::optional<float> purity) {
    tarvo::client::Record r;
    r.score = score;
    r.accuracy = accuracy;
    if (dev) r.std_dev = *dev;
    if (purity) r.std_score = *purity;
    return r;
  };
  struct Row {
    tarvo::client::Record record;
    bool std_board;
    std::string score, extra;
  };
  // Casting NaN or 1e30 straight to an integer is undefined in C++, so the last two rows below pin
  // the results the texts must have instead.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The plain board shows score and accuracy, the other one `std_score` and `std_dev`. Fractions
  // are cut, not rounded: 880000.7 gives 0880000, and 0.0123 s is 12.3 ms, shown as 12ms. Scores
  // are padded to seven digits, absent and NaN values count as zero, and values too large either
  // way stop at the 64-bit limits.
  const std::vector<Row> rows{
      {record(990000, 0.99f, 0.0123f, 880000.7f), false, "0990000", "99.00%"},
      {record(990000, 0.99f, 0.0123f, 880000.7f), true, "0880000", "12ms"},
      {record(5, 0.5f, std::nullopt, std::nullopt), true, "0000000", "0ms"},
      {record(5, 0.5f, nan, nan), true, "0000000", "0ms"},
      {record(5, 0.5f, 1e30f, -1e30f), true, "-9223372036854775808", "9223372036854775807ms"},
  };
  for (const Row& r : rows) {
    const auto [score, extra] = tarvo::scene::ldb_row_texts(r.record, r.std_board);
    EXPECT_EQ(score, r.score);
    EXPECT_EQ(extra, r.extra);
  }
}

TEST(InfoTexts, RatingAndTags) {
  EXPECT_EQ(tarvo::scene::rating_text(std::nullopt), "NaN");
  // The stored rating is a fraction of five stars: 0.85 * 5 = 4.25. A rating of zero is a real
  // value and prints as one, unlike an absent rating.
  EXPECT_EQ(tarvo::scene::rating_text(tarvo::F32(0.85f)), "4.25 / 5.00");
  EXPECT_EQ(tarvo::scene::rating_text(tarvo::F32(0.0f)), "0.00 / 5.00");
  EXPECT_EQ(tarvo::scene::join_tags({"piano", "hard one"}), "#piano #hard one");
  EXPECT_EQ(tarvo::scene::join_tags({}), "");
}

class Panels : public TouchTest {
 protected:
  tarvo::client::Chart online_chart(std::int32_t id) {
    return support::must(
        support::json::read<tarvo::client::Chart>(tarvo::testing::chart_record_json(id, "Song")), "chart");
  }
  // The content height of the info panel as drawn now.
  float info_height(SongScene& scene) {
    // Calls the panel's renderer directly, so the panel need not be opened first. The drawing also
    // places the panel's buttons, which is why the caption test can look at the web button's quad
    // straight afterwards.
    ui::Ui ui = headless.make_ui();
    return scene.render_info_panel(ui, static_cast<float>(now)).y;
  }
};

TEST_F(Panels, ASwitchTapTogglesItsModAtTheNextDrawing) {
  register_chart("custom/m");
  auto scene = shown(std::nullopt, "custom/m");
  open_panel(*scene, scene->mods_button);
  ASSERT_EQ(scene->mod_switches.size(), 9u) << "one switch per row, made on first use";
  // Traced through the bits: row 0 gives AUTOPLAY, row 2 adds FADE_IN, and row 3 puts FADE_OUT in
  // its place. The drawing after each tap is what applies it, so it has to come before the next
  // tap.
  for (std::size_t row : {0u, 2u, 3u}) {
    now += 0.3;
    auto taken = tap(*scene, scene->mod_switches[row].button.inner);
    ASSERT_TRUE(taken && *taken) << row;
    ASSERT_TRUE(draw(*scene));
  }
  EXPECT_EQ(scene->mods.bits, Mods::AUTOPLAY | Mods::FADE_OUT);
  EXPECT_EQ(scene->mod_switches.size(), 9u) << "drawing again makes no more";
}

TEST_F(Panels, InfoCaptionsFollowTheRecordAndTheId) {
  auto local = shown(std::nullopt, std::nullopt);
  local->info.intro = "text";
  const float bare = info_height(*local);
  EXPECT_FALSE(local->open_web_button.inner.quad) << "no web page without an id";

  auto online = shown(7, std::nullopt);
  // Both scenes get the same info, so the height difference comes from the id and not from the
  // texts. The copy also overwrites the id with the local chart's absent one, hence the next line.
  online->info = local->info;
  online->info.id = 7;
  const float with_id = info_height(*online);
  EXPECT_TRUE(online->open_web_button.inner.quad);
  EXPECT_GT(with_id, bare + 0.14f) << "the web button and the ID block";

  online->chart = online_chart(7);
  // With the rating cleared, the growth measured below does not depend on the record having one.
  online->chart->rating.reset();
  const float with_record = info_height(*online);
  EXPECT_GT(with_record, with_id + 0.2f) << "rating, type and tags come with the record";
}

TEST_F(Panels, TheEditRowHasThreeButtonsForAnOwnChartAndTwoForAnothers) {
  struct Row {
    std::optional<std::int32_t> uploader;
    int n;
    float width;
  };
  tarvo::data::get_data_mut()->me = user(9);
  register_chart("download/30", 30);
  // The row is 0.87 wide and split evenly, with 0.02 taken off each button: 0.87 / 3 - 0.02 = 0.27
  // and 0.87 / 2 - 0.02 = 0.415. Uploader 9 is the signed-in user, 4 is someone else.
  for (const Row& r : std::vector<Row>{{9, 3, 0.27f}, {4, 2, 0.415f}}) {
    SCOPED_TRACE(r.n);
    // Widget states are kept by name outside the scene, so a held "cancel" from the previous row
    // would otherwise carry over into this one.
    ui::forget_widget_states_for_tests();
    auto scene = shown(30, "download/30");
    scene->info.uploader = r.uploader;
    scene->info.created = support::UtcTime{};
    open_panel(*scene, scene->edit_button);
    ASSERT_EQ(scene->panel, SongPanel::Edit);
    const float a = 900.0f / 1600.0f;
    // The open panel's left edge is at 1.04 - 0.94 = 0.1, plus a 0.01 margin. With three buttons
    // the first ends at 0.11 + 0.27 = 0.38, so the touches land at 0.377 and 0.383, and the second
    // button begins at 0.40.
    const float left = 0.1f + 0.01f, y = a - 0.055f;
    // Just inside the first button's right edge, then just past it.
    headless.gl.clear();
    {
      ui::Ui ui = headless.make_ui();
      // A press with no lift, so the button is still held when its state is read after the
      // drawing.
      ui.touches = std::vector<framework::Touch>{{1, TouchPhase::Started, {left + r.width - 0.003f, y}, now}};
      ASSERT_TRUE(scene->render(clock, ui));
    }
    const auto* held = ui::find_widget_state("cancel");
    ASSERT_TRUE(held && *held) << "inside";
    // Drops the hold from the first touch; without this the check past the edge would find
    // "cancel" still pressed.
    ui::forget_widget_states_for_tests();
    {
      ui::Ui ui = headless.make_ui();
      ui.touches = std::vector<framework::Touch>{{2, TouchPhase::Started, {left + r.width + 0.003f, y}, now}};
      ASSERT_TRUE(scene->render(clock, ui));
    }
    // A null pointer, for a widget with no state yet, counts as not held just like a stored false.
    held = ui::find_widget_state("cancel");
    EXPECT_FALSE(held && *held) << "past the edge";
    held = ui::find_widget_state("upload");
    EXPECT_FALSE(held && *held) << "in the gap";
  }
}

TEST_F(Panels, AStartedTouchOutsideTheEditScrollIsDropped) {
  register_chart("custom/k");
  auto scene = shown(std::nullopt, "custom/k");
  open_panel(*scene, scene->edit_button);
  ASSERT_TRUE(draw(*scene));  // the scroll's place is known from its last drawing
  const framework::Vec2 outside{0.99f, 0};
  ui::Ui ui = headless.make_ui();
  // Both touches are at the same point, so the phase alone decides: the Started one goes and the
  // Moved one stays, as a drag that began inside may leave the view.
  ui.touches = std::vector<framework::Touch>{{1, TouchPhase::Started, outside, now},
                                             {2, TouchPhase::Moved, outside, now}};
  tarvo::scene::keep_uncaptured_touches(ui, scene->edit_scroll);
  ASSERT_EQ(ui.touches->size(), 1u);
  EXPECT_EQ((*ui.touches)[0].id, 2u);
  EXPECT_TRUE(scene->edit_scroll.contains({0.5f, 0})) << "inside the view";
}

TEST_F(Panels, AnEditPathOutsideTheChartsFolderIsRefused) {
  auto scene = shown(std::nullopt, "../../elsewhere");
  ASSERT_TRUE(scene->edit_button.quad);
  auto opened = tap(*scene, scene->edit_button);
  EXPECT_FALSE(opened) << "the refused join is the touch's error";
  // A panel time that is not finite stands for a closed panel.
  EXPECT_FALSE(std::isfinite(scene->panel_time)) << "the panel stays closed";
  EXPECT_FALSE(scene->editing);
}

TEST_F(Panels, PlayersOpenTheirProfilesThroughTheOpenerAndOnlySoundWithout) {
  std::vector<std::int32_t> asked;
  // The routes must be in place before the scene is made, since it asks for these players by
  // itself.
  route_users({40, 41, 42, 43});
  auto scene = shown(7, std::nullopt);
  scene->info.uploader = 40;
  scene->info.intro = "@a#41 (Art) @b#42";
  scene->ldb_records.emplace();
  tarvo::client::RankedRecord ranked;
  ranked.rank = 1;
  ranked.record.player = 43;
  scene->ldb_records->push_back({ranked, {}});

  // Without an opener: nothing waits.
  open_panel(*scene, scene->info_button);
  // This checks just that the tap gave no error; the later taps also require that it was taken.
  ASSERT_TRUE(tap(*scene, scene->uploader_button));
  EXPECT_FALSE(scene->delayed_scene.scene);

  // The opener is global and holds `asked` by reference; the fixture's TearDown clears it before
  // the next test.
  tarvo::scene::set_song_scene_profile_opener(
      [&](std::int32_t user) -> support::Result<std::unique_ptr<play::scene::Scene>> {
        asked.push_back(user);
        return std::make_unique<tarvo::testing::StubScene>();
      });
  ASSERT_EQ(scene->collaborators.size(), 2u);
  // `collaborators` is looked up by user id, taken from the number after # in the intro, and not
  // by position.
  auto taken = tap(*scene, scene->collaborators.at(42).button);
  ASSERT_TRUE(taken && *taken);
  taken = tap(*scene, scene->uploader_button);
  ASSERT_TRUE(taken && *taken);
  EXPECT_EQ(asked, (std::vector<std::int32_t>{42, 40}));
  ASSERT_TRUE(scene->delayed_scene.scene);
  // The opener is called at the tap, but its scene is held back until the fade is over: nothing at
  // first, then a push once 0.36 s have passed.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock))) << "after the fade";
  now += 0.36;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(scene->next_scene(clock)));

  // The board's rows.
  ASSERT_TRUE(touch(*scene, TouchPhase::Started, {-0.9f, 0}));
  // The press far left of the open panel closes it; the slide has to run out and an update has to
  // see that before the board's button is tapped.
  now += 0.4;
  ASSERT_TRUE(scene->update(clock));
  open_panel(*scene, scene->ldb_button);
  ASSERT_EQ(scene->panel, SongPanel::Leaderboard);
  taken = tap(*scene, (*scene->ldb_records)[0].button);
  ASSERT_TRUE(taken && *taken);
  EXPECT_EQ(asked.back(), 43);
}

TEST_F(Panels, OnlyTheBoardRowsInViewAreDrawnAndTakeTaps) {
  auto scene = shown(7, std::nullopt);
  scene->ldb_records.emplace();
  for (std::int32_t player = 1; player <= 30; ++player) {
    tarvo::client::RankedRecord ranked;
    ranked.rank = static_cast<std::uint32_t>(player);
    ranked.record.player = player;
    scene->ldb_records->push_back({ranked, {}});
  }
  open_panel(*scene, scene->ldb_button);
  ASSERT_EQ(scene->panel, SongPanel::Leaderboard);
  EXPECT_TRUE((*scene->ldb_records)[0].button.quad);
  EXPECT_FALSE((*scene->ldb_records)[29].button.quad) << "far below the view";
  // Rows are 0.14 high, so this puts row 25 at the top of the view. Row 29 then starts 4 * 0.14 =
  // 0.56 below it, within the view, while row 0 is 3.5 above.
  scene->ldb_scroll.y_scroller.offset = 0.14f * 25;
  ASSERT_TRUE(draw(*scene));
  EXPECT_FALSE((*scene->ldb_records)[0].button.quad) << "scrolled out: its old place takes no tap";
  EXPECT_TRUE((*scene->ldb_records)[29].button.quad);
}

TEST_F(Panels, OpenInWebOpensTheChartPageAndReturnsTheOpenersError) {
  auto scene = shown(7, std::nullopt);
  open_panel(*scene, scene->info_button);
  ASSERT_TRUE(draw(*scene));
  auto taken = tap(*scene, scene->open_web_button.inner);
  ASSERT_TRUE(taken && *taken);
  EXPECT_EQ(opener.opened, std::vector<std::string>{api.origin() + "/web/chart/7"});
  // From here the recording opener fails, and the tap must hand that error back as its own result,
  // not answer false as an untaken touch would.
  opener.failure = "no browser";
  now += 0.3;
  taken = tap(*scene, scene->open_web_button.inner);
  EXPECT_FALSE(taken);
}

}  // namespace

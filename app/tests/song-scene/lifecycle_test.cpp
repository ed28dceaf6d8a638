// The scene's record and lifecycle: what construction takes from the entry and the data
// record, what returns from a play do, how a vanished local copy turns the scene into the
// online view, where an offset is kept, and when scene changes are handed out.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include "service/client/cache.h"
#include "app/deeplink.h"
#include "app/kit/illustration.h"
#include "app/scene/main.h"
#include "app/charts/import.h"
#include "chart/info.h"
#include "fixture.h"
#include "ui/testing/ui_audio.h"

namespace {

// Initialising this constant makes the registration happen before main starts the tests; the value
// itself is not read here.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace songscene;
using tarvo::data::SimpleRecord;

class Lifecycle : public SceneTest {};

TEST_F(Lifecycle, TheIdComesFromADownloadPathOnly) {
  // Offline, construction starts no chart, best or rating fetch, so the rows depend only on the
  // path and the entry's id.
  tarvo::data::get_data_mut()->config.offline_mode = true;
  struct Row {
    std::optional<std::string> path;
    std::optional<std::int32_t> entry_id;
    std::optional<std::int32_t> want;
  };
  const std::vector<Row> rows{
      {"download/123", std::nullopt, 123},
      {"download/123", 9, 123},  // the path's number replaces the entry's
      {"downloadX123", std::nullopt, std::nullopt},
      {"download", std::nullopt, std::nullopt},
      {"download/", 9, 9},  // no number: the id stays as it was
      {"custom/55", 9, 9},
      {std::nullopt, 9, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path.value_or("(none)"));
    // The entry is built without a path, so the number can come only from the path given to the
    // scene.
    auto scene = open(entry(r.entry_id), r.path);
    EXPECT_EQ(scene->info.id, r.want);
  }
}

TEST_F(Lifecycle, OfflineAndLoggedOutOnlyThePreviewAndThePictureLoad) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto scene = open(entry(7), std::nullopt);
  EXPECT_TRUE(scene->preview_task);
  EXPECT_TRUE(scene->illustration.task) << "the online picture is asked for";
  EXPECT_FALSE(scene->chart_task);
  EXPECT_FALSE(scene->best_task);
  EXPECT_FALSE(scene->rating_task) << "no rating fetch offline";
  // Entering is a separate step from construction, so the leaderboard is checked only after it.
  ASSERT_TRUE(enter(*scene));
  EXPECT_FALSE(scene->ldb_task) << "the board is never asked for offline";

  tarvo::data::get_data_mut()->config.offline_mode = false;
  tarvo::data::get_data_mut()->me = user(3);
  // A new scene is opened because these tasks are checked straight after construction. Going
  // online and logging in change together, so the checks do not tell which of the two a task
  // depends on.
  auto online = open(entry(7), std::nullopt);
  EXPECT_TRUE(online->chart_task);
  EXPECT_TRUE(online->best_task);
  EXPECT_TRUE(online->rating_task);
}

TEST_F(Lifecycle, TheRecordComesFromTheChartElseFromTheLocalRecords) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/a");
  register_chart("custom/b");
  {
    auto data = tarvo::data::get_data_mut();
    // charts[0] is "custom/a", registered first. It has a record in both places, so getting 900000
    // and not 1 shows that the chart's own record wins; "custom/b" has only the fallback.
    data->charts[0].record = SimpleRecord{900000, 0.9f, false};
    data->local_records["custom/a"] = SimpleRecord{1, 0.1f, false};
    data->local_records["custom/b"] = SimpleRecord{800000, 0.8f, true};
  }
  EXPECT_EQ(open(entry(std::nullopt), "custom/a")->record, (SimpleRecord{900000, 0.9f, false}));
  EXPECT_EQ(open(entry(std::nullopt), "custom/b")->record, (SimpleRecord{800000, 0.8f, true}));
  // A path found in neither place gives no record, rather than a zero score.
  EXPECT_EQ(open(entry(std::nullopt), "custom/none")->record, std::nullopt);
}

TEST_F(Lifecycle, APlayResultMergesAndMayAskForARating) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto scene = open(entry(7), std::nullopt);
  ASSERT_TRUE(enter(*scene));
  scene->record = SimpleRecord{950000, 0.95f, false};
  // Each field is merged by itself: 950000 beats 900000, 0.97 beats 0.95, and the new full combo
  // is taken although its score is lower.
  ASSERT_TRUE(scene->on_result(clock, play::scene::PlayRecord{900000, 0.97f, true}));
  EXPECT_EQ(scene->record, (SimpleRecord{950000, 0.97f, true})) << "the old score, the better accuracy";
  // No frame has run since the result, so the clock still reads the time the scene used.
  EXPECT_FLOAT_EQ(scene->fade_in_end, static_cast<float>(clock.now()) + 0.3f);

  // Absent or a non-zero rating never asks; a rating of 0 asks about four times in ten.
  for (std::optional<std::int16_t> rating : {std::optional<std::int16_t>{}, std::optional<std::int16_t>{6}}) {
    scene->my_rating = rating;
    // Cleared for each rating, so the count covers only the 200 results that follow.
    tools->rate->opened = 0;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(scene->on_result(clock, play::scene::PlayRecord{1, 0, false}));
    EXPECT_EQ(tools->rate->opened, 0);
  }
  scene->my_rating = 0;
  // About 400 of the 1000 results should ask. One standard deviation is roughly 15.5, so the
  // limits of 340 and 460 lie nearly four away from the mean, and the seed set by open keeps the
  // count the same in each run.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(scene->on_result(clock, play::scene::PlayRecord{1, 0, false}));
  EXPECT_GT(tools->rate->opened, 340);
  EXPECT_LT(tools->rate->opened, 460);

  // A loading error is shown; anything else is dropped.
  ASSERT_TRUE(scene->on_result(clock, support::Error("no chart file")));
  // Starts false, so the check also fails if no dialog is open and the callback does not run.
  bool shown = false;
  ui::with_shown_dialog([&](ui::Dialog& d) { shown = d.message.find("no chart file") != std::string::npos; });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(scene->on_result(clock, std::string("stray")));
}

TEST_F(Lifecycle, AVanishedLocalCopyTurnsTheSceneIntoTheOnlineView) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("download/7", 7);
  tarvo::data::get_data_mut()->charts[0].record = SimpleRecord{900000, 0.9f, false};
  auto scene = open(entry(7, "download/7"), "download/7");
  // From here to the stored confirmation, the state tied to the local copy is set to something
  // other than its default, so that each check after the second enter proves a reset.
  scene->mods = engine::config::Mods{engine::config::Mods::FADE_IN};
  ASSERT_TRUE(enter(*scene));
  scene->editing.emplace(chart::ChartInfo{});
  scene->panel = tarvo::scene::SongPanel::Mods;
  scene->panel_time = 1;
  scene->update_confirmed->store(true);
  // Makes sure a record was there to lose; without it the later check for an empty record could
  // pass for nothing.
  ASSERT_TRUE(scene->record);

  // Only the entry goes; the folder written by register_chart is still on disk. Whether the local
  // copy exists is therefore decided by the data record.
  tarvo::data::get_data_mut()->charts.clear();  // deleted from another page
  ASSERT_TRUE(scene->enter(clock, std::nullopt));
  EXPECT_EQ(scene->local_path, std::nullopt);
  EXPECT_EQ(scene->record, std::nullopt);
  EXPECT_EQ(scene->mods.bits, 0);
  EXPECT_FALSE(scene->editing);
  EXPECT_TRUE(std::isinf(scene->panel_time));
  EXPECT_FALSE(scene->update_confirmed->load());
  EXPECT_TRUE(scene->preview_task) << "the service's preview is asked for";
  EXPECT_EQ(std::ranges::count(scene->menu_options, "delete"), 0);
}

TEST_F(Lifecycle, AnOffsetOfAChapterChartIsFourBigEndianBytes) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto e = entry(std::nullopt, ":welcome:hd");
  // entry marks anything with a path as Local, so the source is changed before the scene is built.
  e.source = tarvo::charts_view::ChartSource::Chapter;
  auto scene = open(std::move(e), ":welcome:hd");
  chart::ChartInfo before;
  // The built-in info is reached through a global accessor, so a known 0 is set first; the 0.25
  // read later must then come from this result.
  before.offset = 0;
  tarvo::scene::builtin_chart_info().set(before);
  ASSERT_TRUE(scene->on_result(clock, std::optional<float>(0.25f)));
  // Colons in the path become underscores in the folder name: ":welcome:hd" is kept under
  // "_welcome_hd".
  const auto file = std::filesystem::path(*tarvo::charts_dir()) / "_welcome_hd" / "offset";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // 0.25 is 2 to the power -2, so the stored exponent is 127 - 2 = 125 and the bits are
  // 0x3E800000. The length is given because the zero bytes would otherwise cut the string short.
  EXPECT_EQ(bytes, std::string("\x3e\x80\x00\x00", 4));  // 0.25f, most significant byte first
  EXPECT_FLOAT_EQ(tarvo::scene::builtin_chart_info().get().offset, 0.25f);
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Saved."});

  // Absent leaves everything as it was.
  ASSERT_TRUE(scene->on_result(clock, std::optional<float>()));
  // The single toast is the one from the earlier save; an empty offset adds none.
  EXPECT_EQ(toast_texts().size(), 1u);
}

TEST_F(Lifecycle, AnOffsetOfALocalChartChangesOnlyItsOffsetKey) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  register_chart("custom/o", std::nullopt, "name: Kept\nlevel: IN Lv.3\noffset: 0.1\ntags: [a, b]\n");
  auto scene = open(entry(std::nullopt, "custom/o"), "custom/o");
  const auto folder = std::filesystem::path(*tarvo::charts_dir()) / "custom/o";
  // Parses the file on disk at each call, so the later comparison sees what was written and not
  // what the scene holds in memory.
  const auto read = [&] {
    std::ifstream in(folder / "info.yml");
    return support::must(chart::read_chart_info(std::string((std::istreambuf_iterator<char>(in)), {})),
                         "info");
  };
  chart::ChartInfo want = read();
  ASSERT_TRUE(scene->on_result(clock, std::optional<float>(-0.5f)));
  // Only the offset is changed in the expected info. Comparing the whole struct then catches any
  // other parsed field, such as the level or the tags, that the save altered.
  want.offset = -0.5f;
  EXPECT_EQ(read(), want);

  // A file where the folder should be is refused.
  std::filesystem::remove_all(folder);
  support::testing::write_file(folder, "not a folder");
  // The refusal comes back as the result's error, so the caller can tell that the offset was not
  // stored.
  auto refused = scene->on_result(clock, std::optional<float>(1.0f));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "not dir");
}

TEST_F(Lifecycle, AnOffsetFolderStaysInsideTheChartsFolder) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto e = entry(std::nullopt, ":../../../x");
  e.source = tarvo::charts_view::ChartSource::Chapter;
  auto scene = open(std::move(e), ":../../../x");
  EXPECT_FALSE(scene->on_result(clock, std::optional<float>(0.5f)));
  // With the colon replaced, the name would be "_../../../x". "_.." is an ordinary folder name,
  // the first ".." cancels it and the second leaves the charts folder, so x would land beside that
  // folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(*tarvo::charts_dir()).parent_path() / "x"));
}

TEST_F(Lifecycle, NoSceneLeavesWhileTheIllustrationSlides) {
  tarvo::data::get_data_mut()->config.offline_mode = true;
  auto scene = open(entry(std::nullopt), std::nullopt);
  ASSERT_TRUE(enter(*scene));
  {
    // The lock is limited to this block so that it is not held while frame works with the same
    // image.
    std::lock_guard lock(scene->transit_image->mutex);
    scene->transit_image->texture = solid(1, 1, 1);
  }
  scene->next.emplace(play::scene::next::PopWithResult{false});
  ASSERT_TRUE(frame(*scene));
  ASSERT_FALSE(std::isnan(scene->transit_start)) << "the slide started";
  // The change is held back, not dropped: next_scene answers None while the slide runs, and the
  // same pop comes out later.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  // The slide ends 0.6 s after it began; the change goes on the first ask after that.
  for (int i = 0; i < 60 && !std::isnan(scene->transit_start); ++i) {
    // At 1/60 s a frame, 0.6 s takes about 36 frames. The limit of 60 only keeps a slide that
    // never ends from hanging the test.
    EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
    ASSERT_TRUE(frame(*scene));
  }
  ASSERT_TRUE(std::isnan(scene->transit_start));
  EXPECT_GE(now - 100.0, 0.6);
  auto change = scene->next_scene(clock);
  ASSERT_TRUE(std::holds_alternative<play::scene::next::PopWithResult>(change));
  EXPECT_FALSE(std::any_cast<bool>(std::get<play::scene::next::PopWithResult>(change).value));
  std::lock_guard lock(scene->transit_image->mutex);
  EXPECT_FALSE(scene->transit_image->texture) << "the picture is given up with the change";
}

TEST_F(Lifecycle, AChartLinkOpensThisSceneThroughTheOpener) {
  api.route("GET", "/tarvo-api/chart/71", {200, tarvo::testing::chart_record_json(71, "Linked")});
  // A cached chart 71 could answer in place of the route set above, so it is dropped first.
  tarvo::client::clear_cache<tarvo::client::Chart>(71);
  tarvo::scene::MainScene main(tarvo::page::SharedState{}, engine::SharedTexture(), engine::SharedTexture(),
                               icons_set, engine::SharedTexture(), std::array<float, 2>{0.5f, 0.25f});
  main.set_song_scene_opener(tarvo::scene::make_song_scene_opener(icons_set, ranks));
  ASSERT_TRUE(main.enter(clock, std::nullopt));
  // Links left pending by earlier code are drained, so the one set below is the only one waiting.
  while (tarvo::deeplink::take_pending_deeplink()) {
  }
  tarvo::deeplink::set_pending_deeplink("tarvo://chart?id=71");
  std::unique_ptr<play::scene::Scene> pushed;
  // The fetch finishes in real time, so each pass sleeps as well as moving the clock. 20000 passes
  // of at least 200 microseconds allow 4 seconds or more before giving up.
  for (int i = 0; i < 20000 && !pushed; ++i) {
    now += 1.0 / 60.0;
    ASSERT_TRUE(main.update(clock));
    auto change = main.next_scene(clock);
    if (auto* push = std::get_if<play::scene::next::Push>(&change)) pushed = std::move(push->scene);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The cast gives null both when nothing was pushed and when another kind of scene was, so one
  // check covers both.
  auto* song = dynamic_cast<SongScene*>(pushed.get());
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->info.name, "Linked");
  EXPECT_EQ(song->info.id, 71);
  EXPECT_EQ(song->local_path, std::nullopt);
}

}  // namespace

// The road of a play, end to end and headless: from a stand-in song scene through the
// loading scene, the game scene and the results scene and back, on the recording GL table
// and the fake window, with the frames run by the window's event handler.

#include <gtest/gtest.h>

#include "ui/testing/ui_audio.h"
#include "play/testing/road.h"

namespace {

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using play::scene::EndingScene;
using play::scene::GameScene;
using play::scene::GameState;
using play::scene::LoadingScene;
using play::scene::PlayRecord;
using roadtest::Road;

class RoadTest : public uitest::UiTest {
 protected:
  RoadTest() : UiTest(1280, 720) {}
  void TearDown() override {
    road.reset();
    UiTest::TearDown();
  }
  Road& start(Road::Options options) {
    road.emplace(ctx.get(), stage.get(), *painter, std::move(options));
    road->after_frame = [this] { gl.clear(); };
    return *road;
  }

  // Frames until the game scene is on top and has entered its intro.
  GameScene* until_playing(Road& r) {
    EXPECT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; }))
        << "the loading scene never handed over";
    return r.top_as<GameScene>();
  }
  // Taps the results scene's proceed or retry button once it can be touched.
  void press_on_results(Road& r, bool proceed) {
    ASSERT_TRUE(r.frames_until([&] { return r.top_as<EndingScene>() != nullptr; })) << "no results scene";
    auto* ending = r.top_as<EndingScene>();
    // The buttons take touches once the info block has been drawn, about 1.1 s after the
    // scene came up (its clock starts at -0.4 s).
    for (int i = 0; i < 90; ++i) r.frame();
    const auto& button = proceed ? ending->proceed_button() : ending->retry_button();
    ASSERT_TRUE(r.tap_button(button.inner)) << "the button was never drawn";
  }

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  std::optional<Road> road;
};

TEST_F(RoadTest, AutoplayRunsToTheResultsAndRetries) {
  engine::config::Config config;
  config.mods.insert(engine::config::Mods::AUTOPLAY);
  config.adjust_time_new = false;
  Road& r = start({.config = config});
  EXPECT_EQ(r.stack->size(), 1u);
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<LoadingScene>() != nullptr; }));
  GameScene* game = until_playing(r);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(r.stack->size(), 2u) << "the loading scene replaced itself";
  EXPECT_EQ(game->res.info.tip, "Tip：road");
  EXPECT_EQ(game->format, chart::ChartFormat::Pec);

  press_on_results(r, false);  // retry
  EXPECT_EQ(r.log, Road::recording("road_judge_log.txt"));
  // Awake from the lead-in to the end of the track; presence from the music's start, with
  // its start time, until the scene is left for the results.
  const std::vector<std::string> desk{"released -", "awake Road / Playing \u00b7 IN Lv.3 +",
                                      "awake Road / Finished \u00b7 IN Lv.3",
                                      "released Road / Finished \u00b7 IN Lv.3"};
  EXPECT_EQ(r.desk, desk);
  EXPECT_EQ(Road::outside(), "released -") << "the hand-over leaves the desktop alone";
  r.desk.clear();
  EXPECT_TRUE(r.records.empty()) << "an autoplay play is not recorded";
  ASSERT_TRUE(r.frames_until([&] { return r.top_as<GameScene>() != nullptr; }));
  EXPECT_EQ(r.top_as<GameScene>(), game) << "retry pops back to the same game scene";
  EXPECT_EQ(game->state, GameState::Starting);
  EXPECT_EQ(game->judge.counts, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));

  // The chart plays again from its start, judged as the first time.
  r.log.clear();
  press_on_results(r, true);
  EXPECT_EQ(r.log, Road::recording("road_judge_log.txt"));
  EXPECT_EQ(r.desk, desk);
  ASSERT_TRUE(r.frames_until([&] { return r.stack->size() == 1; }));
  EXPECT_TRUE(r.song->results.empty()) << "proceed without a counted play hands nothing down";
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

TEST_F(RoadTest, ATappedPlayReachesTheRecordAndTheSongScene) {
  engine::config::Config config;
  config.adjust_time_new = false;
  Road& r = start({.config = config});
  GameScene* game = until_playing(r);
  ASSERT_NE(game, nullptr);
  // A tap in the middle of the window in the first frame at or after each note.
  for (double t : roadtest::kNoteTimes) {
    ASSERT_TRUE(
        r.frames_until([&] { return game->state == GameState::Playing && r.chart_time + 1.0 / 60 >= t; }));
    r.tap_ui(0, 0);
  }
  press_on_results(r, true);
  ASSERT_TRUE(r.frames_until([&] { return r.stack->size() == 1; }));
  const PlayRecord best{1000000, 1.0f, true};
  EXPECT_EQ(r.records, std::vector<PlayRecord>{best});
  ASSERT_EQ(r.song->results.size(), 1u);
  const auto* handed = std::any_cast<PlayRecord>(&r.song->results[0]);
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(*handed, best);
  EXPECT_EQ(r.song->enters, 2) << "entered again when both scenes popped";
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

}  // namespace

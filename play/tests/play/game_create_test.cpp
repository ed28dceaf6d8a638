// GameScene::create as a whole, over a chart folder in memory, a small asset folder, the
// recording GL table and a fake audio output: the autoplay override by mode, the record it
// assembles, the context of a failure to load the resources, and that each file is read once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "chart/testing/resource.h"
#include "play/testing/road.h"

namespace {

using engine::config::Mods;
using play::scene::GameMode;
using play::scene::GameScene;

// Each test edits `info` and `files` after SetUp and then calls `create`, so the defaults written
// here are only a starting point.
class GameCreate : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The assets must be on disk before either folder setting is used. The framework and the
    // engine each keep a setting of their own, so both are pointed at the same place.
    roadtest::write_play_assets(assets.path() / "assets");
    framework::set_assets_folder((assets.path() / "assets").string());
    engine::fs::set_assets_folder(assets.path() / "assets");
    files = roadtest::chart_folder(info);
  }

  // Builds one scene and runs its task to the end before returning. `info` is copied at the call,
  // so a test must change it first. The file system is a new object each time but works over the
  // shared `files`, so the log of reads grows from one call to the next until a test clears it.
  support::Result<std::unique_ptr<GameScene>> create(GameMode mode, engine::config::Config config,
                                                     std::optional<play::scene::PlayerInfo> player = {}) {
    play::scene::GameEnv env;
    env.audio_host = host;
    env.judge_poller = false;
    return engine::testing::run_frames(
        GameScene::create({.player = std::move(player),
                           .info = info,
                           .config = std::move(config),
                           .fs = std::make_unique<engine::testing::MemoryFs>(files),
                           .mode = mode,
                           .env = std::move(env)},
                          chart::testing::fake_texture(0, 1, 1), chart::testing::fake_texture(0, 1, 1)));
  }

  support::Runtime runtime;
  // Declared after `runtime` because it is made from it, and so destroyed before it. Reversing the
  // two members would enter a runtime that does not exist yet.
  support::Runtime::EnterGuard guard = runtime.enter();
  support::testing::TempDir assets;
  chart::ChartInfo info;
  // Holds both the contents, by name, and the log of reads. The fixture keeps a reference, so a
  // test can inspect the reads after the scene has taken its own file system.
  std::shared_ptr<engine::testing::MemoryFs::Shared> files;
  std::shared_ptr<audio::testing::FakeHost> host =
      std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
          std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
};

// TweakOffset turns autoplay on even when it was not asked for, Exercise turns it off even when it
// was, and the other modes listed keep the setting as given.
TEST_F(GameCreate, TheModeDecidesAutoplay) {
  struct Case {
    GameMode mode;
    bool asked;
    bool autoplay;
  };
  const Case cases[] = {
      {GameMode::Normal, false, false},      {GameMode::Normal, true, true},
      {GameMode::TweakOffset, false, true},  {GameMode::Exercise, true, false},
      {GameMode::SingleAttempt, true, true}, {GameMode::Watch, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    engine::config::Config config;
    if (c.asked) config.mods.insert(Mods::AUTOPLAY);
    // The settings go in by value, so the override can only be seen in the scene's own copy,
    // `res.config`, which is what is checked below.
    auto scene = create(c.mode, config);
    ASSERT_TRUE(scene) << scene.error().display();
    EXPECT_EQ((*scene)->res.config.mods.contains(Mods::AUTOPLAY), c.autoplay);
    EXPECT_EQ((*scene)->mode, c.mode);
  }
}

TEST_F(GameCreate, AssemblesTheRecord) {
  // 0.25 and -0.125 are exact in binary, so their sum is exactly 0.125 and the check of the
  // exercise start has no rounding to allow for.
  info.offset = 0.25f;
  engine::config::Config config;
  config.offset = -0.125f;
  config.mods.insert(Mods::NIGHTCORE);
  play::scene::PlayerInfo player;
  player.rks = 12.5f;
  player.best_score = 900000;
  auto made = create(GameMode::Normal, config, player);
  ASSERT_TRUE(made) << made.error().display();
  // The first star opens the result and the second the pointer it holds. The reference is valid
  // only as long as `made`.
  GameScene& s = **made;
  EXPECT_EQ(s.state, play::scene::GameState::Starting);
  EXPECT_EQ(s.format, chart::ChartFormat::Pec);
  EXPECT_EQ(s.chart_bytes, files->files["chart.pec"]) << "the chart file exactly as read";
  EXPECT_FLOAT_EQ(s.info_offset, 0.25f);
  EXPECT_DOUBLE_EQ(s.exercise_start, 0.125);  // the chart's 0, the chart's 0.25, the setting's -0.125
  EXPECT_NEAR(s.exercise_end, 3.0, 1e-3) << "the track's length";
  EXPECT_FLOAT_EQ(s.res.config.speed, 1.5f) << "the speed-up is in the settings copy";
  ASSERT_TRUE(s.player);
  EXPECT_EQ(s.player->best_score, 900000u);
  EXPECT_EQ(s.judge.num_of_notes, 3u);
  EXPECT_TRUE(s.res.no_effect);
  EXPECT_FALSE(s.best_result);
  EXPECT_EQ(files->reads.front(), "extra.json");
}

// The exercise range starts where the notes do: with offsets whose f32 sum depends on its
// order, the start is the play's offset to the bit.
TEST_F(GameCreate, TheExerciseStartIsThePlaysOffsetToTheBit) {
  // The first line gives the chart an offset of its own that is not zero, unlike the default
  // chart, so three terms take part in the sum.
  files->files["chart.pec"] = drawtest::bytes_of("250\nbp 0 60\ncp 0 0 1024 700\nca 0 0 255\nn1 0 1 0 1 0\n");
  info.offset = 0.3f;
  engine::config::Config config;
  config.offset = -0.7f;
  auto made = create(GameMode::Exercise, config);
  ASSERT_TRUE(made) << made.error().display();
  const GameScene& s = **made;
  // These two assertions test the inputs, not the scene. With a chart offset of zero both
  // groupings of the sum would be equal, and the final check would pass whatever order the scene
  // used.
  ASSERT_NE(s.chart.offset, 0.0f);
  ASSERT_NE((s.chart.offset + s.info_offset) + s.res.config.offset, s.offset())
      << "offsets whose sum depends on its order";
  // Compared with plain equality because a tolerant comparison would hide a difference in the last
  // bit. Widening the f32 to a double changes nothing in its value.
  EXPECT_EQ(s.exercise_start, static_cast<double>(s.offset()));
}

// `done` tells a construction that failed from one that never ended; `error` stays empty on
// success.
struct Outcome {
  bool done = false;
  std::string error;
};

// The play scene's construction, noting its end.
play::scene::PlaySceneTask noting_outcome(play::scene::PlaySceneTask build, Outcome* out) {
  auto built = co_await std::move(build);
  // There is no suspension between setting `done` and filling in `error`, so a caller that sees
  // the task finished also sees its error. The result is then passed on unchanged.
  out->done = true;
  if (!built) out->error = built.error().display();
  co_return built;
}

// The game scene's decodes are started once, by the loading scene while it reads the
// illustration or by the game scene after the chart: each file of the chart folder is read
// once, the music among them.
TEST_F(GameCreate, EachFileIsReadOnceWhicheverSceneStartsTheDecodes) {
  using play::scene::LoadingScene;
  using play::scene::PlayRequest;
  for (const bool through_loading : {false, true}) {
    SCOPED_TRACE(through_loading ? "through the loading scene" : "the game scene alone");
    files->reads.clear();
    if (!through_loading) {
      auto made = create(GameMode::Normal, {});
      ASSERT_TRUE(made) << made.error().display();
    } else {
      play::scene::GameEnv env;
      env.audio_host = host;
      env.judge_poller = false;
      // Declared before `loading`, and so destroyed after it, because the scene's factory and the
      // wrapped task hold its address.
      Outcome outcome;
      auto loading = engine::testing::run_frames(LoadingScene::create(
          {.info = info, .fs = std::make_unique<engine::testing::MemoryFs>(files), .env = std::move(env)},
          [&outcome](PlayRequest r, engine::SharedTexture bg, engine::SharedTexture ill) {
            return noting_outcome(
                play::scene::game_scene_factory()(std::move(r), std::move(bg), std::move(ill)), &outcome);
          }));
      // This clock never moves, so the loading scene has to hand over on finished work alone, not
      // on elapsed time.
      double now = 0;
      auto clock = engine::TimeManager::manual([&now] { return now; });
      ASSERT_TRUE(loading->enter(clock, std::nullopt));
      // The file reads and decodes run outside this loop, so each round sleeps a millisecond to
      // give them time. The limit of 5000 rounds turns a hang into a failure after some seconds.
      for (int i = 0; i < 5000 && !outcome.done; ++i) {
        ASSERT_TRUE(loading->update(clock));
        if (!outcome.done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(outcome.done) << "the game scene was never built";
      EXPECT_EQ(outcome.error, "");
    }
    std::vector<std::string> reads = files->reads;
    // Sorting removes the order of the reads from the comparison but keeps duplicates: a second
    // read of song.wav would leave four names against three and fail.
    std::sort(reads.begin(), reads.end());
    std::vector<std::string> expected{"chart.pec", "extra.json", "song.wav"};
    // Only the loading scene needs the illustration. Its name sorts before "chart.pec", so
    // inserting it at the front keeps the expected list sorted.
    if (through_loading) expected.insert(expected.begin(), "bg.png");
    EXPECT_EQ(reads, expected);
  }
}

// The added context becomes the outermost message, while the kind of the underlying failure must
// still come through it.
TEST_F(GameCreate, AMissingSongFailsTheResources) {
  files->files.erase("song.wav");
  auto made = create(GameMode::Normal, {});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "Failed to load resources");
  EXPECT_EQ(made.error().kind(), support::ErrorKind::NotFound);
}

}  // namespace

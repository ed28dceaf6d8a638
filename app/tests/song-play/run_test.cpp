// A headless play from a stand-in song scene: load_game_future opens a chart folder below
// the charts folder, the loading scene and the game run on the road harness, taps on the
// notes reach the results, the best is saved and the counted play is uploaded.

#include <gtest/gtest.h>

#include "app/testing/base64.h"

#include <filesystem>
#include <string>

#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/play.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "fixture.h"
#include "stand_in.h"
#include "app/scene/unlock.h"
#include "play/testing/road.h"
#include "support/sha256.h"
#include "support/testing/temp_dir.h"
#include "ui/testing/ui_audio.h"

namespace {

// A static initialiser does the registration, so it is done before the first test runs.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace tarvo;
using play::scene::EndingScene;
using play::scene::GameScene;
using play::scene::GameState;
using roadtest::Road;
using State = scene::PlayOutcomeSlot::State;

using tarvo::testing::unbase64;

// The tests drive real scenes frame by frame on a harness, with a fake service behind them. The
// member order matters: scope_ is built from api's configuration, so api must stand before it, and
// the runtime is entered before either exists.
class PlayRun : public uitest::UiTest {
 protected:
  PlayRun() : UiTest(1280, 720), scope_(api.service_config()) {}
  void SetUp() override {
    UiTest::SetUp();
    auto data = data::get_data_mut();
    data->charts.clear();
    data->local_records.clear();
    data->respack_id = 0;
    data->me.reset();
  }
  // The road was built on the context, stage and painter of the base fixture, so it has to go
  // before the base takes those down.
  void TearDown() override {
    road.reset();
    UiTest::TearDown();
  }

  // The bytes are kept because the upload test compares the chart's hash with the one in the
  // payload.
  void write_chart(const std::string& local_path, int id) {
    chart_bytes = songtest::write_road_chart(local_path, id);
  }

  // Writes the chart, sets the data, then opens the road. The mods go to load_game_future and not
  // into the config, and outcome is new for each run so that it starts at None.
  Road& start(std::uint32_t mods, int id = 55, bool unlock = false) {
    const std::string path = "download/" + std::to_string(id);
    write_chart(path, id);
    engine::config::Config config;
    config.adjust_time_new = false;
    data::get_data_mut()->config = config;
    outcome = std::make_shared<scene::PlayOutcomeSlot>();
    Road::Options options;
    options.config = config;
    // path and the numbers are captured by value, as the road may call this after start()'s locals
    // are gone.
    options.root = [this, mods, id, path, unlock]() -> std::unique_ptr<play::scene::Scene> {
      play::scene::GameEnv env;
      env.audio_host = road_host;
      env.judge_poller = false;
      auto future = scene::load_game_future(id, path, mods, scene::PlayMode::Normal, nullptr, nullptr,
                                            std::nullopt, unlock, outcome, std::move(env));
      // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to return
      // a scene.
      EXPECT_TRUE(future) << future.error().one_line();
      return std::make_unique<songtest::PlayStandIn>(std::move(*future));
    };
    // emplace() destroys a road from an earlier start() first, so the returned reference is valid
    // only until the next start or TearDown.
    road.emplace(ctx.get(), stage.get(), *painter, std::move(options));
    road->after_frame = [this] { gl.clear(); };
    return *road;
  }

  void proceed_on_results(Road& r) {
    ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<EndingScene>() != nullptr; })) << "no results";
    // The pointer is owned by the road's scene stack and is good only while the results scene
    // stays there.
    auto* ending = r.top_as<EndingScene>();
    for (int i = 0; i < 90; ++i) r.frame();
    // A tap while the record uploads on a worker only says it is still uploading.
    ASSERT_TRUE(r.frames_while_waiting([&] { return !ending->uploading(); })) << "the upload never ended";
    const auto& button = ending->proceed_button();
    ASSERT_TRUE(r.tap_button(button.inner));
  }

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope_;
  std::shared_ptr<audio::testing::FakeHost> road_host =
      std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
          std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  std::optional<Road> road;
  std::shared_ptr<scene::PlayOutcomeSlot> outcome;
  std::string chart_bytes;
};

// Follows one play to the end: a tap for each note, the upload started by the results scene, the
// saved best, then the body of the request.
TEST_F(PlayRun, ATappedPlayIsSavedAndUploaded) {
  // Holds the server's answer back, so that Pending is still there when the results have appeared.
  auto gate = std::make_shared<tarvo::testing::Gate>();
  api.route("POST", "/tarvo-api/play/upload", [gate](const tarvo::testing::RecordedRequest&) {
    gate->hold();
    return tarvo::testing::FakeAnswer{200,
                                      R"({"id":321,"expDelta":1,"newBest":true,"improvement":5,"newRks":3})"};
  });
  Road& r = start(0);
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; })) << "no game scene";
  GameScene* game = r.top_as<GameScene>();
  EXPECT_EQ(outcome->get().state, State::None) << "nothing is uploaded during the play";
  for (double t : roadtest::kNoteTimes) {
    ASSERT_TRUE(
        r.frames_until([&] { return game->state == GameState::Playing && game->res.time + 1.0 / 60 >= t; }));
    // The loop has just stopped within a frame of the note: for a note at 1.0 the condition holds
    // from about 0.983 on, so the tap falls next to the note. Playing is required too, so the tap
    // isn't spent before the play has begun.
    r.tap_ui(0, 0);
  }
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<EndingScene>() != nullptr; }));
  EXPECT_EQ(outcome->get().state, State::Pending) << "the results scene started the upload";
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  gate->release();
  // The slot is filled in by the upload's task, so frames keep running until it shows.
  ASSERT_TRUE(r.frames_while_waiting([&] { return outcome->get().state == State::Uploaded; }));
  EXPECT_EQ(outcome->get().record_id, 321);

  const auto best = data::get_data()->local_records.at("download/55");
  // Three perfect hits out of three give the full score, an accuracy of 1 and a full combo. The
  // payload below has to tell the same story with counts of [3,0,0,0].
  EXPECT_EQ(best, (data::SimpleRecord{1000000, 1.0f, true}));
  EXPECT_NE(
      support::testing::read_file(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json")
          .find(R"("score":1000000)"),
      std::string::npos);

  const auto sent = api.requests_to("/tarvo-api/play/upload");
  ASSERT_EQ(sent.size(), 1u);
  // The token's value is the text from behind this key up to the next quote. It is base64, which
  // has no quotes, so the first quote ends it.
  const std::string token_key = R"("token":")";
  const auto at = sent[0].body.find(token_key);
  ASSERT_NE(at, std::string::npos) << sent[0].body;
  const auto from = at + token_key.size();
  const std::string payload = unbase64(sent[0].body.substr(from, sent[0].body.find('"', from) - from));
  // rfind() with position 0 tries only the start of the text, so this checks a prefix, and with it
  // the order of the fields.
  EXPECT_EQ(payload.rfind(R"({"score":1000000,"accuracy":1.0,"fullCombo":true,"counts":[3,0,0,0],)", 0), 0u)
      << payload;
  // Ties the record to the very chart that was played: the hash is taken over the bytes written to
  // the folder.
  EXPECT_NE(payload.find("\"chartSha256\":\"" + support::sha256_hex(chart_bytes) + "\""), std::string::npos)
      << payload;
  EXPECT_EQ(sent[0].body.rfind(R"({"chart":55,)", 0), 0u);
  proceed_on_results(r);
  // gtest evaluates the message only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

TEST_F(PlayRun, AnAutoplayRunIsNeitherSavedNorUploaded) {
  // A poor record on purpose: a run that plays itself would beat it, so any save would change it.
  const data::SimpleRecord before{500000, 0.5f, false};
  data::get_data_mut()->local_records["download/55"] = before;
  Road& r = start(engine::config::Mods::AUTOPLAY);
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<EndingScene>() != nullptr; }));
  // Gives an upload or a save that starts late a second of frames to show itself before the checks
  // for nothing.
  for (int i = 0; i < 60; ++i) r.frame();
  EXPECT_EQ(data::get_data()->local_records.at("download/55"), before) << "the record gate never called back";
  EXPECT_TRUE(api.requests_to("/tarvo-api/play/upload").empty());
  EXPECT_EQ(outcome->get().state, State::None);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

// The chart is marked as played before the video starts, not after it, so a play that is left
// midway doesn't show it again.
TEST_F(PlayRun, AFirstPlayOfAChartWithAnUnlockVideoShowsItFirst) {
  data::LocalChart chart;
  chart.local_path = "download/56";
  chart.info.has_unlock = true;
  data::get_data_mut()->charts = {chart};
  // Makes sure that the data really calls for the video, as start() is handed the flag directly
  // and would show it either way.
  ASSERT_TRUE(scene::play_unlock_flag(scene::PlayMode::Normal, false, "download/56"));
  // Written before start(), which puts the chart in the same folder and has to leave this file in
  // place. The content is the mkv test clip under the name of the unlock video.
  support::testing::write_file(std::filesystem::path(*charts_dir()) / "download/56/unlock.mp4",
                               support::testing::read_file(std::string(TARVO_TEST_DATA) + "/unlock.mkv"));
  Road& r = start(0, 56, true);
  const auto data_file = std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json";
  using S = scene::UnlockScene::State;
  // Holds one entry per change of state, not one per frame. It is filled from the wait's
  // condition, so a state that came and went between two checks would be missing.
  std::vector<S> states;
  bool saved_before_playing = false;
  ASSERT_TRUE(r.frames_while_waiting([&] {
    if (auto* unlock = r.top_as<scene::UnlockScene>()) {
      if (states.empty() || states.back() != unlock->state()) {
        // The file is read when Playing is first seen, which is what proves the order; a look at
        // the end could not tell when the mark was saved.
        if (unlock->state() == S::Playing)
          saved_before_playing =
              support::testing::read_file(data_file).find(R"("played_unlock":true)") != std::string::npos;
        states.push_back(unlock->state());
      }
    }
    return r.top_as<GameScene>() != nullptr;
  })) << "the unlock scene never handed over";
  EXPECT_EQ(states, (std::vector<S>{S::Blank1, S::Playing, S::Blank2, S::Loading, S::Blank3}));
  EXPECT_TRUE(saved_before_playing) << "the mark is saved before the video starts";
  // Same call as at the start of the test, now with the opposite answer, because the run has set
  // the mark.
  EXPECT_FALSE(scene::play_unlock_flag(scene::PlayMode::Normal, false, "download/56"))
      << "the next play goes straight in";
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

}  // namespace

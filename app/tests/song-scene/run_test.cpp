// The scene on the scene stack, driven as the touch handler will drive it: frames and taps
// come from the road harness, the service is the loopback fake, and menu entries are
// chosen through the popup's selection. A play runs from the scene to the results and
// back; an exercise play leaves without a result; an offset comes back from the offset
// screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/scene.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "chart/info.h"
#include "engine/testing/zip_writer.h"
#include "fixture.h"
#include "play/scene/ending.h"
#include "play/scene/game.h"
#include "play/scene/loading.h"
#include "play/testing/road.h"
#include "song-play/stand_in.h"
#include "ui/dialog.h"

namespace {

using namespace songscene;
using play::scene::EndingScene;
using play::scene::GameScene;
using play::scene::GameState;
using roadtest::Road;

// The routes in start() and the JSON of the board spell the number 55 out, so this id, kPath and
// those strings have to change together.
constexpr int kId = 55;
const std::string kPath = "download/55";

// One row is enough for the first test, which reads the score 990000 back from it. That is below
// the 1000000 of a play in which every note is hit, so the two records can't be mistaken for each
// other.
const std::string kBoard =
    R"([{"rank":1,"id":1,"player":2,"chart":55,"score":990000,"accuracy":0.99,"perfect":100,"good":2,)"
    R"("bad":0,"miss":1,"speed":1,"max_combo":90,"full_combo":false,"best":true,"mods":0,)"
    R"("time":"2024-03-01T12:00:00Z","std":0.01,"std_score":880000}])";

// Declaration order carries meaning in this fixture. The runtime is entered before the fake
// service is built, the service scope is made from that service, and the road comes after what it
// uses. Destruction then runs the other way round.
class SceneRun : public uitest::UiTest {
 protected:
  // scope_ reads its configuration from api, which works because api is declared before it.
  // Members are built in the order of their declarations, whatever this initializer list says.
  SceneRun() : UiTest(1280, 720), scope_(api.service_config()) {}
  void SetUp() override {
    UiTest::SetUp();
    auto data = tarvo::data::get_data_mut();
    data->charts.clear();
    data->local_records.clear();
    data->respack_id = 0;
    data->me.reset();
    engine::config::Config config;
    config.adjust_time_new = false;
    data->config = config;
    // A record of chart 55 cached by an earlier test would otherwise be able to stand in for the
    // answer this test routes.
    tarvo::client::clear_cache<tarvo::client::Chart>(kId);
    ui::REDUCED_MOTION = false;
    ui::clear_shown_dialog();
  }
  void TearDown() override {
    // The road was built over the base fixture's context, stage and painter, so it goes before the
    // base class tears down. The song pointer must not be used after this.
    road.reset();
    ui::clear_shown_dialog();
    UiTest::TearDown();
  }

  // The road's chart, downloaded earlier and registered, and the scene over it; or, with
  // `chapter`, that built-in chart of the program's assets.
  Road& start(std::optional<std::string> chapter = std::nullopt) {
    // The folder is written in both cases, but only the downloaded chart gets an entry in the data
    // record. With a chapter, the list of charts stays empty.
    songtest::write_road_chart(kPath, kId);
    if (!chapter) {
      tarvo::data::LocalChart chart;
      chart.local_path = kPath;
      chart.info.id = kId;
      chart.info.name = "Road";
      tarvo::data::get_data_mut()->charts.push_back(std::move(chart));
    }
    // The routes stand before the road exists, so the first request of the scene already finds its
    // answer.
    api.route("GET", "/tarvo-api/chart/55", {200, tarvo::testing::chart_record_json(kId, "Road")});
    api.route("GET", "/tarvo-api/record/list15/55", {200, kBoard});
    api.route("GET", "/tarvo-api/chart/55/rate", {200, R"({"score":0})"});
    api.route("POST", "/tarvo-api/play/upload",
              {200, R"({"id":321,"expDelta":1,"newBest":true,"improvement":5,"newRks":3})"});
    Road::Options options;
    options.config = tarvo::data::get_data()->config;
    // The lambda takes its own copy of chapter, because the road keeps it and may call it after
    // this function's parameter is gone. It also fills in the song pointer of the fixture.
    options.root = [this, chapter]() -> std::unique_ptr<play::scene::Scene> {
      tarvo::charts_view::ChartEntry e;
      // A chapter chart has no id. It is told apart by its source and its path, such as
      // ":welcome:hd".
      if (!chapter) e.info.id = kId;
      e.info.name = "Road";
      e.illustration = tarvo::page::Illustration::from_texture(engine::SharedTexture());
      if (chapter) e.source = tarvo::charts_view::ChartSource::Chapter;
      auto made =
          std::make_unique<SongScene>(std::move(e), chapter.value_or(kPath), nullptr,
                                      std::array<engine::SharedTexture, 8>{}, engine::config::Mods{}, tools);
      // The play environment has to be in place before a launch, so that the game started from
      // this scene opens the fake audio host and not a real device.
      play::scene::GameEnv env;
      env.audio_host = road_host;
      env.judge_poller = false;
      made->play_env = std::move(env);
      // The plain pointer is taken before ownership passes to the caller. It stays good for as
      // long as the scene is on the stack, also underneath a game or the results.
      song = made.get();
      return made;
    };
    road.emplace(ctx.get(), stage.get(), *painter, std::move(options));
    road->after_frame = [this] {
      // transit_start is NaN while no slide runs. The slide may be over by the time a test looks,
      // so any frame that sees a number sets slid, and nothing sets it back.
      gl.clear();
      if (song && !std::isnan(song->transit_start)) slid = true;
    };
    return *road;
  }
  // The chart record and the board are in, and the dialogs of the loads are out of the way.
  void settle(Road& r) {
    // Three separate jobs have to end here: the chart record, the board and the question for the
    // player's own rating. Waiting for fewer would let a late answer land in the middle of a test.
    const bool done =
        r.frames_while_waiting([&] { return song->chart && song->ldb_records && !song->rating_task; });
    // A failed assertion only leaves this helper, and the calling test runs on. The message
    // therefore says which of the three loads was still open.
    ASSERT_TRUE(done) << "chart " << song->chart.has_value() << " board " << song->ldb_records.has_value()
                      << " rating " << song->rating_task.has_value() << " errors " << r.errors.size()
                      << (r.errors.empty() ? "" : r.errors.front());
    ui::clear_shown_dialog();
  }
  void tap_notes(Road& r, GameScene* game) {
    // The note times are taken in order, and each wait ends once the next sixtieth of a second
    // would reach the note. For a note at 2.0 s the tap comes at the first frame with a time of
    // about 1.983 s or more, so it is never more than a sixtieth early.
    for (double t : roadtest::kNoteTimes) {
      ASSERT_TRUE(r.frames_until(
          [&] { return game->state == GameState::Playing && game->res.time + 1.0 / 60 >= t; }));
      r.tap_ui(0, 0);
    }
  }

  support::Runtime runtime;
  // The guard keeps the runtime entered for the life of the fixture. It is declared after the
  // runtime, so it is released first.
  support::Runtime::EnterGuard guard = runtime.enter();
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope_;
  // Shared with the scene, so a test can look at what the scene handed to the dialogs and can put
  // answers into them.
  std::shared_ptr<FakeTools> tools = std::make_shared<FakeTools>();
  std::shared_ptr<audio::testing::FakeHost> road_host =
      std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
          std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  std::optional<Road> road;
  // Not owned: the scene stack holds the scene. It is null until the root function has run, which
  // is why after_frame checks it.
  SongScene* song = nullptr;
  bool slid = false;
};

// The full round trip: scene, game, results, scene. The end of the test checks the record in the
// shared data, in the saved file and in the scene itself, since each of them could be missed on
// its own.
TEST_F(SceneRun, APlayGoesFromTheSceneToTheResultsAndBack) {
  Road& r = start();
  settle(r);
  EXPECT_EQ(song->chart->id, kId);
  ASSERT_EQ(song->ldb_records->size(), 1u);
  EXPECT_EQ((*song->ldb_records)[0].record.record.score, 990000);
  EXPECT_EQ(song->my_rating, 0) << "not rated yet";
  EXPECT_EQ(tools->rate->score, 0) << "the rating dialog starts with no stars";

  ASSERT_TRUE(song->launch(tarvo::scene::PlayMode::Normal, false));
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; }))
      << "no game scene: " << (r.errors.empty() ? "" : r.errors.front());
  EXPECT_TRUE(slid) << "the illustration slid in before the loading scene";
  GameScene* game = r.top_as<GameScene>();
  EXPECT_EQ(game->mode, play::scene::GameMode::Normal);
  // The game pointer is good only while the game scene lives, so it is not touched once the
  // results are on top.
  tap_notes(r, game);
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<EndingScene>() != nullptr; })) << "no results";
  auto* ending = r.top_as<EndingScene>();
  for (int i = 0; i < 90; ++i) r.frame();
  // A tap while the record uploads on a worker only says it is still uploading.
  ASSERT_TRUE(r.frames_while_waiting([&] { return !ending->uploading(); })) << "the upload never ended";
  ASSERT_TRUE(r.tap_button(ending->proceed_button().inner));
  // Comparing with the stored pointer shows that the scene which started the play is on top again,
  // and not a new one of the same type.
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<SongScene>() == song; }))
      << "top " << typeid(r.stack->top()).name() << " dialog " << ui::dialog_shown() << " "
      << (r.errors.empty() ? "" : r.errors.front());

  // Score, accuracy and full combo of a play without a miss. It can only come out if each tap of
  // tap_notes hit its note.
  const tarvo::data::SimpleRecord best{1000000, 1.0f, true};
  EXPECT_EQ(tarvo::data::get_data()->charts[0].record, best) << "the play's record operation kept it";
  // The record in memory would look right even if it had never been written, so the file is read
  // as well. A missing file reads as an empty text, and the search below then fails.
  std::ifstream in(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json");
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(saved.find(R"("score":1000000)"), std::string::npos);
  EXPECT_EQ(song->record, best) << "merged on the way back";
  EXPECT_TRUE(song->ldb_task || song->ldb_records) << "the board was asked for again";
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

// An earlier best is planted first, so that an exercise which wrongly reported a result would show
// as a changed record.
TEST_F(SceneRun, AnExercisePlayLeavesWithoutAResult) {
  Road& r = start();
  settle(r);
  tarvo::data::get_data_mut()->charts[0].record = tarvo::data::SimpleRecord{500000, 0.5f, false};
  // The scene is already open and holds its own copy of the record, so the planted value is given
  // to both.
  song->record = tarvo::data::get_data()->charts[0].record;
  choose(*song, "exercise");
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; }));
  GameScene* game = r.top_as<GameScene>();
  EXPECT_EQ(game->mode, play::scene::GameMode::Exercise);
  // The game is left only once it is really playing, so the exit is tested from a running exercise
  // and not from its start.
  ASSERT_TRUE(r.frames_until([&] { return game->state == GameState::Playing; }));
  game->should_exit = true;  // the pause menu's leave
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<SongScene>() == song; }));
  EXPECT_EQ(song->record, (tarvo::data::SimpleRecord{500000, 0.5f, false}));
  EXPECT_EQ(tarvo::data::get_data()->charts[0].record, song->record) << "the stored best is unchanged";
}

// The description is read from the disk before and after, and compared as a whole. A key that was
// lost or altered while the file was rewritten fails the test just as a wrong offset does.
TEST_F(SceneRun, AnOffsetFromTheOffsetScreenChangesOnlyTheOffsetKey) {
  Road& r = start();
  settle(r);
  const auto folder = std::filesystem::path(*tarvo::charts_dir()) / kPath;
  const auto read = [&] {
    std::ifstream in(folder / "info.yml");
    return support::must(chart::read_chart_info(std::string((std::istreambuf_iterator<char>(in)), {})),
                         "info");
  };
  chart::ChartInfo want = read();
  choose(*song, "offset");
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; }));
  GameScene* game = r.top_as<GameScene>();
  EXPECT_EQ(game->mode, play::scene::GameMode::TweakOffset);
  ASSERT_TRUE(r.frames_until([&] { return game->state == GameState::Playing; }));
  // What the offset panel's save button hands back.
  game->pending_next = play::scene::NextScene{play::scene::next::PopWithResult{std::optional<float>{0.125f}}};
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<SongScene>() == song; }));
  // 0.125 is a power of two, so a float holds it exactly and the comparison needs no tolerance.
  want.offset = 0.125f;
  EXPECT_EQ(read(), want);
}

// Here the offset goes to a small file of its own below the charts folder, and to the description
// held in memory. Both are checked.
TEST_F(SceneRun, AnOffsetOfABuiltInChartIsKeptApart) {
  chart::ChartInfo builtin;
  builtin.name = "Welcome";
  builtin.chart = ":chart";
  builtin.music = ":music";
  builtin.illustration = ":illu";
  tarvo::scene::builtin_chart_info().set(builtin);
  // settle() is not called: it waits for a chart record and a board, and this entry has no id to
  // ask for them with.
  Road& r = start(":welcome:hd");
  engine::fs::init_assets();  // the built-in songs are the program's own
  choose(*song, "offset");
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; }))
      << (r.errors.empty() ? "" : r.errors.front());
  GameScene* game = r.top_as<GameScene>();
  ASSERT_TRUE(r.frames_until([&] { return game->state == GameState::Playing; }));
  game->pending_next = play::scene::NextScene{play::scene::next::PopWithResult{std::optional<float>{-0.25f}}};
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<SongScene>() == song; }));
  // The folder name is the chart's path with each colon turned into an underscore, so
  // ":welcome:hd" becomes "_welcome_hd".
  std::ifstream in(std::filesystem::path(*tarvo::charts_dir()) / "_welcome_hd" / "offset", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The file holds the float in four bytes, highest first: -0.25 has the sign bit set and the
  // exponent 125, which gives be 80 00 00. The length is passed because the text contains zero
  // bytes and would otherwise end after two.
  EXPECT_EQ(bytes, std::string("\xbe\x80\x00\x00", 4));
  EXPECT_FLOAT_EQ(tarvo::scene::builtin_chart_info().get().offset, -0.25f);
}

// start() is not used, since it would register a chart. With an empty list, the one entry found
// after the download must come from the download.
TEST_F(SceneRun, ADownloadedChartIsRegisteredAndPlays) {
  // Static, so that the root lambda can use it without a capture, even where it is bound to a
  // reference.
  static constexpr int kOnline = 56;
  tarvo::client::clear_cache<tarvo::client::Chart>(kOnline);
  // The harness's PEC chart as the service's archive of chart 56.
  chart::ChartInfo info;
  const auto files = roadtest::chart_folder(info);
  std::vector<engine::testing::ZipEntry> entries;
  for (const auto& [name, bytes] : files->files)
    entries.push_back({name, std::string(bytes.begin(), bytes.end())});
  // This description names no id, so the id 56 checked after the download was not read from the
  // archive.
  entries.push_back({"info.yml", "name: Road\nchart: chart.pec\nmusic: song.wav\nillustration: bg.png\n"});
  api.route("GET", "/files/c56.zip", {200, engine::testing::write_zip(entries), "application/zip"});
  std::string record = tarvo::testing::chart_record_json(kOnline, "Road");
  const std::string from = R"("file":"https://s/c.zip")";
  // The ready-made record points at an outside address. Its file field is turned to the fake
  // service, where the archive is routed. If the helper's text ever changes, find() returns npos
  // and replace() throws, so the test stops here.
  record.replace(record.find(from), from.size(), R"("file":")" + api.origin() + R"(/files/c56.zip")");
  api.route("GET", "/tarvo-api/chart/56", {200, record});
  api.route("GET", "/tarvo-api/record/list15/56", {200, "[]"});
  api.route("GET", "/tarvo-api/chart/56/rate", {200, R"({"score":3})"});
  api.route("POST", "/tarvo-api/play/upload",
            {200, R"({"id":322,"expDelta":1,"newBest":true,"improvement":5,"newRks":3})"});

  Road::Options options;
  options.config = tarvo::data::get_data()->config;
  options.root = [this]() -> std::unique_ptr<play::scene::Scene> {
    tarvo::charts_view::ChartEntry e;
    e.info.id = kOnline;
    e.info.name = "Road";
    e.illustration = tarvo::page::Illustration::from_texture(engine::SharedTexture());
    // No local path is given, which makes this a chart known only online until the download sets
    // one.
    auto made =
        std::make_unique<SongScene>(std::move(e), std::nullopt, nullptr,
                                    std::array<engine::SharedTexture, 8>{}, engine::config::Mods{}, tools);
    play::scene::GameEnv env;
    env.audio_host = road_host;
    env.judge_poller = false;
    made->play_env = std::move(env);
    song = made.get();
    return made;
  };
  road.emplace(ctx.get(), stage.get(), *painter, std::move(options));
  road->after_frame = [this] { gl.clear(); };
  Road& r = *road;
  // The download needs the chart record first, because the address of the archive is in it.
  ASSERT_TRUE(r.frames_while_waiting([&] { return song->chart.has_value(); }));

  ASSERT_TRUE(song->start_download());
  ASSERT_TRUE(song->downloading);
  ASSERT_TRUE(r.frames_while_waiting([&] { return !song->downloading; }))
      << (r.errors.empty() ? "" : r.errors.front());
  EXPECT_EQ(song->local_path, "download/56");
  {
    // The block drops the handle on the shared data before more frames run, as those may need to
    // change the data.
    auto data = tarvo::data::get_data();
    ASSERT_EQ(data->charts.size(), 1u);
    EXPECT_EQ(data->charts[0].local_path, "download/56");
    EXPECT_EQ(data->charts[0].info.id, kOnline);
  }
  // "exercise" is offered only for a chart with a local path, so finding it shows that the menu
  // was rebuilt after the download.
  EXPECT_NE(std::ranges::find(song->menu_options, "exercise"), song->menu_options.end());
  ui::clear_shown_dialog();

  // The play goes on with the same scene, so it runs from the files just unpacked and not from a
  // folder the test wrote.
  ASSERT_TRUE(song->launch(tarvo::scene::PlayMode::Normal, false));
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<GameScene>() != nullptr; }))
      << (r.errors.empty() ? "" : r.errors.front());
  tap_notes(r, r.top_as<GameScene>());
  ASSERT_TRUE(r.frames_while_waiting([&] { return r.top_as<EndingScene>() != nullptr; }));
  EXPECT_EQ(tarvo::data::get_data()->charts[0].record, (tarvo::data::SimpleRecord{1000000, 1.0f, true}))
      << "every tap at the line's middle hit";
}

}  // namespace

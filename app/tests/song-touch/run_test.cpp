// The song scene on the scene stack, tried as a new player would: only touches through the
// window's event handler, frames on a manual clock, the audio on the fake host and the
// service on the loopback fake. A built-in song is played, played again under a mod, tried
// in practice and tuned in the offset screen; an online chart is downloaded, given mods,
// edited, uploaded and opened on the web.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "app/charts/import.h"
#include "app/scene/song/scene.h"
#include "service/testing/chart_record.h"
#include "chart/info.h"
#include "engine/fs.h"
#include "engine/testing/zip_writer.h"
#include "fixture.h"
#include "play/scene/ending.h"
#include "play/scene/game.h"
#include "play/testing/road.h"
#include "song-play/stand_in.h"
#include "ui/input.h"
#include "ui/testing/ui_fixture.h"

namespace {

using namespace songtouch;
using play::scene::EndingScene;
using play::scene::GameMode;
using play::scene::GameScene;
using play::scene::GameState;
using roadtest::Road;

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TouchRun : public uitest::UiTest {
 protected:
  TouchRun() : UiTest(1280, 720), scope_(api.service_config()) {}
  void SetUp() override {
    UiTest::SetUp();
    auto data = tarvo::data::get_data_mut();
    data->charts.clear();
    data->local_records.clear();
    data->collection_uuids.clear();
    data->respack_id = 0;
    data->me.reset();
    engine::config::Config config;
    config.adjust_time_new = false;
    data->config = config;
    ui::REDUCED_MOTION = false;
    ui::clear_shown_dialog();
    ui::forget_widget_states_for_tests();
    std::error_code ec;
    std::filesystem::remove_all(*tarvo::charts_dir(), ec);
  }
  void TearDown() override {
    road.reset();
    ui::clear_shown_dialog();
    UiTest::TearDown();
  }

  void answer(const std::string& method, const std::string& path, std::string body, int status = 200) {
    api.route(method, path, {status, std::move(body), "application/json", {{"Connection", "close"}}});
  }

  // A song scene of `entry` at `path` on the fake devices; the one the test follows.
  std::unique_ptr<SongScene> make_song(tarvo::charts_view::ChartEntry entry,
                                       std::optional<std::string> path) {
    auto made =
        std::make_unique<SongScene>(std::move(entry), std::move(path), nullptr,
                                    std::array<engine::SharedTexture, 8>{}, engine::config::Mods{}, tools);
    play::scene::GameEnv env;
    env.audio_host = road_host;
    env.judge_poller = false;
    made->play_env = std::move(env);
    made->desktop_opener = &opener;
    song = made.get();
    return made;
  }

  // The stack over a song scene of `entry` at `path`.
  Road& start(tarvo::charts_view::ChartEntry entry, std::optional<std::string> path) {
    Road::Options options;
    options.config = tarvo::data::get_data()->config;
    options.root = [this, entry = std::move(entry), path]() mutable -> std::unique_ptr<play::scene::Scene> {
      // The program's own assets, the built songs among them, as the game has them from its start.
      engine::fs::init_assets();
      return make_song(std::move(entry), path);
    };
    road.emplace(ctx.get(), stage.get(), *painter, std::move(options));
    road->after_frame = [this] {
      gl.clear();
      if (auto* game = road->top_as<GameScene>()) shown_score = game->judge.score();
    };
    return *road;
  }
  std::string why() const { return road->errors.empty() ? std::string() : road->errors.front(); }

  void frames_for(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) road->frame();
  }
  void tap(const ui::RectButton& button) { ASSERT_TRUE(road->tap_button(button)) << "never drawn"; }
  // Opens the more menu and picks `key` from it.
  void choose_from_menu(std::string_view key) {
    tap(song->menu_button);
    frames_for(0.4);
    const auto it = std::ranges::find(song->menu_options, key);
    ASSERT_NE(it, song->menu_options.end()) << key;
    tap(song->menu.options[static_cast<std::size_t>(it - song->menu_options.begin())].button);
  }
  void back_to_song() {
    ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<SongScene>() == song; }))
        << "top " << typeid(road->stack->top()).name() << " " << why();
    frames_for(0.5);
  }
  // From the results to the song scene.
  void proceed() {
    ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<EndingScene>() != nullptr; }))
        << "no results: " << why();
    frames_for(1.5);
    // A tap while the record uploads on a worker only says it is still uploading.
    auto* ending = road->top_as<EndingScene>();
    ASSERT_TRUE(road->frames_while_waiting([&] { return !ending->uploading(); })) << "the upload never ended";
    ASSERT_TRUE(road->tap_button(ending->proceed_button().inner));
    back_to_song();
  }

  // Several touches of the same frame, with ids of their own.
  void touches(window::WindowTouchPhase phase, const std::vector<framework::Vec2>& at,
               std::uint64_t first_id) {
    const float w = framework::screen_width(), h = framework::screen_height(), a = h / w;
    for (std::size_t i = 0; i < at.size(); ++i)
      stage->touch_event(*ctx, phase, first_id + i, (at[i].x + 1) / 2 * w, (at[i].y / a + 1) / 2 * h,
                         window::performance_counter_seconds());
  }
  // Every note of the game's chart, tapped when its time comes where its line puts it.
  void tap_every_note(GameScene* game) {
    const std::vector<roadtest::NoteTap> due = roadtest::note_taps(*game);
    ASSERT_FALSE(due.empty());
    std::uint64_t id = 1000;
    for (std::size_t i = 0; i < due.size();) {
      std::vector<framework::Vec2> group;
      const double t = due[i].time;
      for (; i < due.size() && due[i].time - t < 1e-6; ++i) group.push_back(due[i].at);
      ASSERT_TRUE(road->frames_until(
          [&] { return game->state == GameState::Playing && game->res.time + 1.0 / 60 >= t; }, 20000));
      touches(window::WindowTouchPhase::Started, group, id);
      road->frame();
      touches(window::WindowTouchPhase::Ended, group, id);
      id += group.size();
    }
  }

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope_;
  platform::testing::RecordingOpener opener;
  std::shared_ptr<FakeTools> tools = std::make_shared<FakeTools>();
  std::shared_ptr<audio::testing::FakeHost> road_host =
      std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
          std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  std::optional<Road> road;
  SongScene* song = nullptr;
  std::uint32_t shown_score = 0;

  void builtin_run();
  void online_run();
};

// The built-in run, then the online one on the same stack.
TEST_F(TouchRun, ABuiltInSongThenAnOnlineChartByTouchesAlone) {
  builtin_run();
  if (HasFatalFailure()) return;
  online_run();
}

// Played, played under Autoplay, practised and tuned.
void TouchRun::builtin_run() {
  // As the chapter scene opens it; the built song's own description, set by hand.
  chart::ChartInfo builtin;
  builtin.name = "Welcome";
  builtin.level = "Lv.2";
  builtin.charter = "Tarvo Team";
  builtin.difficulty = 2.0f;
  builtin.chart = ":chart";
  builtin.music = ":music";
  builtin.illustration = ":illu";
  tarvo::scene::builtin_chart_info().set(builtin);
  tarvo::charts_view::ChartEntry e;
  e.info.name = "Welcome";
  e.info.level = "Lv.2";
  e.info.charter = "Tarvo Team";
  e.info.difficulty = 2.0f;
  e.source = tarvo::charts_view::ChartSource::Chapter;
  e.illustration = tarvo::page::Illustration::from_texture(engine::SharedTexture());
  start(std::move(e), ":welcome:ez");
  ASSERT_TRUE(road->frames_while_waiting([&] { return !song->preview_task; })) << why();
  frames_for(0.5);

  // The play button plays it; every note is tapped; proceed leads back.
  ASSERT_FALSE(ui::dialog_shown()) << dialog_message().value_or("");
  tap(song->play_button.inner);
  ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<GameScene>() != nullptr; }))
      << why() << " future " << song->play_future.has_value() << " dialog " << dialog_message().value_or("-")
      << " top " << typeid(road->stack->top()).name();
  GameScene* game = road->top_as<GameScene>();
  EXPECT_EQ(game->mode, GameMode::Normal);
  tap_every_note(game);
  proceed();
  ASSERT_GT(shown_score, 0u);
  const std::string saved =
      read_bytes(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json");
  {
    auto data = tarvo::data::get_data();
    ASSERT_TRUE(data->local_records.contains(":welcome:ez"));
    ASSERT_TRUE(data->local_records.at(":welcome:ez"));
    EXPECT_EQ(data->local_records.at(":welcome:ez")->score, static_cast<std::int32_t>(shown_score));
  }
  EXPECT_NE(saved.find(fmt::format("\"score\":{}", shown_score)), std::string::npos)
      << "written to data.json";
  ASSERT_TRUE(song->record);
  EXPECT_EQ(song->record->score, static_cast<std::int32_t>(shown_score));
  EXPECT_EQ(tarvo::scene::record_badge(song->record), play::scene::Rank::Phi) << "every tap was perfect";
  const auto best = tarvo::data::get_data()->local_records.at(":welcome:ez");

  // Autoplay from the mods panel, closed by a tap left of it; the best stays.
  tap(song->mods_button);
  frames_for(0.4);
  ASSERT_EQ(song->panel, tarvo::scene::SongPanel::Mods);
  tap(song->mod_switches.at(0).button.inner);
  road->tap_ui(-0.9f, 0);
  frames_for(0.4);
  EXPECT_EQ(song->mods.bits, engine::config::Mods::AUTOPLAY);
  EXPECT_FALSE(std::isfinite(song->panel_time)) << "closed";
  tap(song->play_button.inner);
  ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<GameScene>() != nullptr; })) << why();
  EXPECT_TRUE(road->top_as<GameScene>()->res.config.mods.contains(engine::config::Mods::AUTOPLAY));
  proceed();
  EXPECT_EQ(tarvo::data::get_data()->local_records.at(":welcome:ez"), best);

  // Practice, left through the pause menu's exit.
  choose_from_menu("exercise");
  ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<GameScene>() != nullptr; })) << why();
  game = road->top_as<GameScene>();
  EXPECT_EQ(game->mode, GameMode::Exercise);
  frames_for(1.0);
  road->tap_ui(-0.17f, -0.3f);
  back_to_song();
  EXPECT_EQ(tarvo::data::get_data()->local_records.at(":welcome:ez"), best);

  // The offset screen: one large step up, then save.
  choose_from_menu("offset");
  ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<GameScene>() != nullptr; })) << why();
  game = road->top_as<GameScene>();
  EXPECT_EQ(game->mode, GameMode::TweakOffset);
  ASSERT_TRUE(road->frames_until([&] { return game->state == GameState::Playing; }));
  const float a = 720.0f / 1280.0f;
  road->tap_ui(0.43f + 0.384f + 0.026f, a - 0.42f + 0.268f);  // "+" of 50 ms
  EXPECT_FLOAT_EQ(game->info_offset, 0.05f);
  road->tap_ui(0.43f + 0.02f + 2 * (0.49f / 3 + 0.01f) + 0.49f / 6, a - 0.42f + 0.35f);  // save
  back_to_song();
  const std::string bytes =
      read_bytes(std::filesystem::path(*tarvo::charts_dir()) / "_welcome_ez" / "offset");
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(0.05f);
  EXPECT_EQ(bytes, std::string({static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                                static_cast<char>(bits >> 8), static_cast<char>(bits)}));
  EXPECT_FLOAT_EQ(tarvo::scene::builtin_chart_info().get().offset, 0.05f);
  EXPECT_TRUE(road->errors.empty()) << why();
}

// Downloaded (cancelled once), given mods, edited, updated and opened on the web.
void TouchRun::online_run() {
  constexpr int kId = 56;
  tarvo::client::clear_cache<tarvo::client::Chart>(kId);
  tarvo::data::get_data_mut()->me = user(7);  // the record's uploader
  // The harness's chart as the service's archive; the first download waits at the gate.
  chart::ChartInfo info;
  const auto files = roadtest::chart_folder(info);
  std::vector<engine::testing::ZipEntry> entries;
  for (const auto& [name, bytes] : files->files)
    entries.push_back({name, std::string(bytes.begin(), bytes.end())});
  entries.push_back({"info.yml", "name: Road\nchart: chart.pec\nmusic: song.wav\nillustration: bg.png\n"});
  const std::string archive = engine::testing::write_zip(entries);
  auto gate = std::make_shared<tarvo::testing::Gate>();
  int archive_asked = 0;
  api.route("GET", "/files/c56.zip", [&archive_asked, gate, archive](const tarvo::testing::RecordedRequest&) {
    if (++archive_asked == 1) gate->hold();
    return tarvo::testing::FakeAnswer(200, archive, "application/zip", {{"Connection", "close"}});
  });
  std::string record = tarvo::testing::chart_record_json(kId, "Road", api.origin() + "/img/i.png");
  const auto swap = [&](const std::string& from, const std::string& to) {
    record.replace(record.find(from), from.size(), to);
  };
  swap(R"("file":"https://s/c.zip")", R"("file":")" + api.origin() + R"(/files/c56.zip")");
  swap(R"("preview":"https://s/p.ogg")", R"("preview":")" + api.origin() + R"(/files/p.ogg")");
  answer("GET", "/tarvo-api/chart/56", record);
  answer("GET", "/img/i.png", "", 404);
  answer("GET", "/files/p.ogg", "", 404);
  answer("GET", "/tarvo-api/record/list15/56", "[]");
  answer("GET", "/tarvo-api/record/best/56", "", 404);
  answer("GET", "/tarvo-api/chart/56/rate", R"({"score":3})");
  answer("GET", "/tarvo-api/user/7", R"({"id":7,"name":"me"})");
  answer("GET", "/tarvo-api/chart/56/verify-cksum", R"({"ok":true})");
  answer("POST", "/tarvo-api/upload/chart.zip", R"({"id":"file-1"})");
  answer("PATCH", "/tarvo-api/chart/56",
         R"({"updated":"2024-06-01T10:00:00Z","chartUpdated":"2024-06-01T10:00:00Z"})");

  tarvo::charts_view::ChartEntry e;
  e.info.id = kId;
  e.info.name = "Road";
  e.illustration = tarvo::page::Illustration::from_texture(engine::SharedTexture());
  // Opened from the built-in song's scene, as a chart link would open it.
  SongScene* const below = song;
  below->next.emplace(play::scene::next::Push{make_song(std::move(e), std::nullopt)});
  ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<SongScene>() == song && song != below; }))
      << why();
  ASSERT_TRUE(road->frames_while_waiting([&] {
    return song->chart && !song->rating_task && !song->preview_task;
  })) << why();
  frames_for(0.5);
  ui::clear_shown_dialog();  // the preview's missing file

  // The play button downloads; cancelled once, then left to finish.
  tap(song->play_button.inner);
  ASSERT_TRUE(song->downloading) << why();
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  frames_for(0.2);
  tap(song->downloading->cancel_button.inner);
  EXPECT_FALSE(song->downloading) << "cancelled";
  gate->release();
  tap(song->play_button.inner);
  ASSERT_TRUE(song->downloading);
  ASSERT_TRUE(road->frames_while_waiting([&] { return !song->downloading; })) << why();
  ASSERT_EQ(song->local_path, "download/56");
  ui::clear_shown_dialog();
  frames_for(0.3);

  // Autoplay, Fade-In, then Fade-Out: 1 | 4, stored when the panel closes.
  tap(song->mods_button);
  frames_for(0.4);
  for (std::size_t row : {0u, 2u, 3u}) {
    tap(song->mod_switches.at(row).button.inner);
    frames_for(0.25);
  }
  EXPECT_EQ(song->mods.bits, engine::config::Mods::AUTOPLAY | engine::config::Mods::FADE_OUT);
  road->tap_ui(-0.9f, 0);
  frames_for(0.4);
  EXPECT_EQ(tarvo::data::get_data()->charts.at(0).mods.bits, 5);
  tap(song->play_button.inner);
  ASSERT_TRUE(road->frames_while_waiting([&] { return road->top_as<GameScene>() != nullptr; })) << why();
  EXPECT_EQ(road->top_as<GameScene>()->res.config.mods.bits, 5);
  proceed();

  // The edit panel saves a new name into info.yml, typed into the form's name row.
  tap(song->edit_button);
  frames_for(0.4);
  ASSERT_EQ(song->panel, tarvo::scene::SongPanel::Edit);
  ASSERT_TRUE(song->editing);
  float title_h = 0;
  {
    ui::Ui ui = make_ui();
    title_h = ui.text("Edit Chart").size(0.9f).measure().h;
  }
  // The form sits at the panel's left edge (0.1 when open): its title, then the name row,
  // whose box starts 0.31 in.
  const float a = 720.0f / 1280.0f;
  road->tap_ui(0.1f + 0.31f + 0.2f, -a + 0.03f + title_h + 0.04f + 0.025f);
  frames_for(0.3);
  ui::InputDialog* typing = ui::current_input_dialog();
  ASSERT_TRUE(typing) << "the name row asks for a text";
  EXPECT_EQ(typing->text, "Road");
  stage->key_down_event(*ctx, window::KeyCode::Delete, {}, false);
  road->frame();
  for (char32_t c : std::u32string(U"Renamed")) stage->char_event(*ctx, c, {}, false);
  road->frame();
  stage->key_down_event(*ctx, window::KeyCode::Enter, {}, false);
  frames_for(0.3);
  ASSERT_EQ(song->editing->info.name, "Renamed");
  EXPECT_TRUE(song->edit_dirty);
  const auto at = [a](int index) {
    const float w = 0.87f / 3 - 0.02f;
    return framework::Vec2{0.1f + 0.01f + static_cast<float>(index) * 0.29f + w / 2, a - 0.055f};
  };
  road->tap_ui(at(2).x, at(2).y);
  ASSERT_TRUE(road->frames_while_waiting([&] { return !song->save_task && !song->edit_dirty; })) << why();
  const auto folder = std::filesystem::path(*tarvo::charts_dir()) / "download/56";
  EXPECT_NE(read_bytes(folder / "info.yml").find("Renamed"), std::string::npos);

  // Update: the rules, the checksum check, the upload.
  road->tap_ui(at(1).x, at(1).y);
  ASSERT_EQ(dialog_message(), tarvo::scene::song::tr("upload-rules-content"));
  frames_for(0.5);
  std::optional<ui::RectButton> confirm;
  ui::with_shown_dialog([&](ui::Dialog& d) { confirm = d.button_states.at(1).inner; });
  ASSERT_TRUE(confirm);
  tap(*confirm);
  const auto patches = [&] {
    std::size_t n = 0;
    for (const auto& r : api.requests_to("/tarvo-api/chart/56")) n += r.method == "PATCH";
    return n;
  };
  ASSERT_TRUE(road->frames_while_waiting([&] {
    return patches() == 1 && !song->upload_task && !song->verify_task;
  })) << why();
  EXPECT_LT(song->panel_time, 0) << "the panel closes after the upload";
  EXPECT_EQ(api.requests_to("/tarvo-api/chart/56/verify-cksum").size(), 1u);
  EXPECT_EQ(api.requests_to("/tarvo-api/upload/chart.zip").size(), 1u);
  frames_for(0.5);

  // The chart's page on the web.
  tap(song->info_button);
  frames_for(0.4);
  tap(song->open_web_button.inner);
  EXPECT_EQ(opener.opened, std::vector<std::string>{api.origin() + "/web/chart/56"});
  EXPECT_TRUE(road->errors.empty()) << why();
}

}  // namespace

// One game instance of a two-player room round, driven as a new player would drive it: the
// real main scene and multiplayer panel on a scene stack over the fake display and the
// recording GL table, frames on a manual clock, the audio on the fake host, taps at buttons
// where they were last drawn and names typed key by key. Usage:
//   mp_room_probe <report> host|guest <data root> <service origin> <token> <user id> <user name>
//                 <mpAddress> [<members>]
// The host connects, creates "room1", waits for a second member, picks chart 42 and starts;
// the guest connects, joins "room1" and readies. Each reports the judgements it saw of the
// other once both players' results are in the chat. The host waits for <members> members (2 by
// default) before it picks the chart. Both play the chart by touch, proceed from
// the results and wait for the round's end. The report is a text file of "key value" lines.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/charts_view.h"
#include "service/client/service.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "app/mp/panel.h"
#include "service/paths.h"
#include "app/scene/main.h"
#include "app/testing/ui_fixture.h"
#include "engine/fs.h"
#include "log/log.h"
#include "play/scene/ending.h"
#include "play/scene/game.h"
#include "play/testing/road.h"
#include "ui/input.h"
#include "ui/testing/ui_audio.h"
#include "window/events.h"

namespace {

namespace mp = tarvo::mp;
namespace wire = tarvo_mp_common;
using play::scene::EndingScene;
using play::scene::GameScene;
using play::scene::GameState;
using roadtest::Road;

// The main scene's only page: it draws nothing and takes no touch, so every tap reaches the
// multiplayer button or the panel.
class IdlePage final : public tarvo::page::Page {
 public:
  tarvo::page::Label label() override { return "home"; }
  support::Result<void> update(tarvo::page::SharedState&) override { return {}; }
  support::Result<bool> touch(const framework::Touch&, tarvo::page::SharedState&) override { return false; }
  support::Result<void> render(ui::Ui&, tarvo::page::SharedState&) override { return {}; }
};

class Probe {
 public:
  Probe(std::string report, bool host) : report_(std::move(report), std::ios::app), host_(host) {}

  void line(const std::string& key, const std::string& value) {
    report_ << key << ' ' << value << '\n';
    report_.flush();
  }
  // Reports why the run stopped and gives the exit status.
  int fail(const std::string& why) {
    line("failed", why + (road && !road->errors.empty() ? " (" + road->errors.front() + ")" : ""));
    return 1;
  }

  int run(tarvo::testing::HeadlessUi& ui) {
    Road::Options options;
    options.config = tarvo::data::get_data()->config;
    options.root = [this]() -> std::unique_ptr<play::scene::Scene> {
      // The program's own assets, as the game has them from its start.
      engine::fs::init_assets();
      auto scene = std::make_unique<tarvo::scene::MainScene>(
          tarvo::page::SharedState{}, engine::SharedTexture(), engine::SharedTexture(), nullptr,
          engine::SharedTexture(), std::array<float, 2>{0, 0});
      scene->push_page(std::make_unique<IdlePage>());
      main_scene = scene.get();
      return scene;
    };
    road.emplace(ui.ctx.get(), ui.stage.get(), *ui.painter, std::move(options));
    road->after_frame = [this, &ui] {
      ui.gl.clear();
      // The output's blocks, one frame's worth each frame.
      if (audio::testing::FakeStream* stream = device ? device->stream() : nullptr;
          stream && stream->playing())
        stream->pump_any(800);
      watch();
    };
    panel = mp::current_panel();
    if (!panel) return fail("no panel");
    frames(0.5);

    // The panel opens from the multiplayer button and connects.
    if (!road->tap_button(main_scene->mp_button)) return fail("the multiplayer button was never drawn");
    frames(0.6);
    if (!panel->visible()) return fail("the panel did not open");
    if (!tap(mp::PanelButton::Connect)) return fail("no connect button");
    if (!wait([&] { return panel->connection() && !panel->busy(); })) return fail("no connection");
    client = panel->connection();
    const auto me = client->blocking_me();
    if (!me) return fail("not signed in to the room server");
    line("me", fmt::format("{} {}", me->id, me->name));

    if (host_) {
      if (!tap(mp::PanelButton::CreateRoom)) return fail("no create button");
      if (!type_name("room1")) return fail("no room name asked");
      if (!wait([&] { return client->blocking_room_id() && !panel->busy(); })) return fail("no room created");
      line("created", "room1");
      // The guest joins after this report.
      if (!wait([&] { return members() == wanted_members; }, 60)) return fail("the room did not fill");
      frames(0.5);
      // Chart 42, as the charts grid picks it while in a room.
      tarvo::charts_view::RoomPick* pick = tarvo::charts_view::room_pick();
      if (!pick || !pick->in_room()) return fail("the charts grid does not see the room");
      pick->select_chart(42, main_scene->shared.rt);
      if (!wait([&] { return panel->chosen_chart() == 42 && !panel->busy(); }))
        return fail("chart not chosen");
      frames(0.6);
      if (!tap(mp::PanelButton::RequestStart)) return fail("no start button");
      if (!wait([&] {
            return state_is<wire::RoomState::WaitingForReady>() || state_is<wire::RoomState::Playing>();
          }))
        return fail("the start was not taken");
    } else {
      if (!tap(mp::PanelButton::JoinRoom)) return fail("no join button");
      if (!type_name("room1")) return fail("no room name asked");
      if (!wait([&] { return client->blocking_room_id() && !panel->busy(); })) return fail("not joined");
      line("joined", "room1");
      if (!wait([&] { return state_is<wire::RoomState::WaitingForReady>(); }, 60)) return fail("no start");
      frames(0.6);
      if (!tap(mp::PanelButton::Ready)) return fail("no ready button");
    }

    // The round: the chart is brought over if needed, the game starts on both sides.
    if (!wait([&] { return road->top_as<GameScene>() != nullptr; }, 60)) return fail("no game started");
    GameScene* game = road->top_as<GameScene>();
    if (!tap_every_note(game)) return fail("the notes could not be played");
    if (!wait([&] { return road->top_as<EndingScene>() != nullptr; })) return fail("no results");
    line("score", std::to_string(shown_score));
    line("accuracy", fmt::format("{:.2f}", shown_accuracy * 100));
    line("judged", std::to_string(own_judged));
    line("full_combo", full_combo ? "1" : "0");
    auto* ending = road->top_as<EndingScene>();
    if (!wait([&] { return ending->outcome().has_value() && !ending->uploading(); }))
      return fail("the upload did not end");
    frames(1.5);
    if (!road->tap_button(ending->proceed_button().inner)) return fail("no proceed button");
    if (!wait([&] { return road->top_as<tarvo::scene::MainScene>() != nullptr; })) return fail("not back");

    // Both players reported. The other's live data goes out before its report, so once its
    // line is shown the last batch is in, and the next frame's reading counts it.
    if (!wait([&] { return played_lines() == 2; }, 60)) return fail("the other player never reported");
    road->frame();
    line("seen_judges", std::to_string(seen_judges));
    // The onlooker gives up its turn only after this, and the round ends.
    if (!wait([&] { return ended(); }, 60)) return fail("the round did not end");
    frames(0.5);
    for (const auto& l : panel->lines()) line("chat", l.text);
    {
      // The chart's entry keeps its best; a chart without one keeps it by its folder.
      auto data = tarvo::data::get_data();
      std::optional<tarvo::data::SimpleRecord> best;
      bool listed = false;
      for (const auto& chart : data->charts)
        if (chart.local_path == "download/42") best = chart.record, listed = true;
      if (const auto it = data->local_records.find("download/42"); !listed && it != data->local_records.end())
        best = it->second;
      line("best", best ? std::to_string(best->score) : "none");
    }
    if (!road->errors.empty()) return fail("frame errors");
    return 0;
  }

  std::optional<Road> road;
  tarvo::scene::MainScene* main_scene = nullptr;
  mp::MpPanel* panel = nullptr;
  std::shared_ptr<tarvo_mp_client::MpClient> client;

 private:
  // Frames for `seconds` of the manual clock.
  void frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) road->frame();
  }
  template <class F>
  bool wait(F done, int seconds = 30) {
    return road->frames_while_waiting(done, seconds);
  }
  bool tap(mp::PanelButton which) { return road->tap_button(panel->button(which).inner); }

  // Types `name` into the input dialog the last tap asked for, then Enter.
  bool type_name(const std::string& name) {
    if (!wait([] { return ui::current_input_dialog() != nullptr; }, 5)) return false;
    frames(0.3);
    for (char c : name) road_stage().char_event(*road_ctx(), static_cast<char32_t>(c), {}, false);
    road->frame();
    road_stage().key_down_event(*road_ctx(), window::KeyCode::Enter, {}, false);
    frames(0.3);
    return true;
  }

  std::size_t members() const {
    const auto state = client->blocking_state();
    return state ? state->users.size() : 0;
  }
  template <class S>
  bool state_is() const {
    const auto state = client->blocking_room_state();
    return state && std::holds_alternative<S>(state->value);
  }
  std::size_t played_lines() const {
    std::size_t n = 0;
    for (const auto& l : panel->lines()) n += l.text.find("finished playing") != std::string::npos;
    return n;
  }
  bool ended() const {
    for (const auto& l : panel->lines())
      if (l.text == "Game ended.") return true;
    return false;
  }

  // Each frame: the game's own score, and while the room plays, the judgements seen of the
  // other member.
  void watch() {
    if (auto* game = road->top_as<GameScene>()) {
      shown_score = game->judge.score();
      shown_accuracy = static_cast<float>(game->judge.accuracy());
      own_judged = 0;
      for (auto n : game->judge.counts) own_judged += n;
      full_combo = game->judge.counts[2] == 0 && game->judge.counts[3] == 0;
    }
    if (!client || !state_is<wire::RoomState::Playing>()) return;
    const auto state = client->blocking_state();
    const auto me = client->blocking_me();
    if (!state || !me) return;
    for (const auto& [id, user] : state->users) {
      if (id == me->id) continue;
      if (auto live = client->state()->live_player(id))
        seen_judges = std::max(seen_judges, live->judges().size());
    }
  }

  // Every note of the game's chart, tapped when its time comes where its line puts it.
  bool tap_every_note(GameScene* game) {
    const std::vector<roadtest::NoteTap> due = roadtest::note_taps(*game);
    if (due.empty()) return false;
    line("notes", std::to_string(due.size()));
    std::uint64_t id = 1000;
    for (std::size_t i = 0; i < due.size();) {
      std::vector<framework::Vec2> group;
      const double t = due[i].time;
      for (; i < due.size() && due[i].time - t < 1e-6; ++i) group.push_back(due[i].at);
      if (!road->frames_until(
              [&] { return game->state == GameState::Playing && game->res.time + 1.0 / 60 >= t; }, 200000))
        return false;
      touches(window::WindowTouchPhase::Started, group, id);
      road->frame();
      touches(window::WindowTouchPhase::Ended, group, id);
      id += group.size();
    }
    return true;
  }
  void touches(window::WindowTouchPhase phase, const std::vector<framework::Vec2>& at,
               std::uint64_t first_id) {
    const float w = framework::screen_width(), h = framework::screen_height(), a = h / w;
    for (std::size_t i = 0; i < at.size(); ++i)
      road_stage().touch_event(*road_ctx(), phase, first_id + i, (at[i].x + 1) / 2 * w,
                               (at[i].y / a + 1) / 2 * h, window::performance_counter_seconds());
  }

 public:
  window::EventHandler* stage = nullptr;
  window::GraphicsContext* ctx = nullptr;
  std::shared_ptr<audio::testing::FakeDevice> device;
  // The members the host waits for before it picks the chart.
  std::size_t wanted_members = 2;

 private:
  window::EventHandler& road_stage() { return *stage; }
  window::GraphicsContext* road_ctx() { return ctx; }

  std::ofstream report_;
  bool host_;
  std::uint32_t shown_score = 0;
  float shown_accuracy = 0;
  std::uint32_t own_judged = 0;
  bool full_combo = false;
  std::size_t seen_judges = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9) return 2;
  const std::string role = argv[2];
  if (role != "host" && role != "guest") return 2;
  Probe probe(argv[1], role == "host");
  if (argc > 9) probe.wanted_members = static_cast<std::size_t>(std::stoul(argv[9]));

  std::atomic<int> errors{0};
  tarvo_log::LogCapture log([&](const tarvo_log::LogRecord& record) {
    if (record.level == tarvo_log::Level::Error) {
      ++errors;
      std::fprintf(stderr, "ERROR %s\n", record.message.value_or("").c_str());
    }
  });

  support::Runtime runtime;
  auto entered = runtime.enter();
  ui::set_ui_audio_backend_factory(ui::testing::null_ui_audio());

  // This instance's data root and record: the signed-in user, the room server's address.
  tarvo::data_root().set(argv[3]);
  {
    tarvo::data::Data data;
    data.me = tarvo::client::User{};
    data.me->id = std::stoi(argv[6]);
    data.me->name = argv[7];
    data.config.mp_enabled = true;
    data.config.mp_address = argv[8];
    data.config.adjust_time_new = false;
    if (role == "host") {
      tarvo::data::LocalChart chart;
      chart.info.id = 42;
      chart.info.name = "Welcome";
      chart.local_path = "download/42";
      data.charts.push_back(std::move(chart));
    }
    tarvo::data::install_data(std::move(data));
  }
  const std::string origin = argv[4];
  tarvo::client::detail::install_service_config(tarvo::client::ServiceConfig{
      origin + "/tarvo-api", origin + "/img/", origin + "/fa/", origin + "/fb/files/", origin + "/web"});
  if (!tarvo::client::set_token(std::string(argv[5]))) return probe.fail("token not stored");

  // The panel plays through the song scene's real routine, on the fake audio host.
  tarvo::testing::HeadlessUi ui;
  probe.stage = ui.stage.get();
  probe.ctx = ui.ctx.get();
  probe.device = std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}});
  auto host = std::make_shared<audio::testing::FakeHost>(probe.device);
  play::scene::GameEnv env;
  env.audio_host = host;
  env.judge_poller = false;
  tarvo::scene::set_mp_panel_factory(mp::panel_factory([env] {
    mp::PanelEnv panel_env;
    panel_env.songs = std::make_shared<mp::RealSongRoomServices>(env);
    return panel_env;
  }));
  tarvo::charts_view::set_room_pick(mp::room_pick());
  tarvo::scene::set_mp_panel(engine::SharedTexture());

  const int code = probe.run(ui);
  probe.road.reset();
  tarvo::scene::clear_mp_panel();
  probe.client.reset();
  probe.line("errors", std::to_string(errors.load()));
  probe.line("exit", std::to_string(code));
  return code;
}

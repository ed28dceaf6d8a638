/*
 * Runs the multiplayer panel frame by frame against a loopback chart service and a scripted
 * server, with the test acting as the server's side of the connection. Taps go to where a button
 * was last drawn, so a test first opens the panel and draws a frame. The panel and its client make
 * progress between frames, which is why the helpers keep framing until a command arrives or a
 * condition holds. Results are read from the peer's commands, the toasts, the log and the calls
 * the fake song services recorded.
 */
#pragma once
// The panel on the page harness, with the loopback service (a signed-in user, chart records)
// and a scripted multiplayer server whose side of the connection the test plays. The song
// scene is a fake that records its calls.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/client/session.h"
#include "service/data/data.h"
#include "app/mp/panel.h"
#include "service/paths.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "app/testing/stub_scene.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"
#include "ui/input.h"
#include "support/testing/eventually.h"

namespace panel_test {

namespace tt = tarvo::testing;
namespace mp = tarvo::mp;
namespace wire = tarvo_mp_common;
namespace mpc = tarvo_mp_client;
namespace mpt = tarvo_mp_common::testing;
namespace scene = tarvo::scene;
using CC = wire::ClientCommand;
using SC = wire::ServerCommand;
using mp::PanelButton;
using namespace std::chrono_literals;

// The signed-in user exists three times: here as the service's reply, in `kMeInfo` as the room
// server's view, and in `sign_in` as local data. Id 7 and the name must stay the same in all
// three.
inline constexpr const char* kMe = R"({"id":7,"name":"mira"})";
inline const wire::UserInfo kMeInfo{7, "mira", false};

// The result is dereferenced unchecked, so `text` must be a valid room name; bad names are tested
// through the inputs instead.
inline wire::RoomId room_id(const char* text) { return *wire::RoomId::try_from(text); }

inline scene::PlayFuture stub_play() {
  co_return std::unique_ptr<play::scene::Scene>(std::make_unique<tt::StubScene>());
}

// Stands in for downloads and game loading. The test and the panel share the object, so a test can
// change `poll_state` or `fail_load` while the panel runs and read the recorded calls afterwards.
class FakeSongs final : public mp::SongRoomServices {
 public:
  struct Load {
    std::int32_t id;
    std::string path;
    std::uint32_t mods;
    play::scene::GameMode mode;
    std::shared_ptr<mpc::MpClient> client;
    // The slot the panel watches for the result of the game; a test writes to it in place of the
    // game.
    std::shared_ptr<scene::PlayOutcomeSlot> outcome;
  };
  struct Start {
    std::int32_t chart;
    // The folder to download into, such as "download/43"; none asks for a new one.
    std::optional<std::string> existing;
  };
  std::vector<Load> loads;
  std::vector<Start> starts;
  // The answer to each poll until the test changes it: a download neither advances nor ends by
  // itself.
  scene::DownloadPoll::State poll_state = scene::DownloadPoll::State::Running;
  int overlays = 0;
  bool fail_load = false;

  support::Result<scene::ChartDownload> start_download(tarvo::data::BriefChartInfo info,
                                                       tarvo::client::Chart chart,
                                                       std::optional<std::string> existing) override {
    // Recorded before `existing` is moved into the download below, which would leave nothing to
    // record.
    starts.push_back({chart.id, existing});
    // The lambda captures nothing, so the coroutine does not depend on the lambda object living
    // on. Its failure plays no part in polling, which answers from `poll_state`.
    support::Task<scene::ChartDownloadResult> task([]() -> asio::awaitable<scene::ChartDownloadResult> {
      co_return support::fail("not a real download");
    });
    return scene::ChartDownload{{},
                                std::move(info),
                                std::move(existing),
                                std::make_shared<scene::LockedText>(),
                                std::make_shared<tarvo::deeplink::DownloadProgress>(),
                                std::make_shared<std::mutex>(),
                                std::move(task),
                                0};
  }
  support::Result<scene::DownloadPoll> poll_download(scene::ChartDownload&) override {
    return scene::DownloadPoll{poll_state, std::nullopt};
  }
  void render_download(scene::ChartDownload&, ui::Ui&, float) override { ++overlays; }
  support::Result<scene::PlayFuture> load_game(std::int32_t id, std::string local_path, std::uint32_t mods,
                                               play::scene::GameMode mode,
                                               std::shared_ptr<mpc::MpClient> client,
                                               std::shared_ptr<scene::PlayOutcomeSlot> outcome) override {
    // Recorded before the failure check, so a load that fails counts as a call too.
    loads.push_back({id, local_path, mods, mode, client, outcome});
    if (fail_load) return support::fail("no chart file");
    return stub_play();
  }
};

class PanelTest : public ::testing::Test {
 protected:
  // The routes and the service scope are in place before the panel is made. Charts 40 to 49 have a
  // record; a test that needs a chart has to take an id from that range.
  void SetUp() override {
    api.route("GET", "/tarvo-api/me", answer(kMe));
    for (int id = 40; id < 50; ++id)
      api.route("GET", "/tarvo-api/chart/" + std::to_string(id), chart_answer(id));
    scope.emplace(api.service_config());
    ASSERT_TRUE(tarvo::client::set_token("tok-a"));
    sign_in(true);
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), server.port()}});
    // Past the user list's resting tween of the first second.
    h.advance(2);
    make_panel();
  }
  // The panel goes first, while the server and the services it uses still stand. Typed text and
  // the signed-in user live outside the fixture, so they are cleared here to keep them from the
  // next test.
  void TearDown() override {
    panel.reset();
    peer.reset();
    ui::take_input();
    sign_in(false);
  }

  // Closed after each answer, so the service stops at once when the test ends.
  static tt::FakeAnswer answer(std::string body) {
    return tt::FakeAnswer{200, std::move(body), "application/json", {{"Connection", "close"}}};
  }
  // Called from `SetUp` and not from a constructor, so a derived fixture's override is the one
  // that fills the routes.
  virtual tt::FakeAnswer chart_answer(int id) {
    return answer(tt::chart_record_json(id, "c" + std::to_string(id)));
  }

  void sign_in(bool on) {
    auto data = tarvo::data::get_data_mut();
    if (on) {
      data->me = tarvo::client::User{};
      data->me->id = 7;
      data->me->name = "mira";
    } else {
      data->me.reset();
    }
  }

  mpc::MpClient::Options options() {
    mpc::MpClient::Options o;
    o.resolver = resolver;
    o.clock = clock;
    // An hour is far longer than a test, which keeps heartbeats out of the checks that the peer
    // stays silent.
    o.heartbeat_interval = std::chrono::hours(1);
    return o;
  }

  void make_panel() {
    mp::PanelEnv env;
    env.songs = songs;
    env.client_options = options();
    env.address = "127.0.0.1:" + std::to_string(server.port());
    panel = std::make_unique<mp::MpPanel>(engine::SharedTexture(), std::move(env));
  }

  // One frame: the update, then the drawing.
  support::Result<void> step(float dt = 1 / 60.0f) {
    h.advance(dt);
    auto updated = panel->update(h.state());
    auto ui = h.ui();
    panel->render(ui, h.state());
    return updated;
  }
  void frame(float dt = 1 / 60.0f) {
    auto r = step(dt);
    // ASSERT leaves only this function: the test is marked as failed, but the caller goes on.
    ASSERT_TRUE(r) << r.error().one_line();
  }
  // Frames (with a moment for the jobs between them) until `pred`; false only at the hang
  // limit.
  template <class P>
  bool frames_until(P pred) {
    // `pred` is tested after a frame, so at least one runs even if the condition already holds.
    return support::testing::eventually([&] {
      frame();
      if (pred()) return true;
      std::this_thread::sleep_for(2ms);
      return false;
    });
  }

  void open() {
    panel->show(h.clock.rt);
    // One long step of 0.6 s moves the panel on from its opening and draws it, which gives `tap`
    // its button positions.
    frame(0.6f);
  }

  bool touch_at(framework::Vec2 p) {
    bool consumed = true;
    for (const auto& touch : tt::PageHarness::tap(p, ++touch_id))
      consumed = panel->touch(touch, h.clock.rt) && consumed;
    return consumed;
  }
  static framework::Vec2 centre(const ui::ShadowButton& button) {
    const auto& q = *button.inner.quad;
    return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
  }
  // A tap on the button where it was last drawn.
  void tap(PanelButton which) {
    const auto& button = panel->button(which);
    // `centre` dereferences the quad, which is empty until the button is drawn.
    ASSERT_TRUE(button.inner.quad) << "never drawn";
    touch_at(centre(button));
  }

  // The next command from the client, skipping heartbeats.
  std::optional<CC> next_request(std::chrono::milliseconds limit = 5000ms) {
    for (;;) {
      // The limit counts for each wait, so a skipped heartbeat starts it anew. No frames run here,
      // so the command must not depend on an update.
      auto c = peer->next(limit);
      if (!c || !std::holds_alternative<CC::Ping>(c->value)) return c;
    }
  }
  // The next command, while the panel keeps updating (some commands start in an update).
  std::optional<CC> request_while_framing(std::chrono::milliseconds limit = support::testing::kHangLimit) {
    // Unlike in `next_request`, the limit covers the whole search, heartbeats included.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      frame();
      auto c = peer->next(5ms);
      if (c && std::holds_alternative<CC::Ping>(c->value)) continue;
      if (c) return c;
    }
    return std::nullopt;
  }

  // Connects through the button and answers the authentication with `room`.
  void connect(std::optional<wire::ClientRoomState> room = std::nullopt) {
    // The steps follow the handshake: tap, accept, read the authentication, answer it. Without a
    // `room` the user ends up signed in but in no room.
    open();
    tap(PanelButton::Connect);
    peer = server.accept();
    ASSERT_TRUE(peer);
    auto auth = request_while_framing();
    ASSERT_TRUE(auth && std::holds_alternative<CC::Authenticate>(auth->value));
    peer->send(SC::Authenticate{wire::AuthenticateResult(std::pair(kMeInfo, room))});
    ASSERT_TRUE(frames_until([&] { return panel->connection() != nullptr; }));
    // The connection can be there before the connect job has been cleared away; a tap made while
    // the panel is busy could be lost.
    ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
    frame();
  }

  static wire::ClientRoomState room(wire::RoomState state, bool host = true, bool ready = false) {
    wire::ClientRoomState r;
    r.id = room_id("room1");
    r.state = std::move(state);
    r.is_host = host;
    r.is_ready = ready;
    r.users = {{7, kMeInfo}, {8, {8, "x", false}}};
    return r;
  }
  static wire::RoomState choosing(std::optional<std::int32_t> chart) {
    return wire::RoomState::SelectChart{chart};
  }

  // Sends `command`, then frames until the client has applied it (a chat marker after it
  // has reached the log).
  void apply(const SC& command) {
    peer->send(command);
    // The log must grow and end with the marker. Without the count, the "sync" of an earlier call
    // could pass for this one. The connection keeps the order of sending, so once the marker is
    // in, `command` has been handled.
    const std::size_t before = panel->lines().size();
    peer->send(SC::Message{wire::Message::Chat{-77, "sync"}});
    ASSERT_TRUE(frames_until(
        [&] { return panel->lines().size() > before && panel->lines().back().text.ends_with("sync"); }));
  }

  // Texts of the error dialogs shown so far, in order.
  std::vector<std::string> shown_errors() const {
    std::vector<std::string> out;
    for (const auto& record : h.log.records()) {
      // The prefix is 12 characters long, which is what `substr` cuts off. The log is never
      // emptied here, so the list grows over the whole test.
      if (record.message && record.message->starts_with("show error: "))
        out.push_back(record.message->substr(12));
    }
    return out;
  }
  static std::string chain(std::vector<std::string> outer_first) {
    // Built from the inside out: {"A", "B", "C"} starts as error C, then gets the context B and
    // last A. The list must not be empty.
    support::Error e(outer_first.back());
    for (auto it = outer_first.rbegin() + 1; it != outer_first.rend(); ++it) e.context(*it);
    return e.display();
  }
  std::vector<std::string> toast_texts() const {
    std::vector<std::string> out;
    for (const auto& t : h.toasts()) out.push_back(t.text);
    return out;
  }

  // The folder of a room chart below the data root's charts folder.
  static std::filesystem::path chart_folder(std::int32_t id) {
    // Chart 42 lies in data/charts/download/42; the panel and the fakes name it "download/42",
    // relative to the charts folder.
    return std::filesystem::path(*tarvo::data_root().ensure_dir("data/charts")) /
           ("download/" + std::to_string(id));
  }
  static void write_info(std::int32_t id, const std::string& text) {
    // A file stream does not create folders, so this comes first. The stream below is a temporary
    // that closes at the end of its statement, so the text is written before the panel reads it.
    std::filesystem::create_directories(chart_folder(id));
    std::ofstream(chart_folder(id) / "info.yml") << text;
  }

  tt::PageHarness h;
  tt::FakeService api;
  std::optional<tt::ServiceScope> scope;
  mpt::FakeServer server;
  std::shared_ptr<mpc::testing::ManualClock> clock = std::make_shared<mpc::testing::ManualClock>();
  std::shared_ptr<mpc::testing::FakeResolver> resolver = std::make_shared<mpc::testing::FakeResolver>();
  std::shared_ptr<FakeSongs> songs = std::make_shared<FakeSongs>();
  // Declared after the server, the services and the fakes, so it is destroyed before them even if
  // `TearDown` did not reset it.
  std::unique_ptr<mp::MpPanel> panel;
  std::shared_ptr<mpt::FakePeer> peer;
  // Raised before each tap, so no two taps of a test share an id.
  std::uint64_t touch_id = 100;
};

}  // namespace panel_test

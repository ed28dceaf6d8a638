// One room round in one process against the room server on loopback: connect, create,
// pick, start, another player readies, the game launches once, and the uploaded id is
// reported.
#include "fixture.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "app/charts_view.h"
#include "mp-common/testing/room_server.h"
#include "ui/testing/ui_audio.h"

namespace mpc = tarvo_mp_client;
namespace wire = tarvo_mp_common;

namespace {

// Plays a whole round with the panel as host and a bare client as the second player, both talking
// to a real room server on the harness's runtime. The panel moves on only in frames, so its steps
// are waited for with frames_until, while the second player's calls block until they are done.
// Charts and the game are stood in for: `songs` records what the panel asks to download or launch,
// and the test itself fills in the outcome and reports the return.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace panel_test;

class RoomFlow : public PanelTest {
 protected:
  // The base goes first, as its songs and resolver are used here; the panel it made is then
  // replaced by one aimed at the room server's port.
  void SetUp() override {
    PanelTest::SetUp();
    rooms.emplace(h.runtime);
    // The address names the room server's port; the resolver keeps it.
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
    mp::PanelEnv env;
    env.songs = songs;
    env.client_options = options();
    env.address = "127.0.0.1:" + std::to_string(rooms->port());
    panel = std::make_unique<mp::MpPanel>(engine::SharedTexture(), std::move(env));
  }
  // Undoes SetUp backwards: the second client goes first, the server last.
  void TearDown() override {
    other.reset();
    PanelTest::TearDown();
    rooms.reset();
  }

  template <class T>
  T run(asio::awaitable<T> job) {
    // Blocks the test thread, so no frame runs meanwhile: a job that waits for the panel to act
    // would hang. An exception in the job is rethrown here.
    return asio::co_spawn(h.runtime.executor(), std::move(job), asio::use_future).get();
  }
  bool has_line(std::string_view text) const {
    for (const auto& line : panel->lines())
      if (line.text == text) return true;
    return false;
  }

  std::optional<mpt::RoomServer> rooms;
  std::shared_ptr<mpc::MpClient> other;
};

}  // namespace

TEST_F(RoomFlow, ARoundFromConnectToTheReportedPlay) {
  // Atomic because the server calls the lookup on the runtime's side while the test reads the
  // count.
  std::atomic<int> lookups_1234{0};
  rooms->set_record_lookup([&](std::int32_t id) -> std::optional<mpt::RoomServer::PlayedRecord> {
    if (id != 1234) return std::nullopt;
    ++lookups_1234;
    return mpt::RoomServer::PlayedRecord{950000, 0.5f, false};
  });

  open();
  tap(PanelButton::Connect);
  ASSERT_TRUE(frames_until([&] { return panel->connection() != nullptr; }));
  tap(PanelButton::CreateRoom);
  ui::return_input("room_id", "room1");
  ASSERT_TRUE(frames_until([&] { return panel->connection()->blocking_room_id() == room_id("room1"); }));
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  EXPECT_EQ(toast_texts().back(), "Room created.");

  // Another player joins.
  auto made = run(mpc::MpClient::connect("127.0.0.1:" + std::to_string(rooms->port()), options()));
  ASSERT_TRUE(made) << made.error().one_line();
  other = *made;
  ASSERT_TRUE(run(other->authenticate("tok-b")));
  ASSERT_TRUE(run(other->join_room(room_id("room1"), false)));

  // The host picks chart 42 in the grid, held current here.
  write_info(42, "name: welcome\n");
  auto pick = mp::room_pick();
  ASSERT_TRUE(pick->in_room());
  pick->select_chart(42, h.clock.rt);
  // Waits for the idle panel too, since a tap while it is busy does nothing and RequestStart would
  // be lost.
  ASSERT_TRUE(frames_until([&] { return panel->chosen_chart() == 42 && !panel->busy(); }));
  frame(0.6f);  // the panel slid in again
  tap(PanelButton::RequestStart);
  ASSERT_TRUE(frames_until([&] {
    const auto state = panel->connection()->blocking_room_state();
    return state && std::holds_alternative<wire::RoomState::WaitingForReady>(state->value) && !panel->busy();
  }));
  EXPECT_TRUE(songs->starts.empty()) << "a current chart is not downloaded";
  ASSERT_TRUE(run(other->ready()));

  ASSERT_TRUE(frames_until([&] { return !songs->loads.empty() && !panel->busy(); }));
  // Room for a second launch to show up before the count is checked.
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_EQ(songs->loads.size(), 1u);
  const auto& load = songs->loads[0];
  EXPECT_EQ(load.id, 42);
  EXPECT_EQ(load.path, "download/42");
  EXPECT_EQ(load.mods, 0u);
  EXPECT_EQ(load.mode, play::scene::GameMode::SingleAttempt);
  EXPECT_EQ(load.client, panel->connection());
  ASSERT_TRUE(load.outcome);
  auto next = panel->take_next_scene();
  ASSERT_TRUE(next && std::holds_alternative<play::scene::next::Push>(*next));

  // Back from the game with its record uploaded as 1234.
  load.outcome->set_uploaded(1234);
  panel->set_returned();
  const std::string played = "`player1` finished playing: 0950000 (50.00%).";
  ASSERT_TRUE(frames_until([&] { return has_line(played); }));
  // The second player never reports a play, so it has to give up for the round to end.
  ASSERT_TRUE(run(other->abort()));
  ASSERT_TRUE(frames_until([&] { return has_line("Game ended."); }));
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(lookups_1234.load(), 1) << "Played(1234) went out once";
  EXPECT_TRUE(has_line("Game started."));
  EXPECT_TRUE(shown_errors().empty());
}

// The panel's server actions: guards and their toasts, the commands sent, and what each
// result shows.
#include "fixture.h"

#include "app/charts_view.h"
#include "ui/testing/ui_audio.h"

namespace wire = tarvo_mp_common;

namespace {

// The initializer does the registering, so it runs before the first test; the pointer itself is
// not read here.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace panel_test;
using Actions = PanelTest;

}  // namespace

// The server refuses right after the connection is made. The dialog joins the panel's own two
// contexts with the server's text, outermost first, which is the order `chain` takes its parts in.
TEST_F(Actions, AFailedAuthenticationShowsTheWholeChainAndKeepsNoClient) {
  open();
  tap(PanelButton::Connect);
  peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(request_while_framing());
  // `std::unexpect` fills the error side of the result, so this is an answer that refuses and not
  // a missing one.
  peer->send(SC::Authenticate{wire::AuthenticateResult(std::unexpect, "bad token")});
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  EXPECT_EQ(panel->connection(), nullptr);
  ASSERT_EQ(shown_errors().size(), 1u);
  EXPECT_EQ(shown_errors()[0], chain({"Failed to connect.", "Authorization failed.", "bad token"}));
  EXPECT_TRUE(peer->ended()) << "the new connection is dropped";
}

// The rows share one panel, connected as a plain member while the room waits for ready. What one
// row leaves behind, such as the typed text, is still there for the next.
TEST_F(Actions, RefusalsAndFailuresShowTheirToastsAndDialogs) {
  connect(room(wire::RoomState::WaitingForReady{}, false));
  struct Row {
    const char* name;
    std::function<void()> act;
    std::optional<std::string> toast;
    std::optional<std::string> dialog;
  };
  // 199 one-byte letters and one two-byte letter make 201 bytes but just 200 characters. The text
  // is over the limit only when bytes are counted, so a check by characters would let it through.
  const std::string long_chat = std::string(199, 'a') + "\xC3\xA9";  // 201 bytes
  const Row rows[] = {
      {"chat without text", [&] { tap(PanelButton::ChatSend); }, "Message is empty.", std::nullopt},
      {"chat over 200 bytes",
       [&] {
         ui::return_input("chat", long_chat);
         frame();
         tap(PanelButton::ChatSend);
       },
       std::nullopt, chain({"Failed to send message.", "string too long"})},
      {"a pick by a member", [&] { panel->select_chart(42); }, "Only the host can select charts.",
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Toasts and dialogs pile up over the whole test, so a row is judged by how much the counts
    // grow from here.
    const std::size_t toasts = h.toasts().size();
    const std::size_t dialogs = shown_errors().size();
    row.act();
    // A refusal made on the spot passes after one frame; the chat that is too long may need more
    // until its result has been shown.
    ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
    if (row.toast) {
      ASSERT_EQ(h.toasts().size(), toasts + 1);
      EXPECT_EQ(h.toasts().back().text, *row.toast);
      EXPECT_EQ(h.toasts().back().kind, ui::MessageKind::Error);
    }
    if (row.dialog) {
      ASSERT_EQ(shown_errors().size(), dialogs + 1);
      EXPECT_EQ(shown_errors().back(), *row.dialog);
    }
    // These refusals happen on the client's side, so the server must not see a command for them.
    EXPECT_TRUE(peer->silent_for(20ms));
  }
  EXPECT_EQ(panel->typed_chat(), long_chat) << "the text stays for another try";

  // The host's pick while the room waits for ready, and a start with no chart.
  apply(SC::ChangeHost{true});
  // The member has just become host, so the host check passes now and the room's phase is what
  // refuses the pick.
  panel->select_chart(42);
  EXPECT_EQ(h.toasts().back().text, "You can't select chart now.");
  // The room enters the choosing phase with no chart, which leaves the missing chart as the reason
  // to refuse the start.
  apply(SC::ChangeState{choosing(std::nullopt)});
  tap(PanelButton::RequestStart);
  EXPECT_EQ(h.toasts().back().text, "Select an online chart first.");
  EXPECT_FALSE(panel->busy());
}

// The two inputs report a bad name differently: `join_room` with a toast, `room_id` with a dialog
// that carries the cause. "room1 " would be valid once trimmed, so its refusal shows that the text
// is checked as typed.
TEST_F(Actions, RoomNamesFromTheInputsAreCheckedUntrimmed) {
  connect();
  // One letter more than the 20 a room name may have.
  const std::string letters21(21, 'a');
  struct Row {
    const char* input;
    std::string text;
    std::optional<std::string> toast;
    std::optional<std::string> dialog;
  };
  const Row rows[] = {
      {"join_room", letters21, "Invalid room ID.", std::nullopt},
      {"room_id", letters21, std::nullopt,
       chain({"A Room ID should be 20 characters max, and only contain A-Z, a-z, 0-9, -, and _.",
              "string too long"})},
      {"room_id", "room1 ", std::nullopt,
       chain({"A Room ID should be 20 characters max, and only contain A-Z, a-z, 0-9, -, and _.",
              "invalid room id"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const std::size_t dialogs = shown_errors().size();
    // The text waits in the input named by the row until the panel's next update takes it.
    ui::return_input(row.input, row.text);
    // The update goes on: an error here would end the frame.
    frame();
    if (row.toast) {
      EXPECT_EQ(h.toasts().back().text, *row.toast);
    }
    if (row.dialog) {
      ASSERT_EQ(shown_errors().size(), dialogs + 1);
      EXPECT_EQ(shown_errors().back(), *row.dialog);
    }
    // One frame is enough here, as the name is refused before a job starts.
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(peer->silent_for(20ms));
  }
}

// The command carries the wanted value, not a toggle: a room with `locked` true sends
// `LockRoom{false}`. The server turns down each request, so the four rows also give four error
// dialogs.
TEST_F(Actions, LockAndCycleSendTheOppositeOfTheRoomsFlags) {
  connect(room(choosing(std::nullopt)));
  struct Row {
    bool locked, cycle;
    PanelButton button;
    CC sent;
  };
  const Row rows[] = {
      {false, false, PanelButton::LockRoom, CC::LockRoom{true}},
      {true, false, PanelButton::LockRoom, CC::LockRoom{false}},
      {false, false, PanelButton::CycleRoom, CC::CycleRoom{true}},
      {false, true, PanelButton::CycleRoom, CC::CycleRoom{false}},
  };
  for (const auto& row : rows) {
    // Both flags are set again for each row, since the room keeps what the row before left in it.
    apply(SC::Message{wire::Message::LockRoom{row.locked}});
    apply(SC::Message{wire::Message::CycleRoom{row.cycle}});
    ASSERT_EQ(panel->connection()->blocking_state()->locked, row.locked);
    tap(row.button);
    auto sent = request_while_framing();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, row.sent);
    // The answer must be of the same kind as the request, or the waiting request would not end and
    // the panel would stay busy.
    if (std::holds_alternative<CC::LockRoom>(row.sent.value)) {
      peer->send(SC::LockRoom{wire::Answer<void>(std::unexpect, "nope")});
    } else {
      peer->send(SC::CycleRoom{wire::Answer<void>(std::unexpect, "nope")});
    }
    ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  }
  const auto errors = shown_errors();
  // One dialog per row, in row order: index 0 comes from a lock request and index 3 from a cycle
  // request.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], chain({"Failed to lock room.", "nope"}));
  EXPECT_EQ(errors[3], chain({"Failed to change room mode.", "nope"}));
}

// The first row joins a room that is choosing with chart 42, and the panel takes 42 over. The
// second joins one that waits for ready, a phase without a chart, and must end with none, so the
// 42 of the room just left may not linger.
TEST_F(Actions, JoiningSetsTheChosenChartFromTheRoomsPhase) {
  connect();
  struct Row {
    wire::RoomState state;
    std::optional<std::int32_t> chart;
  };
  const Row rows[] = {{choosing(42), 42}, {wire::RoomState::WaitingForReady{}, std::nullopt}};
  for (const auto& row : rows) {
    ui::return_input("join_room", "lobby");
    frame();
    auto sent = request_while_framing();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, CC(CC::JoinRoom{room_id("lobby"), false}));
    wire::JoinRoomResponse response;
    response.state = row.state;
    response.users = {kMeInfo};
    peer->send(SC::JoinRoom{wire::Answer<wire::JoinRoomResponse>(response)});
    // The client learns of the room on its own, perhaps after this frame's update has run. The
    // further frame below gives the panel an update that sees it.
    ASSERT_TRUE(frames_until([&] { return panel->connection()->blocking_room_id().has_value(); }));
    frame();
    EXPECT_EQ(panel->chosen_chart(), row.chart);
    // Out again for the next row.
    if (!std::holds_alternative<wire::RoomState::SelectChart>(row.state.value)) break;
    tap(PanelButton::LeaveRoom);
    ASSERT_TRUE(request_while_framing());
    peer->send(SC::LeaveRoom{wire::Answer<void>()});
    // The room must be gone before the next row, or its wait for a room id would be met by the old
    // one.
    ASSERT_TRUE(frames_until([&] { return !panel->connection()->blocking_room_id().has_value(); }));
  }
}

// Two picks are under way at once and both fail. Their dialogs must come in the order the picks
// were started, whichever result was ready first.
TEST_F(Actions, EveryRoomActionResultIsShownInTheOrderStarted) {
  connect(room(choosing(std::nullopt)));
  panel->select_chart(5);
  // Waiting until the server has the first pick makes sure that both requests are really sent and
  // that their order is fixed.
  ASSERT_TRUE(request_while_framing());
  panel->select_chart(6);
  ASSERT_TRUE(request_while_framing());
  // Only the newer request of a kind hears an answer; the first ends "channel closed".
  peer->send(SC::SelectChart{wire::Answer<void>(std::unexpect, "second")});
  // The panel stays busy while either pick is open, so both dialogs have been shown once this wait
  // ends.
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  const auto errors = shown_errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], chain({"Failed to select chart.", "channel closed"}));
  EXPECT_EQ(errors[1], chain({"Failed to select chart.", "second"}));
}

TEST_F(Actions, PendingRoomNamesAreTakenByTheNextConnectOnly) {
  // The join replaces the create: only the latest wish counts. Each call connects; the
  // second connect's handle replaces the first's, whose result nobody reads.
  panel->connect_to_create("made");
  panel->connect_to_join(h.clock.rt, "joined");
  EXPECT_TRUE(panel->visible());
  // Two connections are expected, one for each of the calls above.
  std::vector<std::shared_ptr<mpt::FakePeer>> peers;
  for (int i = 0; i < 2; ++i) {
    peers.push_back(server.accept());
    ASSERT_TRUE(peers.back());
  }
  // `request_while_framing` reads from the `peer` member, so it is pointed at each connection in
  // turn to answer both authentications.
  for (auto& p : peers) {
    peer = p;
    ASSERT_TRUE(request_while_framing());
    peer->send(SC::Authenticate{wire::AuthenticateResult(std::pair(kMeInfo, std::nullopt))});
  }
  ASSERT_TRUE(frames_until([&] { return panel->connection() != nullptr; }));
  std::vector<CC> sent;
  // Fifty frames, with up to 2 ms of listening on each connection, collect whatever is sent apart
  // from heartbeats. A create for "made" on either connection would show up as a second entry.
  for (int i = 0; i < 50; ++i) {
    frame();
    for (auto& p : peers) {
      if (auto c = p->next(2ms); c && !std::holds_alternative<CC::Ping>(c->value)) sent.push_back(*c);
    }
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], CC(CC::JoinRoom{room_id("joined"), false}));
  EXPECT_EQ(toast_texts().front(), "Connected successfully.");
}

// The first connect, which carries the name "made", is refused. The second is a plain one through
// the button and succeeds; had the name been kept, a create command would follow its
// authentication.
TEST_F(Actions, AFailedConnectForgetsThePendingNames) {
  panel->connect_to_create("made");
  peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(request_while_framing());
  peer->send(SC::Authenticate{wire::AuthenticateResult(std::unexpect, "refused")});
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  // `tap` needs a button that has been drawn, and opening the panel draws it.
  open();
  tap(PanelButton::Connect);
  peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(request_while_framing());
  peer->send(SC::Authenticate{wire::AuthenticateResult(std::pair(kMeInfo, std::nullopt))});
  ASSERT_TRUE(frames_until([&] { return panel->connection() != nullptr; }));
  // A kept name would be acted on in an update, so the panel gets a few before the silence is
  // checked.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(peer->silent_for(50ms)) << "no old room is created";
}

// With no connection a pick and a ready are both dropped: no job starts, and the pick leaves a
// warning in the log.
TEST_F(Actions, StartersWithoutAClientStartNothing) {
  panel->select_chart(42);
  panel->prepare_ready();
  frame();
  EXPECT_FALSE(panel->busy());
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "select chart without a connection"));
}

TEST_F(Actions, TheChartsGridPicksThroughThePanelSeam) {
  // Taken before there is a connection and used until the end: its answers follow the panel's
  // present state, so `in_room` turns true without a new object.
  auto pick = mp::room_pick();
  EXPECT_FALSE(pick->in_room());
  connect(room(choosing(std::nullopt), false));
  EXPECT_TRUE(pick->in_room());
  // The pick passes the same host check as `select_chart` on the panel and gives the same toast.
  pick->select_chart(42, h.clock.rt + 1);
  EXPECT_EQ(h.toasts().back().text, "Only the host can select charts.");
  pick->refuse_local();
  EXPECT_EQ(h.toasts().back().text, "You can only select online charts.");
  // Once the user is host, the same call gets through and the command reaches the server.
  apply(SC::ChangeHost{true});
  pick->select_chart(42, h.clock.rt);
  auto sent = request_while_framing();
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, CC(CC::SelectChart{42}));
}

// The panel itself: visibility and touches, the chat and event log, the room buttons, text
// input, disconnect and reconnect.
#include "fixture.h"

#include "app/testing/screen_dims.h"
#include "ui/testing/ui_audio.h"

namespace wire = tarvo_mp_common;

namespace {

// Drives the panel frame by frame against a server whose answers the test writes, and checks what
// the panel shows, logs and sends. Server messages arrive on their own time, so a case sends
// through `peer` and runs frames until the panel has taken them in. Dialog answers go through one
// shared input slot, which the panel looks at during a frame. Two clocks are in play: `h.clock`
// times the slide and the frames, while `clock` is moved by hand for the heartbeats.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace panel_test;
using Panel = PanelTest;

}  // namespace

TEST_F(Panel, EveryTouchWhileVisibleIsTakenAndATapRightOfThePanelClosesIt) {
  EXPECT_FALSE(touch_at({0, 0})) << "hidden: the main scene gets the touch";
  panel->show(h.clock.rt);
  frame();
  // Sliding in: taken, and nothing else happens.
  EXPECT_TRUE(touch_at({0.8f, 0}));
  EXPECT_TRUE(panel->visible());
  // The slide was still running when the touch at x = 0.8 came. At rest that touch would have
  // closed the panel, so reaching 1.0 after the next 0.6 s shows that it was dropped and not kept
  // for later.
  EXPECT_LT(panel->progress(h.clock.rt), 1.0f);
  frame(0.6f);
  EXPECT_FLOAT_EQ(panel->progress(h.clock.rt), 1.0f);
  // Over the panel, away from its buttons: taken, still open.
  EXPECT_TRUE(touch_at({-0.9f, 0}));
  EXPECT_FLOAT_EQ(panel->progress(h.clock.rt), 1.0f);
  // Right of x = 0.6: the slide out starts.
  EXPECT_TRUE(touch_at({0.7f, 0}));
  // 0.25 s lands in the middle of the slide out, where progress lies strictly between 0 and 1; the
  // 0.3 s further down brings the total to 0.55 s, past its end.
  frame(0.25f);
  EXPECT_TRUE(panel->visible());
  EXPECT_TRUE(touch_at({-0.9f, 0})) << "closing: still taken";
  EXPECT_LT(panel->progress(h.clock.rt), 1.0f);
  EXPECT_GT(panel->progress(h.clock.rt), 0.0f);
  frame(0.3f);
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(touch_at({-0.9f, 0}));
}

TEST_F(Panel, ConnectWithoutAnAccountShowsTheToastAndStartsNothing) {
  sign_in(false);
  open();
  tap(PanelButton::Connect);
  frame();
  EXPECT_FALSE(panel->busy());
  ASSERT_EQ(h.toasts().size(), 1u);
  EXPECT_EQ(h.toasts()[0].text, "You must login to access multiplayer functionality.");
  EXPECT_EQ(h.toasts()[0].kind, ui::MessageKind::Error);
  // A null here means that no client dialled in within 100 ms, which the toast and the idle state
  // alone would not show.
  EXPECT_EQ(server.accept(100ms), nullptr);
}

TEST_F(Panel, RoomMessagesBecomeChatLines) {
  connect(room(choosing(std::nullopt)));
  struct Row {
    wire::Message message;
    std::string text;
    float alpha;
  };
  // User 8 is known to the room as `x`; 99 is not, so its lines show `?` unless the message
  // carries a name itself, as LeaveRoom does. Chat is drawn at full alpha, events at 0.7. Scores
  // are padded to seven digits, so 950000 reads 0950000. In the chat rows the hex escape ends only
  // because `h` is no hex digit: a text starting with a digit or a to f would be read into it.
  const Row rows[] = {
      {wire::Message::Chat{8, "hi"}, "x\xEF\xBC\x9Ahi", 1.0f},
      {wire::Message::Chat{99, "hi"}, "?\xEF\xBC\x9Ahi", 1.0f},
      {wire::Message::JoinRoom{9, "newcomer"}, "`newcomer` joined the room.", 0.7f},
      {wire::Message::LeaveRoom{99, "gone"}, "`gone` left the room.", 0.7f},
      {wire::Message::SelectChart{8, "Song", 42}, "The host `x` selected chart `Song` (#42).", 0.7f},
      {wire::Message::Ready{99}, "`?` is ready.", 0.7f},
      {wire::Message::Played{8, 950000, 0.5f, false}, "`x` finished playing: 0950000 (50.00%).", 0.7f},
      {wire::Message::Played{8, 1000000, 1.0f, true}, "`x` finished playing: 1000000 (100.00%), full combo.",
       0.7f},
      {wire::Message::StartPlaying{}, "Game started.", 0.7f},
      {wire::Message::GameEnd{}, "Game ended.", 0.7f},
      {wire::Message::LockRoom{true}, "Room locked.", 0.7f},
      {wire::Message::LockRoom{false}, "Room unlocked.", 0.7f},
      {wire::Message::CycleRoom{true}, "Room mode changed to Cycle.", 0.7f},
      {wire::Message::CycleRoom{false}, "Room mode changed to Normal.", 0.7f},
  };
  // Connecting may already have logged something, so the rows are compared from this offset on, in
  // the order they are sent.
  const std::size_t before = panel->lines().size();
  for (const auto& row : rows) peer->send(SC::Message{row.message});
  ASSERT_TRUE(frames_until([&] { return panel->lines().size() == before + std::size(rows); }));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].text);
    const auto& line = panel->lines()[before + i];
    EXPECT_EQ(line.text, rows[i].text);
    EXPECT_FLOAT_EQ(line.color.a, rows[i].alpha);
    EXPECT_EQ(line.color.r, 1.0f);
  }
}

TEST_F(Panel, TheLogKeepsAThousandLinesAndMovesTheRestUp) {
  connect(room(choosing(std::nullopt)));
  for (int i = 0; i < 1005; ++i) peer->send(SC::Message{wire::Message::Chat{8, "m" + std::to_string(i)}});
  // Waits for the last text and not for a count: the size stops at 1000 while messages are still
  // coming in. Of m0 to m1004 the first five fall out, which leaves m5 in front.
  ASSERT_TRUE(
      frames_until([&] { return !panel->lines().empty() && panel->lines().back().text.ends_with("m1004"); }));
  const auto& lines = panel->lines();
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_TRUE(lines.front().text.ends_with("m5"));
  // Laid out as if the dropped ones had never been there: the first one starts at the top
  // and each follows the one before.
  EXPECT_NEAR(lines.front().top, 0.02f, 1e-4f);
  // The tolerance is wider than for the first line because tops grow down the log, and float steps
  // grow coarser with them.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_NEAR(lines[i].top, lines[i - 1].bottom + 0.02f, 1e-3f) << i;
    ASSERT_GT(lines[i].bottom, lines[i].top) << i;
  }
}

TEST_F(Panel, AResizedScreenLaysTheLogOutAgain) {
  connect(room(choosing(std::nullopt)));
  // One word with no space to break at, wider than the chat; the third message joins two of them
  // by a single space.
  const std::string long_text(300, 'w');
  for (const auto& text : {std::string("short"), long_text, long_text + " " + long_text})
    peer->send(SC::Message{wire::Message::Chat{8, text}});
  ASSERT_TRUE(frames_until([&] { return panel->lines().size() == 3; }));
  frame();
  // Where a fresh measure at the screen's size puts each line's bottom, laid from its top
  // as the chat lays it (the chat's width).
  const auto fresh_bottoms = [&] {
    std::vector<float> out;
    // Taken anew on each call, so that a call after the resize measures at the new size.
    auto ui = h.ui();
    for (const auto& line : panel->lines()) {
      const auto r =
          ui.text(line.text).pos(0, line.top).size(0.4f).max_width(1.186f).multiline(true).measure();
      out.push_back(r.y + r.h);
    }
    return out;
  };
  const auto bottoms = [&] {
    std::vector<float> out;
    for (const auto& line : panel->lines()) out.push_back(line.bottom);
    return out;
  };
  // Exact equality of floats is meant: panel and test must run the same measurement with the same
  // top, size and width.
  ASSERT_EQ(bottoms(), fresh_bottoms());
  const auto before = bottoms();

  auto& ui_host = h.ui_host;
  ui_host.display.state.width = 700;
  ui_host.display.state.height = 1000;
  ui_host.stage->resize_event(*ui_host.ctx, 700, 1000);
  // No frame has run since the resize, so the tops are still the old ones and a difference can
  // come only from the heights of the wrapped lines.
  ASSERT_NE(fresh_bottoms(), before) << "the sizes chosen lay the text out alike: nothing to see";
  frame();
  EXPECT_EQ((panel->seen_screen()), (std::array<std::uint32_t, 2>{700, 1000}));
  EXPECT_EQ(bottoms(), fresh_bottoms());
}

TEST_F(Panel, DisconnectEmptiesTheLogAndANewConnectionStartsWithIt) {
  connect();
  peer->send(SC::Message{wire::Message::Chat{8, "before"}});
  ASSERT_TRUE(frames_until([&] { return !panel->lines().empty(); }));
  tap(PanelButton::Disconnect);
  EXPECT_EQ(panel->connection(), nullptr);
  EXPECT_TRUE(panel->lines().empty());
  frame();
  // The log of a second connection keeps what it gets.
  tap(PanelButton::Connect);
  auto second = server.accept();
  ASSERT_TRUE(second);
  // Later sends go through `peer`, so it has to name the second connection before the login is
  // answered on it.
  peer = second;
  ASSERT_TRUE(request_while_framing());
  peer->send(SC::Authenticate{wire::AuthenticateResult(std::pair(kMeInfo, std::nullopt))});
  ASSERT_TRUE(frames_until([&] { return panel->connection() != nullptr; }));
  peer->send(SC::Message{wire::Message::GameEnd{}});
  // Exactly one line: the new one is there and `before` has not come back.
  ASSERT_TRUE(frames_until([&] { return panel->lines().size() == 1; }));
}

TEST_F(Panel, ButtonsFollowTheRoomAndTheChatFieldTakesText) {
  connect(room(choosing(42)));
  tap(PanelButton::ChatInput);
  // The answer as the input dialog delivers it.
  ui::return_input("chat", "hello room");
  frame();
  EXPECT_EQ(panel->typed_chat(), "hello room");
  // An answer for another screen is put back as it was.
  ui::return_input("nickname", "abc");
  frame();
  // Taking the answer also empties the slot, so the `nickname` answer is not left over for later
  // frames.
  auto back = ui::take_input();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (ui::InputAnswer{"nickname", "abc"}));

  tap(PanelButton::ChatSend);
  auto sent = request_while_framing();
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, CC(CC::Chat{*wire::Varchar<200>::try_from("hello room")}));
  peer->send(SC::Chat{wire::Answer<void>()});
  // The field is checked only after the server's answer has been handled, when the typed text must
  // be gone.
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  EXPECT_EQ(panel->typed_chat(), "");
  EXPECT_EQ(toast_texts().back(), "Sent");
}

TEST_F(Panel, AJoinStillRunningBlocksNothingWhileOtherActionsDo) {
  // The panel's own dim at full slide, and the loading overlay's over it while busy.
  const auto dims = [&] {
    // Drops what earlier frames drew, so the dims read back belong to this one frame.
    h.reset_batch();
    frame();
    return tarvo::testing::screen_dims();
  };
  connect();
  EXPECT_EQ(dims(), std::vector<float>{0.6f});
  // No button is tapped first: the answer's id alone starts the join. It stays unanswered to the
  // end of the test, so the later wait for an idle panel also shows that a pending join does not
  // count as busy.
  ui::return_input("join_room", "lobby");
  frame();
  auto join = request_while_framing();
  ASSERT_TRUE(join && std::holds_alternative<CC::JoinRoom>(join->value));
  EXPECT_FALSE(panel->busy());
  EXPECT_EQ(dims(), std::vector<float>{0.6f}) << "a join draws no loading overlay";
  // Not answered: the buttons still work.
  tap(PanelButton::CreateRoom);
  ui::return_input("room_id", "mine");
  frame();
  auto create = request_while_framing();
  ASSERT_TRUE(create && std::holds_alternative<CC::CreateRoom>(create->value));
  EXPECT_TRUE(panel->busy());
  EXPECT_EQ(dims(), (std::vector<float>{0.6f, 0.6f}));
  // While the create runs, a tap on a button does nothing.
  tap(PanelButton::Disconnect);
  // On an idle panel the same tap drops the connection at once, as the disconnect test shows.
  EXPECT_NE(panel->connection(), nullptr);
  peer->send(SC::CreateRoom{wire::Answer<void>()});
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  EXPECT_EQ(toast_texts().back(), "Room created.");
}

TEST_F(Panel, ALostConnectionReconnectsOnlyFromATouchThatReachesTheCheck) {
  // Heartbeats on the manual clock, never answered.
  mp::PanelEnv env;
  env.songs = songs;
  env.client_options = options();
  env.client_options.heartbeat_interval = 3s;
  env.address = "127.0.0.1:" + std::to_string(server.port());
  // Replaces the fixture's panel, since the heartbeat interval has to be in the options before
  // connecting.
  panel = std::make_unique<mp::MpPanel>(engine::SharedTexture(), std::move(env));
  connect(room(wire::RoomState::WaitingForReady{}, false));
  for (int miss = 0; miss < 2; ++miss) {
    // The client must be asleep before the clock moves, or its sleep would start from the later
    // time and the step would be lost. Each round is 3 s to the ping and 2 s to the missed answer,
    // so two rounds take 10 s and leave a fail count of 2. Reading the ping in between makes sure
    // that the second sleep is the wait for its answer.
    ASSERT_TRUE(clock->wait_for_sleepers(1));
    clock->advance(3s);
    auto ping = peer->next();
    ASSERT_TRUE(ping && std::holds_alternative<CC::Ping>(ping->value));
    ASSERT_TRUE(clock->wait_for_sleepers(1));
    clock->advance(2s);
    ASSERT_TRUE(
        tt::PageHarness::wait_until([&] { return panel->connection()->ping_fail_count() == miss + 1; }));
  }
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FALSE(panel->busy()) << "no reconnect without a touch";
  // A click on an action button goes no further than the button.
  tap(PanelButton::Ready);
  frame();
  EXPECT_FALSE(panel->busy());
  EXPECT_FALSE(h.log.contains(tarvo_log::Level::Warn, "lost connection, reconnecting…"));
  touch_at({-0.9f, -0.4f});  // over the panel, on nothing
  EXPECT_TRUE(panel->busy());
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "lost connection, reconnecting…"));
  EXPECT_EQ(toast_texts().back(), "Reconnecting…");
  EXPECT_EQ(h.toasts().back().kind, ui::MessageKind::Warn);
  // A second socket reaches the server, so the reconnect really dials and is more than a toast.
  EXPECT_TRUE(server.accept());
}

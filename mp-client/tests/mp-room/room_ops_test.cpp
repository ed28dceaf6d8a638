// The room operations: the command each one sends, the answer it waits for, and the own
// room it leaves behind.
#include <gtest/gtest.h>

#include <functional>

#include "common/harness.h"

using namespace harness;

namespace {

using Op = std::function<asio::awaitable<support::Result<void>>(mpc::MpClient&)>;

// One line of the operation table. A test starts op on the client, compares the command the peer
// received with sent, and replies with ok or with refused(text) to see the operation succeed or
// fail.
struct Row {
  const char* name;
  Op op;
  CC sent;
  SC ok;                                   // the answer of the operation's kind
  std::function<SC(std::string)> refused;  // the same kind, failing with a text
};

// A is the answer type to fail, such as SC::Chat. The returned function wraps its text as the
// error of an Answer<void> inside A, so the row fixes the kind of the reply and the test picks the
// wording.
template <class A>
std::function<SC(std::string)> refusal() {
  return
      [](std::string text) { return SC(A{tarvo_mp_common::Answer<void>(std::unexpect, std::move(text))}); };
}

// Arguments inside each op must agree with the command beside it: select_chart(42) is expected as
// CC::SelectChart{42}, and played(1234) as CC::Played{1234}.
std::vector<Row> rows() {
  return {
      {"chat", [](mpc::MpClient& c) { return c.chat("hello"); },
       CC::Chat{*tarvo_mp_common::Varchar<200>::try_from("hello")}, SC::Chat{tarvo_mp_common::Answer<void>()},
       refusal<SC::Chat>()},
      {"create_room", [](mpc::MpClient& c) { return c.create_room(room_id("room1")); },
       CC::CreateRoom{room_id("room1")}, SC::CreateRoom{tarvo_mp_common::Answer<void>()},
       refusal<SC::CreateRoom>()},
      {"leave_room", [](mpc::MpClient& c) { return c.leave_room(); }, CC::LeaveRoom{},
       SC::LeaveRoom{tarvo_mp_common::Answer<void>()}, refusal<SC::LeaveRoom>()},
      {"lock_room", [](mpc::MpClient& c) { return c.lock_room(true); }, CC::LockRoom{true},
       SC::LockRoom{tarvo_mp_common::Answer<void>()}, refusal<SC::LockRoom>()},
      {"cycle_room", [](mpc::MpClient& c) { return c.cycle_room(false); }, CC::CycleRoom{false},
       SC::CycleRoom{tarvo_mp_common::Answer<void>()}, refusal<SC::CycleRoom>()},
      {"select_chart", [](mpc::MpClient& c) { return c.select_chart(42); }, CC::SelectChart{42},
       SC::SelectChart{tarvo_mp_common::Answer<void>()}, refusal<SC::SelectChart>()},
      {"request_start", [](mpc::MpClient& c) { return c.request_start(); }, CC::RequestStart{},
       SC::RequestStart{tarvo_mp_common::Answer<void>()}, refusal<SC::RequestStart>()},
      {"ready", [](mpc::MpClient& c) { return c.ready(); }, CC::Ready{},
       SC::Ready{tarvo_mp_common::Answer<void>()}, refusal<SC::Ready>()},
      {"cancel_ready", [](mpc::MpClient& c) { return c.cancel_ready(); }, CC::CancelReady{},
       SC::CancelReady{tarvo_mp_common::Answer<void>()}, refusal<SC::CancelReady>()},
      {"played", [](mpc::MpClient& c) { return c.played(1234); }, CC::Played{1234},
       SC::Played{tarvo_mp_common::Answer<void>()}, refusal<SC::Played>()},
      {"abort", [](mpc::MpClient& c) { return c.abort(); }, CC::Abort{},
       SC::Abort{tarvo_mp_common::Answer<void>()}, refusal<SC::Abort>()},
  };
}

// Id 7 is also this client's key in member_room() and the only user left after create_room.
const tarvo_mp_common::UserInfo me{7, "me", false};

// A room this client is a plain member of, waiting for ready.
tarvo_mp_common::ClientRoomState member_room() {
  tarvo_mp_common::ClientRoomState room;
  room.id = room_id("lobby");
  room.state = tarvo_mp_common::RoomState::WaitingForReady{};
  // Both flags are true so that the create test, which expects them false, can tell a fresh room
  // from this one merely renamed.
  room.locked = true;
  room.cycle = true;
  // Each key repeats the id of its user. The second user gives the create test somebody who has to
  // be gone afterwards.
  room.users = {{7, me}, {8, {8, "other", false}}};
  return room;
}

// Starts each test with a connected client whose identity and room are written straight into its
// state, so the peer's first request is the operation under test and not a sign-in or a join.
class RoomOps : public ClientHarness {
 protected:
  void SetUp() override {
    // Has to come first: client is null until connect() has filled it.
    connect();
    client->state()->set_me(me);
    client->state()->set_room(member_room());
  }
  // Runs an operation against one answer from the peer.
  support::Result<void> answered(const Op& op, const SC& answer) {
    // The operation is spawned, not run, because it ends only after the reply that this same
    // thread sends below. Waiting for the command first means the reply cannot overtake the
    // request.
    auto pending = spawn(op(*client));
    auto sent = next_request();
    EXPECT_TRUE(sent);
    peer->send(answer);
    return pending.get();
  }
};

}  // namespace

TEST_F(RoomOps, EachSendsItsCommandAndTakesTheAnswerOfItsKind) {
  for (const auto& row : rows()) {
    SCOPED_TRACE(row.name);
    auto pending = spawn(row.op(*client));
    auto sent = next_request();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, row.sent);
    // An answer of another kind does not complete it.
    peer->send(SC::Abort{tarvo_mp_common::Answer<void>()});
    // For the abort row the stray answer is the matching one and may complete the operation at
    // once, so only the other rows are expected to be still pending.
    if (!std::holds_alternative<CC::Abort>(row.sent.value)) {
      // These 20 ms are real time. The request's own time-out follows the manual clock, which
      // stands still here, so it cannot end the wait.
      EXPECT_EQ(pending.wait_for(20ms), std::future_status::timeout);
    }
    peer->send(row.ok);
    auto r = pending.get();
    EXPECT_TRUE(r) << r.error().one_line();
    // leave_room has emptied the room and create_room has replaced it by now, so the next row gets
    // the starting room back. This follows pending.get(), when the operation has finished with the
    // state.
    client->state()->set_room(member_room());
  }
}

// The room is not restored between rows: each refusal, create_room and leave_room included, must
// leave it equal to member_room(), and the next row builds on that.
TEST_F(RoomOps, AFailureTextIsPassedOnAndTheRoomStaysAsItWas) {
  for (const auto& row : rows()) {
    SCOPED_TRACE(row.name);
    auto r = answered(row.op, row.refused("not allowed"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not allowed");
    EXPECT_EQ(client->blocking_state(), member_room());
  }
}

TEST_F(RoomOps, ChatTakesTwoHundredBytesAndRefusesMoreUnsent) {
  const std::string exact(200, 'a');
  auto pending = spawn(client->chat(exact));
  auto sent = next_request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, CC(CC::Chat{*tarvo_mp_common::Varchar<200>::try_from(exact)}));
  peer->send(SC::Chat{tarvo_mp_common::Answer<void>()});
  EXPECT_TRUE(pending.get());

  // 201 bytes of letters, and 199 letters followed by a two-byte character.
  for (const std::string& text : {std::string(201, 'a'), std::string(199, 'a') + "\xC3\xA9"}) {
    // run() blocks with nobody answering, so it can return only because the text is refused before
    // a request is made. The second text has 200 characters but 199 + 2 = 201 bytes, which shows
    // that the limit counts bytes.
    auto r = run(client->chat(text));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "string too long");
    EXPECT_TRUE(peer->silent_for(50ms));
  }
}

// Starts from the locked, cycling two-user room of SetUp, so each value checked below has to come
// from the new room and not from what was there before.
TEST_F(RoomOps, CreateMakesAFreshRoomWithOnlyThisClientAsHost) {
  ASSERT_TRUE(answered([](mpc::MpClient& c) { return c.create_room(room_id("room1")); },
                       SC::CreateRoom{tarvo_mp_common::Answer<void>()}));
  const auto room = client->blocking_state();
  ASSERT_TRUE(room);
  EXPECT_EQ(room->id, room_id("room1"));
  EXPECT_EQ(room->state, tarvo_mp_common::RoomState(tarvo_mp_common::RoomState::SelectChart{std::nullopt}));
  EXPECT_FALSE(room->live || room->locked || room->cycle);
  EXPECT_EQ(client->blocking_is_host(), true);
  EXPECT_EQ(client->blocking_is_ready(), false);
  EXPECT_EQ(room->users, (std::map<std::int32_t, tarvo_mp_common::UserInfo>{{7, me}}));
}

// The peer sends nothing but the plain answer, so the changed mark can come only from the client
// itself on success.
TEST_F(RoomOps, ReadyMarksComeBeforeAnyServerCommand) {
  struct Case {
    const char* name;
    Op op;
    SC answer;
    bool before;
    bool after;
  };
  const Case cases[] = {
      {"ready", [](mpc::MpClient& c) { return c.ready(); }, SC::Ready{tarvo_mp_common::Answer<void>()}, false,
       true},
      {"request_start", [](mpc::MpClient& c) { return c.request_start(); },
       SC::RequestStart{tarvo_mp_common::Answer<void>()}, false, true},
      {"cancel_ready", [](mpc::MpClient& c) { return c.cancel_ready(); },
       SC::CancelReady{tarvo_mp_common::Answer<void>()}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto room = member_room();
    // The mark starts opposite to the expected result, for instance true before cancel_ready, so
    // an operation that does nothing fails the check.
    room.is_ready = c.before;
    client->state()->set_room(room);
    ASSERT_TRUE(answered(c.op, c.answer));
    EXPECT_EQ(client->blocking_is_ready(), c.after);
    EXPECT_EQ(client->blocking_room_state(), room.state) << "only the mark changes";
  }
}

TEST_F(RoomOps, LeaveEmptiesTheRoomAndALateAnswerForAGoneRoomChangesNothing) {
  ASSERT_TRUE(answered([](mpc::MpClient& c) { return c.leave_room(); },
                       SC::LeaveRoom{tarvo_mp_common::Answer<void>()}));
  EXPECT_EQ(client->blocking_state(), std::nullopt);

  // The room went (left, or cleared by the server) before the answer to ready came.
  for (const auto& row : rows()) {
    const std::string_view name = row.name;
    // Comparing through the string_view compares the text; two const char* would compare
    // addresses. The three names kept are the operations that set or clear the ready mark.
    if (name != "ready" && name != "request_start" && name != "cancel_ready") continue;
    SCOPED_TRACE(row.name);
    // The client has no room at this point but still sends the command, and a successful answer
    // must not bring a room back just to hold the mark.
    auto r = answered(row.op, row.ok);
    EXPECT_TRUE(r) << r.error().one_line();
    EXPECT_EQ(client->blocking_state(), std::nullopt);
  }
}

TEST_F(RoomOps, NoAnswerWithinSevenSecondsIsATimeout) {
  auto pending = spawn(client->ready());
  ASSERT_TRUE(next_request());
  // The clock may move only once the request is asleep on it. Advanced earlier, the seven seconds
  // would pass before its wait began and pending.get() would hang.
  ASSERT_TRUE(clock->wait_for_sleepers(2));  // the heartbeat's and the request's
  // The heartbeat sleeps for an hour by default, so this step wakes only the request.
  clock->advance(7s);
  auto r = pending.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "timeout");
  EXPECT_EQ(client->blocking_is_ready(), false);
}

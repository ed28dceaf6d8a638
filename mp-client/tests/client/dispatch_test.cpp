// What the receive loop does with each server command, where it stops, and the bounds on
// what the server can make the client keep.
#include <gtest/gtest.h>

#include "common/harness.h"
#include "log/log.h"

using namespace harness;

namespace {

using Bytes = std::vector<std::uint8_t>;

class Dispatch : public ClientHarness {
 protected:
  // Joins room "r" with the given members.
  void join(std::vector<tarvo_mp_common::UserInfo> users = {{1, "one", false}, {2, "two", false}}) {
    auto joined = spawn(client->join_room(room_id("r"), false));
    ASSERT_TRUE(next_request());
    tarvo_mp_common::JoinRoomResponse response;
    response.users = std::move(users);
    peer->send(SC::JoinRoom{tarvo_mp_common::Answer<tarvo_mp_common::JoinRoomResponse>(response)});
    auto r = joined.get();
    ASSERT_TRUE(r) << r.error().one_line();
  }
  std::size_t warnings(std::string_view text, const tarvo_log::LogCapture& capture) {
    std::size_t n = 0;
    for (const auto& r : capture.records()) {
      if (r.level == tarvo_log::Level::Warn && r.message && r.message->find(text) != std::string::npos) ++n;
    }
    return n;
  }
};

SC touches(std::int32_t player, std::size_t frames, std::size_t points) {
  std::vector<tarvo_mp_common::TouchFrame> list(frames);
  for (auto& f : list) f.points.assign(points, {std::int8_t{1}, tarvo_mp_common::CompactPos(0.5f, 0.5f)});
  return SC::Touches{player,
                     std::make_shared<const std::vector<tarvo_mp_common::TouchFrame>>(std::move(list))};
}

SC judges(std::int32_t player, std::size_t n) {
  return SC::Judges{player, std::make_shared<const std::vector<tarvo_mp_common::JudgeEvent>>(
                                n, tarvo_mp_common::JudgeEvent{1.0f, 2, 3})};
}

}  // namespace

TEST_F(Dispatch, RoomStateFollowsTheServer) {
  connect();
  join();
  peer->send(SC::ChangeHost{true});
  peer->send(touches(5, 2, 3));  // a player never seen before
  peer->send(judges(5, 4));
  sync();
  auto five = client->state()->live_player(5);
  ASSERT_TRUE(five);
  EXPECT_EQ(five->touches().size(), 2u);
  EXPECT_EQ(five->judges().size(), 4u);
  EXPECT_EQ(client->blocking_is_host(), true);
  EXPECT_EQ(client->blocking_is_ready(), false);

  // A state change empties the live data and makes is_ready follow is_host.
  peer->send(SC::ChangeState{tarvo_mp_common::RoomState::WaitingForReady{}});
  sync();
  EXPECT_EQ(client->state()->live_player_count(), 0u);
  EXPECT_EQ(client->blocking_room_state(),
            tarvo_mp_common::RoomState(tarvo_mp_common::RoomState::WaitingForReady{}));
  EXPECT_EQ(client->blocking_is_ready(), true);
  peer->send(SC::ChangeHost{false});
  peer->send(SC::ChangeState{tarvo_mp_common::RoomState::Playing{}});
  sync();
  EXPECT_EQ(client->blocking_is_ready(), false);

  // A monitor joining makes the room live; nothing in the loop clears that again.
  peer->send(SC::OnJoinRoom{tarvo_mp_common::UserInfo{9, "watcher", true}});
  peer->send(SC::ChangeState{tarvo_mp_common::RoomState::SelectChart{}});
  sync();
  auto state = client->blocking_state();
  EXPECT_TRUE(state->live);
  EXPECT_EQ(client->user_name(9), "watcher");

  // Room messages: three of them change the room, every one is queued.
  const std::vector<tarvo_mp_common::Message> messages = {
      tarvo_mp_common::Message::LeaveRoom{77, "stranger"},  // not a member: nothing to remove
      tarvo_mp_common::Message::LeaveRoom{2, "two"},
      tarvo_mp_common::Message::LockRoom{true},
      tarvo_mp_common::Message::CycleRoom{true},
      tarvo_mp_common::Message::JoinRoom{50, "fifty"},  // OnJoinRoom adds members, this does not
      tarvo_mp_common::Message::NewHost{1},             // ChangeHost makes the host, this does not
  };
  for (const auto& m : messages) peer->send(SC::Message{m});
  EXPECT_EQ(sync(), messages);
  state = client->blocking_state();
  EXPECT_EQ(state->users.size(), 2u);  // 1 and 9
  EXPECT_EQ(client->user_name(2), "?");
  EXPECT_EQ(client->user_name(50), "?");
  EXPECT_TRUE(state->locked);
  EXPECT_TRUE(state->cycle);
  EXPECT_FALSE(state->is_host);
}

TEST_F(Dispatch, RoomCommandsOutsideARoomChangeNothingButStillQueue) {
  connect();
  peer->send(touches(3, 1, 1));
  peer->send(SC::ChangeState{tarvo_mp_common::RoomState::Playing{}});
  peer->send(SC::ChangeHost{true});
  peer->send(SC::OnJoinRoom{tarvo_mp_common::UserInfo{4, "four", true}});
  peer->send(SC::Message{tarvo_mp_common::Message::LockRoom{true}});
  const auto got = sync();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(client->blocking_state(), std::nullopt);
  EXPECT_EQ(client->state()->live_player_count(), 0u);
}

TEST_F(Dispatch, TheLoopEndsOnABadStreamAndReadsNothingAfter) {
  const Bytes later = mpt::frame_of(SC::Message{tarvo_mp_common::Message::GameEnd{}});
  // An unknown command tag (255) in a packet of 300 bytes.
  Bytes unknown(302, 0x01);
  unknown[0] = 0xAC, unknown[1] = 0x02, unknown[2] = 0xFF;
  struct Case {
    std::string label;
    Bytes bytes;
    std::string ended;    // after "receive loop ended: "
    std::string invalid;  // part of the "invalid packet" line, when there is one
  };
  const std::vector<Case> cases = {
      {"a sixth length byte", {0x80, 0x80, 0x80, 0x80, 0x80}, "invalid length", ""},
      {"one byte above the largest packet", {0x81, 0x80, 0x80, 0x01}, "data packet too large", ""},
      {"an empty packet", {0x00}, "undecodable packet", "(0 bytes: [])"},
      {"an unknown command", unknown, "undecodable packet", "(300 bytes: [255, 1, 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tarvo_log::LogCapture capture;
    connect();
    peer->send_raw(c.bytes);
    peer->send_raw(later);
    ASSERT_TRUE(eventually([&] { return client->is_closed(); }));
    EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "receive loop ended: " + c.ended));
    if (!c.invalid.empty()) {
      bool found = false;
      for (const auto& r : capture.records()) {
        if (!r.message || !r.message->starts_with("invalid packet: ")) continue;
        found = true;
        EXPECT_NE(r.message->find(c.invalid), std::string::npos) << *r.message;
        // At most 256 of the bytes are shown.
        EXPECT_LE(std::count(r.message->begin(), r.message->end(), ','), 256) << *r.message;
      }
      EXPECT_TRUE(found);
    }
    EXPECT_TRUE(client->blocking_take_messages().empty()) << "a packet after the bad one was read";
    // The accessors still answer.
    EXPECT_EQ(client->blocking_state(), std::nullopt);
    client.reset();
    peer.reset();
  }
}

TEST_F(Dispatch, MessagesKeepTheNewestWithinTheirBounds) {
  tarvo_log::LogCapture capture;
  connect();
  for (int i = 0; i <= 4096; ++i) peer->send(SC::Message{tarvo_mp_common::Message::Ready{i}});
  settle();
  auto got = client->blocking_take_messages();
  ASSERT_EQ(got.size(), 4096u);
  EXPECT_EQ(got.front(), tarvo_mp_common::Message(tarvo_mp_common::Message::Ready{1}))
      << "the oldest goes first";
  EXPECT_EQ(warnings("room messages", capture), 1u);

  // By text: five chats of 2,000,000 bytes hold more than 8 MiB; four fit.
  for (int i = 0; i < 5; ++i)
    peer->send(SC::Message{tarvo_mp_common::Message::Chat{i, std::string(2'000'000, 'a' + i)}});
  settle();
  got = client->blocking_take_messages();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(std::get<tarvo_mp_common::Message::Chat>(got.front().value).user, 1);
  EXPECT_EQ(warnings("room messages", capture), 1u) << "one warning until the room state changes";

  peer->send(SC::ChangeState{tarvo_mp_common::RoomState::Playing{}});
  for (int i = 0; i <= 4096; ++i) peer->send(SC::Message{tarvo_mp_common::Message::Ready{i}});
  settle();
  EXPECT_EQ(warnings("room messages", capture), 2u);
}

TEST_F(Dispatch, LiveDataStopsAtItsBoundUntilTheStateChanges) {
  tarvo_log::LogCapture capture;
  connect();
  // 1,636 frames of 255 points fill a packet: 418,816 entries. Five stay below the
  // bound of 2,097,152, a sixth would pass it.
  const SC full = touches(5, 1636, 255);
  for (int i = 0; i < 6; ++i) peer->send(full);
  peer->send(judges(6, 1));  // would fit, but data is dropped until the state changes
  sync();
  ASSERT_TRUE(client->state()->live_player(5));
  EXPECT_EQ(client->state()->live_player(5)->touches().size(), 5u * 1636);
  EXPECT_EQ(client->state()->live_player(6), nullptr);
  EXPECT_EQ(warnings("live play data", capture), 1u);

  peer->send(SC::ChangeState{tarvo_mp_common::RoomState::Playing{}});
  peer->send(judges(6, 1));
  sync();
  EXPECT_EQ(client->state()->live_player(5), nullptr);
  ASSERT_TRUE(client->state()->live_player(6));
  EXPECT_EQ(client->state()->live_player(6)->judges().size(), 1u);
}

TEST_F(Dispatch, MembersStopAtTheirBound) {
  tarvo_log::LogCapture capture;
  connect();
  std::vector<tarvo_mp_common::UserInfo> users;
  for (int i = 0; i < 1024; ++i) users.push_back({i, "u", false});
  join(users);
  peer->send(SC::OnJoinRoom{tarvo_mp_common::UserInfo{5000, "late", true}});
  peer->send(SC::OnJoinRoom{tarvo_mp_common::UserInfo{3, "renamed", false}});  // no growth: applied
  sync();
  auto state = client->blocking_state();
  EXPECT_EQ(state->users.size(), 1024u);
  EXPECT_EQ(client->user_name(5000), "?");
  EXPECT_FALSE(state->live) << "an ignored join changes nothing";
  EXPECT_EQ(client->user_name(3), "renamed");
  EXPECT_EQ(warnings("room members", capture), 1u);

  // By names: 8 MiB in all.
  join({});
  for (int i = 0; i < 5; ++i)
    peer->send(SC::OnJoinRoom{tarvo_mp_common::UserInfo{i, std::string(2'000'000, 'n'), false}});
  sync();
  EXPECT_EQ(client->blocking_state()->users.size(), 4u);
}

// Requests and their answers, matched by kind, and the state the answers leave behind.
#include <gtest/gtest.h>

#include "common/harness.h"
#include "log/log.h"
#include "support/testing.h"
#include "support/testing/plain_text.h"

using namespace harness;

namespace {

SC chat_answer(std::optional<std::string> error = std::nullopt) {
  if (error) return SC::Chat{tarvo_mp_common::Answer<void>(std::unexpect, *error)};
  return SC::Chat{tarvo_mp_common::Answer<void>()};
}

CC chat(const char* text) { return CC::Chat{*tarvo_mp_common::Varchar<200>::try_from(text)}; }

using Requests = ClientHarness;

}  // namespace

TEST_F(Requests, ASecondRequestOfAKindReplacesTheFirst) {
  connect();
  auto first = spawn(client->request(chat("one"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  auto second = spawn(client->request(chat("two"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  // The first ends at once, without any answer or time passing.
  ASSERT_EQ(first.wait_for(support::testing::kHangLimit), std::future_status::ready);
  auto r1 = first.get();
  ASSERT_FALSE(r1);
  EXPECT_EQ(r1.error().message(), "channel closed");

  // The server's first answer completes the second request; its second answer finds the
  // slot empty and is dropped, so it cannot complete a later request.
  peer->send(chat_answer());
  auto r2 = second.get();
  EXPECT_TRUE(r2) << r2.error().one_line();
  peer->send(chat_answer());
  sync();
  auto third = spawn(client->request(chat("three"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  peer->send(chat_answer("muted"));
  auto r3 = third.get();
  ASSERT_FALSE(r3);
  EXPECT_EQ(r3.error().message(), "muted");
}

// A refusal's reason is the server's text: control characters and a NUL in it come out
// escaped, so they reach no log line or dialog as they are.
TEST_F(Requests, AServersReasonIsQuotedEscaped) {
  connect();
  auto pending = spawn(client->request(chat("hi"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  peer->send(chat_answer(std::string("muted\x1b[2J\0\r\n", 12)));
  auto r = pending.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "muted\\x1B[2J\\x00\\x0D\\x0A");
  EXPECT_TRUE(support::testing::is_plain_text(r.error().message()));
}

TEST_F(Requests, ALateAnswerIsDroppedAfterTheTimeout) {
  connect();
  auto waiting = spawn(client->request(chat("hi"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  ASSERT_TRUE(clock->wait_for_sleepers(2));  // the heartbeat's and the request's
  clock->advance(6999ms);
  EXPECT_EQ(waiting.wait_for(30ms), std::future_status::timeout) << "gave up before 7 s";
  clock->advance(1ms);
  auto r = waiting.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "timeout");

  clock->advance(1s);  // the answer comes 8 s after the request
  peer->send(chat_answer());
  sync();
  auto next = spawn(client->request(chat("again"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  peer->send(chat_answer("own answer"));
  auto r2 = next.get();
  ASSERT_FALSE(r2);
  EXPECT_EQ(r2.error().message(), "own answer");
}

TEST_F(Requests, AuthenticateSetsMeAndReplacesTheRoom) {
  connect();
  const tarvo_mp_common::UserInfo me{7, "me", false};
  tarvo_mp_common::ClientRoomState room;
  room.id = room_id("r1");
  room.is_host = true;
  room.users = {{7, me}};

  auto with_room = spawn(client->authenticate("token"));
  auto sent = next_request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, CC(CC::Authenticate{*tarvo_mp_common::Varchar<32>::try_from("token")}));
  peer->send(SC::Authenticate{tarvo_mp_common::AuthenticateResult(std::pair(me, room))});
  ASSERT_TRUE(with_room.get());
  EXPECT_EQ(client->blocking_me(), me);
  EXPECT_EQ(client->blocking_state(), room);

  // An answer without a room leaves none, whatever there was.
  auto without = spawn(client->authenticate("token"));
  ASSERT_TRUE(next_request());
  peer->send(SC::Authenticate{tarvo_mp_common::AuthenticateResult(
      std::pair(tarvo_mp_common::UserInfo{7, "me2", false}, std::nullopt))});
  ASSERT_TRUE(without.get());
  EXPECT_EQ(client->blocking_state(), std::nullopt);
  EXPECT_EQ(client->blocking_me()->name, "me2");

  // A refusal is the server's text and changes nothing.
  auto refused = spawn(client->authenticate("token"));
  ASSERT_TRUE(next_request());
  peer->send(SC::Authenticate{tarvo_mp_common::AuthenticateResult(std::unexpect, "bad token")});
  auto r = refused.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "bad token");
  EXPECT_EQ(client->blocking_me()->name, "me2");
}

TEST_F(Requests, ATokenOverThirtyTwoBytesIsNeverSent) {
  tarvo_log::LogCapture capture;
  connect();
  const std::string token(33, 't');
  auto r = run(client->authenticate(token));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "string too long");
  EXPECT_TRUE(peer->silent_for(50ms));
  for (const auto& record : capture.records()) {
    for (const auto& [name, value] : record.fields)
      EXPECT_EQ(value.find(token.substr(0, 20)), std::string::npos);
  }
}

TEST_F(Requests, JoinRoomBuildsTheRoomFromTheAnswer) {
  connect();
  auto joined = spawn(client->join_room(room_id("lobby"), false));
  auto sent = next_request();
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, CC(CC::JoinRoom{room_id("lobby"), false}));
  tarvo_mp_common::JoinRoomResponse response;
  response.state = tarvo_mp_common::RoomState::WaitingForReady{};
  response.live = true;
  response.users = {{1, "a", false}, {2, "b", false}, {1, "c", true}};
  peer->send(SC::JoinRoom{tarvo_mp_common::Answer<tarvo_mp_common::JoinRoomResponse>(response)});
  ASSERT_TRUE(joined.get());

  EXPECT_EQ(client->blocking_room_id(), room_id("lobby"));
  EXPECT_EQ(client->blocking_room_state(),
            tarvo_mp_common::RoomState(tarvo_mp_common::RoomState::WaitingForReady{}));
  EXPECT_EQ(run(client->room_state()),
            tarvo_mp_common::RoomState(tarvo_mp_common::RoomState::WaitingForReady{}));
  EXPECT_EQ(client->blocking_is_host(), false);
  EXPECT_EQ(client->blocking_is_ready(), false);
  const auto state = client->blocking_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->live);
  EXPECT_FALSE(state->locked || state->cycle);
  EXPECT_EQ(state->users.size(), 2u);
  EXPECT_EQ(client->user_name(1), "c") << "a later entry of the same id replaces an earlier one";
  EXPECT_EQ(client->user_name(99), "?");
  EXPECT_EQ(client->blocking_user_name(99), std::nullopt);
}

TEST_F(Requests, AccessorsOutsideARoomAndTakingMessagesTwice) {
  connect();
  EXPECT_EQ(client->blocking_state(), std::nullopt);
  EXPECT_EQ(client->blocking_is_host(), std::nullopt);
  EXPECT_EQ(client->blocking_is_ready(), std::nullopt);
  EXPECT_EQ(client->user_name(1), "?");
  EXPECT_EQ(run(client->room_state()), std::nullopt);
  EXPECT_EQ(client->blocking_me(), std::nullopt);
  EXPECT_EQ(client->ping(), std::nullopt);

  for (int i = 0; i < 3; ++i)
    peer->send(SC::Message{tarvo_mp_common::Message::Chat{i, "m" + std::to_string(i)}});
  settle();
  const auto got = client->blocking_take_messages();
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(got[i], tarvo_mp_common::Message(tarvo_mp_common::Message::Chat{i, "m" + std::to_string(i)}));
  EXPECT_TRUE(client->blocking_take_messages().empty());
}

TEST_F(Requests, BlockingAccessorsPanicOnARuntimeWorker) {
  connect();
  support::testing::QuietPanics quiet;
  auto message = run([](mpc::MpClient* c) -> asio::awaitable<std::string> {
    co_return support::testing::panic_message([&] { (void)c->blocking_state(); });
  }(client.get()));
  EXPECT_NE(message.find("runtime worker"), std::string::npos) << message;
}

TEST_F(Requests, AfterTheLoopEndsRequestsFailAtOnce) {
  tarvo_log::LogCapture capture;
  connect();
  auto waiting = spawn(client->request(chat("hi"), mpc::ReplyKind::Chat));
  ASSERT_TRUE(next_request());
  peer->close();
  // No time passes on the clock: the waiting request ends because the loop did.
  ASSERT_EQ(waiting.wait_for(support::testing::kHangLimit), std::future_status::ready);
  auto r = waiting.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "connection closed");
  EXPECT_TRUE(client->is_closed());
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "receive loop ended: "));

  auto later = run(client->request(chat("again"), mpc::ReplyKind::Chat));
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().message(), "connection closed");
  auto auth = run(client->authenticate("t"));
  ASSERT_FALSE(auth);
  EXPECT_EQ(auth.error().message(), "connection closed");
}

TEST_F(Requests, AnAnswerBeforeTheCommandIsQueuedStillFindsItsRequest) {
  connect();
  // The peer stops reading, so the send task stalls on a large command and the queue
  // fills up: the next request waits to queue its command.
  peer->stall();
  std::vector<tarvo_mp_common::TouchFrame> frames(1500);
  for (auto& f : frames) f.points.assign(255, {std::int8_t{1}, tarvo_mp_common::CompactPos(1.0f, 2.0f)});
  const CC big =
      CC::Touches{std::make_shared<const std::vector<tarvo_mp_common::TouchFrame>>(std::move(frames))};
  // Full, and still full a while later: the connection's buffers have filled up too.
  bool stuck = false;
  for (int i = 0; i < 500 && !stuck; ++i) {
    while (client->stream()->try_send(big)) {
    }
    std::this_thread::sleep_for(20ms);
    stuck = !client->stream()->try_send(big);
  }
  ASSERT_TRUE(stuck);
  auto waiting = spawn(client->request(chat("hi"), mpc::ReplyKind::Chat));
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  // Its slot was filled before the command went into the queue, so this answer is its,
  // once the connection drains and the command has been queued.
  peer->send(chat_answer("early"));
  sync();
  peer->resume_discarding();
  ASSERT_EQ(waiting.wait_for(support::testing::kHangLimit), std::future_status::ready);
  auto r = waiting.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "early");
}

// The runtime taken down while a request waits for its answer, the request's frame holding
// the last reference to the client: the client goes with the frame, and its unanswered
// reply slot must not hand "channel closed" to the wait the runtime has already abandoned.
TEST(RequestsTeardown, ARuntimeTakenDownUnderAWaitingRequestFreesItsClient) {
  tarvo_mp_common::testing::FakeServer server;
  std::shared_ptr<tarvo_mp_common::testing::FakePeer> peer;
  std::weak_ptr<tarvo_mp_client::MpClient> gone;
  {
    support::Runtime rt;
    auto resolver = std::make_shared<tarvo_mp_client::testing::FakeResolver>();
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
    tarvo_mp_client::MpClient::Options o;
    o.resolver = resolver;
    o.clock = std::make_shared<tarvo_mp_client::testing::ManualClock>();
    o.heartbeat_interval = std::chrono::hours(1);
    auto made =
        asio::co_spawn(rt.executor(),
                       tarvo_mp_client::MpClient::connect("127.0.0.1:" + std::to_string(server.port()), o),
                       asio::use_future)
            .get();
    ASSERT_TRUE(made) << made.error().one_line();
    gone = *made;
    peer = server.accept();
    ASSERT_TRUE(peer);
    asio::co_spawn(
        rt.executor(),
        [c = std::move(*made)]() -> asio::awaitable<void> {
          (void)co_await c->request(chat("held"), tarvo_mp_client::ReplyKind::Chat);
        },
        asio::detached);
    std::optional<CC> sent;
    while ((sent = peer->next()) && std::holds_alternative<CC::Ping>(sent->value)) {
    }
    ASSERT_TRUE(sent) << "the request never reached the server";
  }
  EXPECT_TRUE(gone.expired());
}

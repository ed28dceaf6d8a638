// The live relay of a room play on a real client against the scripted server: compact
// touch ids, the send limits, the batches of judgements, the last partial batch, a full
// send queue and reconnection.

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "app/scene/song/jobs.h"
#include "app/scene/song/play.h"
#include "fixture.h"
#include "log/log.h"
#include "mp-client/client.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"

namespace {

using namespace std::chrono_literals;
namespace mp = tarvo_mp_common;
namespace mpc = tarvo_mp_client;
namespace mpt = tarvo_mp_common::testing;
using CC = mp::ClientCommand;
using SC = mp::ServerCommand;
using framework::TouchPhase;
using play::judge::HoldStart;
using play::judge::JudgeLogEntry;
using play::judge::Judgement;
using tarvo::scene::LiveRelay;

// The default y of 0.25 becomes 0.5 on the wire, because frame() passes an aspect ratio of 2. That
// is why point() has 0.5 as its own default.
framework::Touch touch(std::uint64_t id, TouchPhase phase, float x = 0.5f, float y = 0.25f) {
  framework::Touch t;
  t.id = id;
  t.phase = phase;
  t.position = {x, y};
  return t;
}

// The test thread plays two parts: it feeds frames to the relay and reads, as the server, what the
// client sends. Time comes in two kinds: the relay goes by the time passed to update(), and the
// heartbeat by the manual clock.
class Relay : public songtest::ServiceTest {
 protected:
  void SetUp() override {
    songtest::ServiceTest::SetUp();
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
    mpc::MpClient::Options o;
    o.resolver = resolver;
    // With a manual clock the heartbeat moves only when a test advances it, so slow runs don't
    // cause missed pings.
    o.clock = clock;
    o.heartbeat_interval = 3s;
    // The connect coroutine runs on the runtime's executor while get() blocks this thread until it
    // has ended.
    auto made = asio::co_spawn(rt.executor(), mpc::MpClient::connect(address(), o), asio::use_future).get();
    ASSERT_TRUE(made) << made.error().one_line();
    client = *made;
    peer = server.accept();
    ASSERT_TRUE(peer && peer->version() == 1);
  }
  // The relay goes first, since dropping it sends what it still holds and needs the client for
  // that. The peer goes last, so the connection has its other end until then.
  void TearDown() override {
    relay.reset();
    client.reset();
    peer.reset();
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(server.port()); }

  // Without an argument the reconnect function is empty, which suits the tests whose client stays
  // healthy.
  LiveRelay& make(LiveRelay::Reconnect reconnect = {}) {
    relay.emplace(client, address(), std::move(reconnect));
    return *relay;
  }
  // One update of the relay at play time t. The 2.0 is the aspect ratio that scales y.
  void frame(double t, std::vector<framework::Touch> touches = {}, std::vector<JudgeLogEntry> judged = {},
             bool ended = false) {
    relay->update(t, 2.0f, touches, judged, ended);
  }

  // The client's next command that is not a heartbeat.
  std::optional<CC> next(std::chrono::milliseconds limit = 5000ms, mpt::FakePeer* from = nullptr) {
    // The limit applies to each receive, so a skipped Ping starts the wait anew and the whole call
    // can take longer than the limit.
    for (;;) {
      auto c = (from ? from : peer.get())->next(limit);
      if (!c || !std::holds_alternative<CC::Ping>(c->value)) return c;
    }
  }
  // True when no Judges arrives within `quiet`.
  bool no_judges_for(std::chrono::milliseconds quiet) {
    // Any other command, such as a batch of touches, starts the quiet time again.
    for (;;) {
      auto c = next(quiet);
      if (!c) return true;
      if (std::holds_alternative<CC::Judges>(c->value)) return false;
    }
  }
  std::vector<mp::TouchFrame> next_touches() {
    auto c = next();
    if (!c || !std::holds_alternative<CC::Touches>(c->value)) {
      // Notes the failure and returns an empty list, as an ASSERT can't be used in a function that
      // returns a value. The caller's comparison then fails as well, and nothing is read from the
      // wrong alternative.
      ADD_FAILURE() << "no Touches";
      return {};
    }
    return *std::get<CC::Touches>(c->value).frames;
  }
  // The next Judges, skipping the touch batches the timer sends meanwhile.
  std::vector<mp::JudgeEvent> next_judges() {
    auto c = next();
    while (c && std::holds_alternative<CC::Touches>(c->value)) c = next();
    if (!c || !std::holds_alternative<CC::Judges>(c->value)) {
      ADD_FAILURE() << "no Judges";
      return {};
    }
    return *std::get<CC::Judges>(c->value).judges;
  }

  // Members are destroyed in reverse order, so the runtime stays entered until the server, client
  // and relay below are gone.
  support::Runtime::EnterGuard guard = rt.enter();
  mpt::FakeServer server;
  std::shared_ptr<mpc::testing::ManualClock> clock = std::make_shared<mpc::testing::ManualClock>();
  std::shared_ptr<mpc::testing::FakeResolver> resolver = std::make_shared<mpc::testing::FakeResolver>();
  std::shared_ptr<mpc::MpClient> client;
  std::shared_ptr<mpt::FakePeer> peer;
  std::optional<LiveRelay> relay;
};

}  // namespace

namespace tarvo_mp_common {
// These printers stand in the namespace of the types because gtest finds PrintTo through
// argument-dependent lookup. The id is cast to int since an eight-bit one would print as a
// character.
void PrintTo(const TouchFrame& f, std::ostream* os) {
  *os << "{" << f.time << ":";
  for (const auto& [id, pos] : f.points) *os << " " << int(id) << "@" << pos.x() << "," << pos.y();
  *os << "}";
}
void PrintTo(const JudgeEvent& e, std::ostream* os) {
  *os << "{" << e.time << " " << e.line_id << "/" << e.note_id << " " << int(e.judgement) << "}";
}
}  // namespace tarvo_mp_common

namespace {

mp::TouchPoint point(std::int8_t id, float x = 0.5f, float y = 0.5f) { return {id, mp::CompactPos(x, y)}; }

// Touch 100 takes id 0 and touch 200 takes id 1. The end of 100 is sent as ~0, which is -1, and
// frees 0 for touch 300. The cancel of 200 goes out as ~1, or -2. One touch, 300, is left at the
// end.
TEST_F(Relay, TouchIdsAreTheLowestFreeAndEndedOnesAreComplemented) {
  make();
  frame(0.1, {touch(100, TouchPhase::Started), touch(200, TouchPhase::Started, -0.5f, 0.1f)});
  // The stationary touch adds no point, so the frame at 0.2 holds only the end.
  frame(0.2, {touch(100, TouchPhase::Ended), touch(200, TouchPhase::Stationary)});
  // Two live touches would share id 1 if a new one took the map's size.
  frame(0.3, {touch(300, TouchPhase::Started)});
  frame(0.4, {touch(200, TouchPhase::Cancelled)});
  EXPECT_TRUE(peer->silent_for(100ms)) << "nothing before a second has passed";
  // Carries no touches and serves to move time past one second, which releases the four frames
  // held so far. It adds no frame of its own.
  frame(1.01);
  const std::vector<mp::TouchFrame> want{{0.1f, {point(0), point(1, -0.5f, 0.2f)}},
                                         {0.2f, {point(~0)}},
                                         {0.3f, {point(0)}},
                                         {0.4f, {point(~1)}}};
  EXPECT_EQ(next_touches(), want) << "y is scaled by the aspect ratio";
  EXPECT_EQ(relay->live_touch_ids(), 1u);
}

// Ids are signed bytes and ends use the complement, so 0 to 127 are for live touches and -1 to
// -128 for their ends. That leaves 128 ids, and one touch more has to go without instead of
// sharing one.
TEST_F(Relay, AllCompactIdsTakenGivesNoPoint) {
  make();
  std::vector<framework::Touch> many;
  for (std::uint64_t id = 0; id < 129; ++id) many.push_back(touch(1000 + id, TouchPhase::Started));
  frame(0.1, many);
  frame(1.2);
  const auto frames = next_touches();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].points.size(), 128u) << "the 129th touch gets no id";
  EXPECT_EQ(frames[0].points.back().first, 127);
}

// The move at 0.14 comes 40 ms after the sent start and is dropped. The one at 0.17 is 70 ms after
// it and goes. The end at 0.21 is only 40 ms after that move but can't be dropped, or the finger
// would stay down for those watching.
TEST_F(Relay, MovesAreSentAtMostEveryFiftyMilliseconds) {
  make();
  frame(0.10, {touch(1, TouchPhase::Started)});
  frame(0.14, {touch(1, TouchPhase::Moved)});
  frame(0.17, {touch(1, TouchPhase::Moved, 0.6f)});
  frame(0.20, {touch(1, TouchPhase::Stationary)});
  frame(0.21, {touch(1, TouchPhase::Ended, 0.7f)});
  frame(1.5);
  const std::vector<mp::TouchFrame> want{
      {0.10f, {point(0)}}, {0.17f, {point(0, 0.6f)}}, {0.21f, {point(~0, 0.7f)}}};
  EXPECT_EQ(next_touches(), want) << "an end is always sent";
}

TEST_F(Relay, AnEmptyFrameAfterASecondAndABatchOverTwentyFrames) {
  make();
  // Nothing is sent for an idle frame within the first second. At 1.25 a frame without points goes
  // out, so the receiver still sees time move on.
  frame(0.5);
  EXPECT_TRUE(peer->silent_for(100ms));
  frame(1.25);
  EXPECT_EQ(next_touches(), (std::vector<mp::TouchFrame>{{1.25f, {}}}));

  // 21 frames in a tenth of a second go out at once, before the second is up.
  for (int k = 0; k < 20; ++k) frame(1.3 + 0.001 * k, {touch(50 + k, TouchPhase::Started)});
  EXPECT_TRUE(peer->silent_for(100ms)) << "20 frames wait";
  // Only 0.15 s have passed since the last batch, so it is the count of 21 frames, and not the
  // time, that sends this one.
  frame(1.4, {touch(90, TouchPhase::Started)});
  EXPECT_EQ(next_touches().size(), 21u);
}

// Two limits work side by side: a batch goes when it holds more than ten judgements, or when its
// oldest entry is more than 0.6 s old.
TEST_F(Relay, JudgementsGoInBatchesOfElevenOrAfterSixTenths) {
  make();
  std::vector<JudgeLogEntry> ten;
  for (std::uint32_t n = 0; n < 10; ++n) ten.push_back({0.5, 0, n, Judgement::Perfect});
  // Ten entries that are 0.1 s old meet neither limit. The single one of the next frame makes
  // eleven and sends all of them together, in order.
  frame(0.6, {}, ten);
  frame(0.7, {}, {{0.7, 1, 0, HoldStart{true}}});
  auto judges = next_judges();
  ASSERT_EQ(judges.size(), 11u) << "more than ten go at once";
  EXPECT_EQ(judges.back().judgement, mp::Judgement::HoldPerfect);
  EXPECT_EQ(judges.back().line_id, 1u);

  // A hold's start has judgements of its own on the wire: HoldStart{true} becomes HoldPerfect and
  // HoldStart{false} becomes HoldGood.
  frame(0.8, {}, {{0.8, 2, 3, HoldStart{false}}, {0.8, 2, 4, Judgement::Miss}});
  frame(1.4);
  // Only judgements are checked for here, as more than a second has passed by 1.4 and a batch of
  // touches may go out.
  EXPECT_TRUE(no_judges_for(100ms)) << "0.6 s after the oldest is not yet past it";
  // The oldest entry is from 0.8 and so 0.61 s old, just past the limit; both waiting entries
  // leave together.
  frame(1.41);
  judges = next_judges();
  const std::vector<mp::JudgeEvent> want{{0.8f, 2, 3, mp::Judgement::HoldGood},
                                         {0.8f, 2, 4, mp::Judgement::Miss}};
  EXPECT_EQ(judges, want);
}

// At 0.2 s neither batch has reached a limit, so it is the ended flag that sends them, touches
// before judgements. After that the relay is closed for good: a later frame is ignored even if it
// is flagged as ended too, and the destructor has nothing left to send.
TEST_F(Relay, TheEndSendsThePartialBatchesOnce) {
  make();
  frame(0.1, {touch(1, TouchPhase::Started)}, {{0.1, 0, 0, Judgement::Good}});
  frame(0.2, {touch(1, TouchPhase::Ended)}, {{0.2, 0, 1, Judgement::Bad}}, true);
  const std::vector<mp::TouchFrame> touches{{0.1f, {point(0)}}, {0.2f, {point(~0)}}};
  EXPECT_EQ(next_touches(), touches);
  EXPECT_EQ(next_judges().size(), 2u);
  frame(5.0, {touch(2, TouchPhase::Started)}, {{5.0, 0, 2, Judgement::Miss}}, true);
  relay.reset();
  EXPECT_TRUE(peer->silent_for(200ms)) << "nothing after the end, nor when dropped";
}

TEST_F(Relay, ADroppedRelaySendsWhatItHolds) {
  make();
  frame(0.1, {touch(1, TouchPhase::Started)}, {{0.1, 0, 0, Judgement::Perfect}});
  EXPECT_TRUE(peer->silent_for(100ms));
  // The destructor sends both partial batches, in the same order as at a normal end.
  relay.reset();  // a quit or a retry before the last note
  EXPECT_EQ(next_touches().size(), 1u);
  EXPECT_EQ(next_judges().size(), 1u);
  EXPECT_TRUE(peer->silent_for(200ms));
}

TEST_F(Relay, AFullQueueDropsBatchesWithoutWaiting) {
  make();
  // Atomic, so the count holds whichever thread writes the log line.
  std::atomic<std::size_t> dropped{0};
  tarvo_log::LogCapture capture([&](const tarvo_log::LogRecord& r) {
    if (r.level == tarvo_log::Level::Warn && r.message && r.message->find("dropped") != std::string::npos)
      ++dropped;
  });
  peer->stall();
  std::vector<framework::Touch> moving;
  // These touches have no start before them, yet a move is enough to be given an id. 128 of them
  // fill each frame to its limit, so the queue fills up sooner.
  for (std::uint64_t id = 0; id < 128; ++id) moving.push_back(touch(id, TouchPhase::Moved));
  // Each call sends a frame of 128 points; the stalled peer lets the socket and then the
  // queue fill up, and every call still returns.
  double t = 0;
  auto drops = [&] { return dropped.load(); };
  // The bound ends the test with a failure if the queue never fills. Each step of 1.1 s is past
  // both the 50 ms limit for moves and the one second limit for a batch, so every call has
  // something to send.
  for (int i = 0; i < 200000 && drops() == 0; ++i) {
    t += 1.1;
    frame(t, moving);
  }
  ASSERT_EQ(drops(), 1u) << "the queue never filled";
  // These batches are dropped as well while the peer is stalled, but a long stall must not flood
  // the log.
  for (int i = 0; i < 50; ++i) frame(t += 1.1, moving);
  EXPECT_EQ(drops(), 1u) << "one warning per relay";
}

// The relay notices the missed heartbeat in update(), starts a reconnect task and looks at it
// again in later updates. A failed task makes way for a new one; a successful one swaps the
// client. Control thus moves on only as long as frames keep coming.
TEST_F(Relay, ALostClientIsReplacedThroughTheReconnection) {
  api.route("GET", "/tarvo-api/me", tarvo::testing::FakeAnswer{200, R"({"id":7,"name":"mira"})"});
  log_in("tok");
  tarvo_log::LogCapture capture;
  std::vector<std::string> attempts;
  bool fail_first = true;
  make([&](std::string address) {
    attempts.push_back(address);
    // exchange() returns true once and leaves false behind, so the first attempt fails and every
    // later one really connects.
    if (std::exchange(fail_first, false)) {
      // The lambda is a temporary that is gone before its coroutine has finished, so it must not
      // capture anything; captures would dangle.
      return std::make_unique<LiveRelay::ReconnectTask>(
          []() -> asio::awaitable<support::Result<std::shared_ptr<mpc::MpClient>>> {
            co_return support::fail("server away");
          }());
    }
    return std::make_unique<LiveRelay::ReconnectTask>(
        tarvo::scene::reconnect_room_client(std::move(address)));
  });
  frame(0.1);
  EXPECT_TRUE(attempts.empty()) << "a healthy client";

  // A Ping without its Pong: one missed heartbeat.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  // One heartbeat interval, which makes the client send its Ping.
  clock->advance(3s);
  // Reads from the peer directly, because the helper next() would skip the very Ping that is
  // wanted here.
  auto ping = peer->next();
  ASSERT_TRUE(ping && std::holds_alternative<CC::Ping>(ping->value));
  // The client has to be asleep on the clock again, now waiting for the Pong, before time moves
  // on; otherwise the advance could come too early to end that wait.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(2s);
  ASSERT_TRUE(songtest::eventually([&] { return client->ping_fail_count() != 0; }));

  double t = 1.0;
  frame(t);
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "lost connection, auto re-connect"));
  ASSERT_EQ(attempts, std::vector<std::string>{address()});
  ASSERT_TRUE(songtest::eventually([&] {
    // Every poll runs a frame, since the result of the task is picked up in update().
    frame(t += 0.01);
    return capture.contains(tarvo_log::Level::Warn, "failed to reconnect");
  }));
  // Still lost: the next call tries again, this time for real.
  frame(t += 0.01);
  ASSERT_EQ(attempts.size(), 2u);
  auto fresh = server.accept();
  ASSERT_TRUE(fresh && fresh->version() == 1);
  // The new connection has to log in first, with the token that log_in() stored.
  auto auth = fresh->next();
  ASSERT_TRUE(auth);
  EXPECT_EQ(*auth, CC(CC::Authenticate{*mp::Varchar<32>::try_from("tok")}));
  fresh->send(
      SC::Authenticate{mp::AuthenticateResult(std::pair(mp::UserInfo{7, "mira", false}, std::nullopt))});
  ASSERT_TRUE(songtest::eventually([&] {
    frame(t += 0.01);
    // The fixture still holds the lost client, so a different pointer means that the relay has
    // taken the new one.
    return relay->client() != client;
  }));
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "reconnected!"));
  EXPECT_EQ(attempts.size(), 2u);

  // What follows goes to the new connection.
  std::vector<JudgeLogEntry> eleven(11, JudgeLogEntry{t, 0, 0, Judgement::Perfect});
  // Eleven judgements are over the limit of ten and leave at once, without waiting 0.6 s.
  frame(t += 0.01, {}, eleven);
  auto judged = next(5000ms, fresh.get());
  ASSERT_TRUE(judged && std::holds_alternative<CC::Judges>(judged->value));
}

}  // namespace

// Only a room whose play has gone live is relayed: no client, no room, or a room still
// waiting gives no relay, and the relay of a live room speaks through the room's client.
TEST_F(Relay, OnlyALiveRoomIsRelayed) {
  EXPECT_EQ(tarvo::scene::room_relay(nullptr), nullptr);
  EXPECT_EQ(tarvo::scene::room_relay(client), nullptr) << "outside a room";
  // The same client joins twice, first with an answer that says waiting and then with one that
  // says live, so only the live flag differs.
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live room" : "waiting room");
    // The join runs on the runtime and the future is kept for later: calling get() here would
    // block the thread that has to send the server's answer.
    auto joined =
        asio::co_spawn(rt.executor(), client->join_room(*mp::RoomId::try_from("r"), false), asio::use_future);
    auto request = next();
    ASSERT_TRUE(request && std::holds_alternative<CC::JoinRoom>(request->value));
    mp::JoinRoomResponse response;
    response.live = live;
    peer->send(SC::JoinRoom{mp::Answer<mp::JoinRoomResponse>(response)});
    auto r = joined.get();
    ASSERT_TRUE(r) << r.error().one_line();
    auto made = tarvo::scene::room_relay(client);
    ASSERT_EQ(made != nullptr, live);
    if (made) {
      EXPECT_EQ(made->client(), client);
    }
  }
}

// The heartbeat on the hand-moved clock: when Pings go out, how misses are counted, and
// a Pong that comes too late.
#include <gtest/gtest.h>

#include "common/harness.h"
#include "log/log.h"

using namespace harness;

namespace {

using Heartbeat = ClientHarness;

std::size_t timeouts(const tarvo_log::LogCapture& capture) {
  std::size_t n = 0;
  for (const auto& r : capture.records()) {
    if (r.level == tarvo_log::Level::Warn && r.message == "heartbeat timeout") ++n;
  }
  return n;
}

}  // namespace

TEST_F(Heartbeat, PingsMissesAndALatePong) {
  tarvo_log::LogCapture capture;
  connect(options(3s));
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(2900ms);
  EXPECT_TRUE(peer->silent_for(50ms)) << "a Ping before 3 s";
  clock->advance(100ms);
  auto ping = peer->next();
  ASSERT_TRUE(ping);
  EXPECT_EQ(*ping, CC(CC::Ping{}));

  // No Pong within 2 s: one miss, one warning, and a round trip of the full wait.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(2s);
  ASSERT_TRUE(eventually([&] { return client->ping_fail_count() == 1; }));
  EXPECT_EQ(timeouts(capture), 1u);
  ASSERT_TRUE(eventually([&] { return client->ping().has_value(); }));
  EXPECT_EQ(*client->ping(), 2s);
  ASSERT_TRUE(clock->wait_for_sleepers(1));  // the pause before the next Ping

  // The Pong arrives 2.5 s after its Ping, while nobody waits: the next wait is met at
  // once, without the clock moving, and the count goes back to 0.
  clock->advance(500ms);
  peer->send(SC::Pong{});
  sync();
  clock->advance(2500ms);  // the next Ping is due 3 s after the miss
  ASSERT_TRUE(peer->next());
  ASSERT_TRUE(eventually([&] { return client->ping_fail_count() == 0; }));
  EXPECT_EQ(timeouts(capture), 1u);
  EXPECT_EQ(*client->ping(), 0s);
}

TEST(HeartbeatCount, StopsAt255) {
  // A real clock with no pause and a 1 ms wait: a few hundred misses in well under a
  // second, against a server that never answers.
  support::Runtime rt;
  mpt::FakeServer server;
  mpc::MpClient::Options options;
  auto resolver = std::make_shared<mpc::testing::FakeResolver>();
  resolver->set_host("h", {{asio::ip::make_address("127.0.0.1"), server.port()}});
  options.resolver = resolver;
  options.heartbeat_interval = 0ms;
  options.pong_timeout = 1ms;
  tarvo_log::LogCapture capture;
  auto made = asio::co_spawn(rt.executor(), mpc::MpClient::connect("h:1", options), asio::use_future).get();
  ASSERT_TRUE(made) << made.error().one_line();
  auto client = std::move(*made);
  auto peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(eventually([&] { return timeouts(capture) >= 300; }));
  EXPECT_EQ(client->ping_fail_count(), 255) << "the count wrapped";
}

TEST(HeartbeatCount, ADroppedClientStopsItsTasks) {
  // Dropped while the heartbeat, the send task and the receive loop all run: the
  // connection ends at once, with no clock moving.
  support::Runtime rt;
  mpt::FakeServer server;
  auto clock = std::make_shared<mpc::testing::ManualClock>();
  auto resolver = std::make_shared<mpc::testing::FakeResolver>();
  resolver->set_host("h", {{asio::ip::make_address("127.0.0.1"), server.port()}});
  mpc::MpClient::Options options;
  options.resolver = resolver;
  options.clock = clock;
  auto made = asio::co_spawn(rt.executor(), mpc::MpClient::connect("h:1", options), asio::use_future).get();
  ASSERT_TRUE(made);
  auto client = std::move(*made);
  auto peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  // Accessors race the loop while the server streams commands at it.
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i) {
      (void)client->blocking_state();
      (void)client->blocking_take_messages();
    }
  });
  for (int i = 0; i < 200; ++i) peer->send(SC::Message{tarvo_mp_common::Message::Ready{i}});
  reader.join();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(client->stream()->try_send(CC::Ready{}));
  client.reset();
  EXPECT_TRUE(peer->ended());
  EXPECT_TRUE(eventually([&] { return clock->sleepers() == 0; })) << "the heartbeat still sleeps";
}

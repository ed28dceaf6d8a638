#pragma once
// A client on its own runtime against the scripted fake server on loopback, with the
// hand-moved clock and the table resolver.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "mp-client/client.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"
#include "support/runtime.h"
#include "support/testing/eventually.h"

namespace harness {

namespace mp = tarvo_mp_common;
namespace mpc = tarvo_mp_client;
namespace mpt = tarvo_mp_common::testing;
using namespace std::chrono_literals;
using CC = mp::ClientCommand;
using SC = mp::ServerCommand;

using support::testing::eventually;

inline mp::RoomId room_id(const char* text) { return *mp::RoomId::try_from(text); }

class ClientHarness : public ::testing::Test {
 protected:
  support::Runtime rt;
  mpt::FakeServer server;
  std::shared_ptr<mpc::testing::ManualClock> clock = std::make_shared<mpc::testing::ManualClock>();
  std::shared_ptr<mpc::testing::FakeResolver> resolver = std::make_shared<mpc::testing::FakeResolver>();
  std::shared_ptr<mpc::MpClient> client;
  std::shared_ptr<mpt::FakePeer> peer;

  // The heartbeat stays out of the way unless a test asks for it.
  mpc::MpClient::Options options(std::chrono::nanoseconds heartbeat = std::chrono::hours(1)) {
    mpc::MpClient::Options o;
    o.resolver = resolver;
    o.clock = clock;
    o.heartbeat_interval = heartbeat;
    return o;
  }

  template <class T>
  std::future<T> spawn(asio::awaitable<T> job) {
    return asio::co_spawn(rt.executor(), std::move(job), asio::use_future);
  }
  template <class T>
  T run(asio::awaitable<T> job) {
    return spawn(std::move(job)).get();
  }

  // Connects to the fake server by address and takes the connection on its side.
  void connect(mpc::MpClient::Options o) {
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
    auto made = run(mpc::MpClient::connect("127.0.0.1:" + std::to_string(server.port()), std::move(o)));
    ASSERT_TRUE(made) << made.error().one_line();
    client = *made;
    peer = server.accept();
    ASSERT_TRUE(peer);
    ASSERT_EQ(peer->version(), 1);
  }
  void connect() { connect(options()); }

  // Everything the peer sent before has been applied once this returns: commands are
  // applied in order, and the marker is the last of them.
  std::vector<mp::Message> sync() {
    peer->send(SC::Message{mp::Message::GameEnd{}});
    std::vector<mp::Message> got;
    EXPECT_TRUE(eventually([&] {
      for (auto& m : client->blocking_take_messages()) got.push_back(std::move(m));
      return !got.empty() && std::holds_alternative<mp::Message::GameEnd>(got.back().value);
    }));
    if (!got.empty()) got.pop_back();
    return got;
  }

  // The same without taking any message: live data of a player never seen before shows
  // that everything sent earlier has been applied.
  void settle() {
    const std::int32_t marker = next_marker_--;
    peer->send(SC::Touches{marker, std::make_shared<const std::vector<mp::TouchFrame>>()});
    EXPECT_TRUE(eventually([&] { return client->state()->live_player(marker) != nullptr; }));
  }

  // The next command of the client, skipping heartbeat Pings.
  std::optional<CC> next_request(std::chrono::milliseconds limit = support::testing::kHangLimit) {
    for (;;) {
      auto c = peer->next(limit);
      if (!c || !std::holds_alternative<CC::Ping>(c->value)) return c;
    }
  }

  std::int32_t next_marker_ = -1000;

  void TearDown() override {
    client.reset();
    peer.reset();
  }
};

}  // namespace harness

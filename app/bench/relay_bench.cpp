// One frame of the live relay during a room play: ten moving touches, no new judgements,
// a connected client on loopback. The relay's own work: compact ids, the send limits, the
// batches (a send every second of play time) and the non-blocking queue.
#include <benchmark/benchmark.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <string>
#include <vector>

#include "app/scene/song/play.h"
#include "mp-client/client.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"
#include "support/runtime.h"

namespace {

void BM_RelayFrameTenTouches(benchmark::State& state) {
  support::Runtime rt;
  auto entered = rt.enter();
  tarvo_mp_common::testing::FakeServer server;
  auto resolver = std::make_shared<tarvo_mp_client::testing::FakeResolver>();
  resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
  tarvo_mp_client::MpClient::Options options;
  options.resolver = resolver;
  options.heartbeat_interval = std::chrono::hours(1);
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  auto client =
      asio::co_spawn(rt.executor(), tarvo_mp_client::MpClient::connect(address, options), asio::use_future)
          .get();
  if (!client) {
    state.SkipWithError(client.error().one_line().c_str());
    return;
  }
  auto peer = server.accept();
  tarvo::scene::LiveRelay relay(*client, address);

  std::vector<framework::Touch> touches(10);
  for (std::size_t i = 0; i < touches.size(); ++i) {
    touches[i].id = 100 + i;
    touches[i].phase = framework::TouchPhase::Moved;
  }
  const std::vector<quil::judge::JudgeLogEntry> none;
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 240.0;
    for (auto& touch : touches) touch.position = {static_cast<float>(t) * 0.01f, 0.25f};
    relay.update(t, 16.0f / 9.0f, touches, none, false);
  }
}
BENCHMARK(BM_RelayFrameTenTouches);

}  // namespace

BENCHMARK_MAIN();

// The stream on loopback: queuing a shared 100-frame Touches from a thread outside the
// runtime, as the game does for live play data, and the round trip of a Ping answered by
// a Pong from a peer stream.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_future.hpp>

#include "mp-common/commands.h"
#include "mp-common/stream.h"

namespace mp = tarvo_mp_common;
using ClientStream = mp::MpStream<mp::ClientCommand, mp::ServerCommand>;
using ServerStream = mp::MpStream<mp::ServerCommand, mp::ClientCommand>;

namespace {

// A client stream and, on the other end of a loopback connection, a server stream that
// answers every Ping with a Pong and drops everything else.
struct Pair {
  support::Runtime rt;
  std::shared_ptr<ClientStream> client;
  std::shared_ptr<ServerStream> server;
  std::mutex mutex;
  std::condition_variable ponged;
  std::uint64_t pongs = 0;

  Pair() {
    asio::ip::tcp::acceptor acceptor(rt.executor(), {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket a(rt.executor()), b(rt.executor());
    a.connect(acceptor.local_endpoint());
    acceptor.accept(b);
    auto on_pong = [this](mp::ServerCommand c) -> asio::awaitable<void> {
      if (std::holds_alternative<mp::ServerCommand::Pong>(c.value)) {
        std::lock_guard lock(mutex);
        ++pongs;
        ponged.notify_all();
      }
      co_return;
    };
    auto made = asio::co_spawn(
        rt.executor(), ClientStream::create(mp::protocol_version, std::move(a), on_pong), asio::use_future);
    auto answer = [this](mp::ClientCommand c) -> asio::awaitable<void> {
      if (std::holds_alternative<mp::ClientCommand::Ping>(c.value))
        (void)co_await server->send(mp::ServerCommand::Pong{});
    };
    // The server side reads the client's version byte, so both set-ups run at once.
    auto accepted = asio::co_spawn(rt.executor(), ServerStream::create(std::nullopt, std::move(b), answer),
                                   asio::use_future);
    client = *made.get();
    server = *accepted.get();
  }
};

void BM_TrySendSharedTouches(benchmark::State& state) {
  Pair pair;
  std::vector<mp::TouchFrame> frames(100);
  for (auto& f : frames) f.points.assign(10, {std::int8_t{1}, mp::CompactPos(1.0f, 2.0f)});
  const auto shared = std::make_shared<const std::vector<mp::TouchFrame>>(std::move(frames));
  std::size_t refused = 0;
  for (auto _ : state) {
    // The benchmark thread is outside the runtime, like the window thread.
    if (!pair.client->try_send(mp::ClientCommand::Touches{shared})) {
      ++refused;
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // let the send task drain the queue
      state.ResumeTiming();
    }
  }
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_TrySendSharedTouches)->Iterations(20000);

void BM_PingPongRoundTrip(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) {
    std::uint64_t before;
    {
      std::lock_guard lock(pair.mutex);
      before = pair.pongs;
    }
    if (!pair.client->blocking_send(mp::ClientCommand::Ping{})) state.SkipWithError("send failed");
    std::unique_lock lock(pair.mutex);
    pair.ponged.wait(lock, [&] { return pair.pongs > before; });
  }
}
BENCHMARK(BM_PingPongRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

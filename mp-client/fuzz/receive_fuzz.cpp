// The input plays the server's side of a loopback connection to a real client: its bytes
// go through the receive loop and the dispatch into the client state. The loop may end
// only in the ways it is built to (a refused length, an undecodable packet, the end of
// the stream), and the client answers its accessors afterwards.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/use_future.hpp>

#include "log/log.h"
#include "mp-client/client.h"
#include "support/runtime.h"

namespace mp = tarvo_mp_common;
namespace mpc = tarvo_mp_client;

namespace {

struct World {
  support::Runtime rt;
  asio::ip::tcp::acceptor acceptor{rt.executor(), {asio::ip::make_address("127.0.0.1"), 0}};
};

World& world() {
  static World* w = new World();  // never destroyed: workers may still run at exit
  return *w;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::abort();
}

bool allowed_end(const std::string& message) {
  static const char* const reasons[] = {
      "receive loop ended: invalid length", "receive loop ended: data packet too large",
      "receive loop ended: undecodable packet", "receive loop ended: End of file"};
  for (const char* r : reasons) {
    if (message == r) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  tarvo_log::LogCapture capture;

  // The blocking steps go through the runtime and a future: the fuzzer's timer signal
  // interrupts a blocking connect or read on this thread ("Interrupted system call"),
  // while waiting on a future resumes.
  asio::ip::tcp::socket client_side(w.rt.executor());
  auto accepted = w.acceptor.async_accept(asio::use_future);
  client_side.async_connect(w.acceptor.local_endpoint(), asio::use_future).get();
  asio::ip::tcp::socket server_side = accepted.get();

  mpc::MpClient::Options options;
  options.heartbeat_interval = std::chrono::hours(1);
  auto made =
      asio::co_spawn(w.rt.executor(), mpc::MpClient::start(std::move(client_side), options), asio::use_future)
          .get();
  if (!made) fail("start failed: " + made.error().one_line());
  std::shared_ptr<mpc::MpClient> client = std::move(*made);

  std::uint8_t version = 0;
  asio::async_read(server_side, asio::buffer(&version, 1), asio::use_future).get();
  if (version != 1) fail("no version byte");
  asio::error_code ec;
  asio::write(server_side, asio::buffer(data, size), ec);
  server_side.shutdown(asio::socket_base::shutdown_send, ec);

  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!client->is_closed()) {
    if (std::chrono::steady_clock::now() > limit) fail("the receive loop did not end");
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  bool ended = false;
  for (const auto& r : capture.records()) {
    if (r.message && r.message->starts_with("receive loop ended: ")) {
      if (!allowed_end(*r.message)) fail("unexpected end: " + *r.message);
      ended = true;
    }
  }
  if (!ended) fail("closed without the warning");

  // Whatever the bytes did, the state answers and requests fail at once.
  (void)client->blocking_state();
  (void)client->blocking_room_id();
  (void)client->blocking_is_host();
  (void)client->blocking_me();
  (void)client->user_name(0);
  (void)client->blocking_take_messages();
  (void)client->state()->live_player_count();
  (void)client->ping();
  auto request =
      asio::co_spawn(w.rt.executor(), client->request(mp::ClientCommand::Ready{}, mpc::ReplyKind::Ready),
                     asio::use_future)
          .get();
  if (request || request.error().message() != "connection closed")
    fail("a request after the end did not fail");
  // Everything the client started lets go of its state once the heartbeat has seen the
  // cancellation; waiting for that keeps the leak check from taking every input for a leak.
  std::weak_ptr<mpc::MpClientState> state = client->state();
  client.reset();
  const auto released = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!state.expired()) {
    if (std::chrono::steady_clock::now() > released) fail("the client's tasks did not end");
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  return 0;
}

// The multiplayer panel's frame in a busy room.
//
// BM_PanelFrame: the panel open in a room with 1,000 chat lines, one new message arriving
// every frame (so the oldest line goes and one new one is measured), then the update and
// the drawing (budget: 300 µs).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "app/mp/panel.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace {

namespace wire = tarvo_mp_common;
namespace mpc = tarvo_mp_client;

// Times the multiplayer panel with a full chat log. A real client connects to a fake server on the
// loopback address, then the room and the chat messages are applied directly to the client's
// state, so no network traffic is part of a frame. The panel is opened, given 1,000 messages and
// run until it has settled; after that each iteration adds one message and draws one frame. The
// server, runtime and GL context are declared first, so they outlive the panel and painter.
void BM_PanelFrame(benchmark::State& state) {
  engine::testing::HeadlessContext headless(1280, 720);
  ui::forget_materials_for_tests();
  support::Runtime runtime;
  auto enter = runtime.enter();
  wire::testing::FakeServer server;
  auto resolver = std::make_shared<mpc::testing::FakeResolver>();
  resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
  mpc::MpClient::Options options;
  options.resolver = resolver;
  // An hour is far longer than the run, so no heartbeat falls into the timed frames.
  options.heartbeat_interval = std::chrono::hours(1);
  // The connection runs on the runtime's threads while this thread blocks on the future.
  auto made = asio::co_spawn(runtime.executor(),
                             mpc::MpClient::connect("127.0.0.1:" + std::to_string(server.port()), options),
                             asio::use_future)
                  .get();
  auto client = support::must(std::move(made), "connect");
  // Kept in a variable to the end of the function, though not used again, so the server's side of
  // the connection stays held during the run.
  auto peer = server.accept();
  {
    auto painter =
        support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
    wire::ClientRoomState room;
    room.id = *wire::RoomId::try_from("room1");
    room.state = wire::RoomState::SelectChart{42};
    room.is_host = true;
    // Ids 0 to 3 match the i % 4 of the messages below, so every chat line has a sender in the
    // room.
    for (int i = 0; i < 4; ++i) room.users[i] = {i, "player" + std::to_string(i), false};
    client->state()->set_room(room);

    tarvo::mp::PanelEnv env;
    env.client_options = options;
    tarvo::mp::MpPanel panel(engine::SharedTexture(), env);
    panel.set_client_for_tests(client);
    tarvo::page::SharedState shared;
    const auto message = [&](int i) {
      client->state()->apply(wire::ServerCommand::Message{wire::Message::Chat{
          i % 4, "message number " + std::to_string(i) + " with a few more words in it"}});
    };
    const auto frame = [&] {
      shared.t += 1.0f / 60;
      shared.rt += 1.0f / 60;
      (void)panel.update(shared);
      ui::Ui ui(painter, engine::Viewport{0, 0, 1280, 720});
      panel.render(ui, shared);
      framework::get_internal_gl().flush();
      headless.gl.clear();
    };
    shared.t = shared.rt = 10;
    panel.show(shared.rt);
    int n = 0;
    for (; n < 1000; ++n) message(n);
    // This first frame meets all 1,000 messages at once, a cost that must not fall into the timed
    // loop.
    frame();
    for (int i = 0; i < 60; ++i) frame();  // slid in, the log laid out
    for (auto _ : state) {
      // n goes on from 1,000, so every message has a new text and its line cannot repeat an
      // earlier one.
      message(n++);
      frame();
    }
    // Confirms that the case measured was the full log, where each new line pushes out an old one.
    if (panel.lines().size() != tarvo::mp::kMaxChatLines) state.SkipWithError("the log is not full");
  }
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The input plays the server's side of a loopback connection to a real client held by the
// panel, and scripts the player: the first two bytes (little-endian) count the server's
// bytes that follow; after them, each step is one byte of kind and its arguments (a touch at two bytes of
// position, an input text up to the next newline, a frame). The panel may show errors but
// not crash; every chat line stays valid UTF-8 and the log stays within its cap. Nothing
// leaves the machine: the chart fetch and the song scene are stand-ins that fail at once,
// and touches on the user-list button (which asks the service for avatars) are skipped.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/use_future.hpp>

#include "app/mp/panel.h"
#include "engine/testing/headless.h"
#include "log/log.h"
#include "support/runtime.h"
#include "support/utf8.h"
#include "ui/input.h"
#include "ui/testing/fonts.h"
#include "ui/text.h"

namespace mpc = tarvo_mp_client;
namespace mp = tarvo::mp;

namespace {

class NoSongs final : public mp::SongRoomServices {
 public:
  support::Result<tarvo::scene::ChartDownload> start_download(tarvo::data::BriefChartInfo,
                                                              tarvo::client::Chart,
                                                              std::optional<std::string>) override {
    return support::fail("no downloads here");
  }
  support::Result<tarvo::scene::DownloadPoll> poll_download(tarvo::scene::ChartDownload&) override {
    return support::fail("no downloads here");
  }
  void render_download(tarvo::scene::ChartDownload&, ui::Ui&, float) override {}
  support::Result<tarvo::scene::PlayFuture> load_game(
      std::int32_t, std::string, std::uint32_t, play::scene::GameMode, std::shared_ptr<mpc::MpClient>,
      std::shared_ptr<tarvo::scene::PlayOutcomeSlot>) override {
    return support::fail("no games here");
  }
};

struct World {
  engine::testing::HeadlessContext headless{1280, 720};
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "painter");
  support::Runtime rt;
  support::Runtime::EnterGuard enter = rt.enter();
  asio::ip::tcp::acceptor acceptor{rt.executor(), {asio::ip::make_address("127.0.0.1"), 0}};
  tarvo_log::LogCapture log;
};

World& world() {
  static World* w = new World();  // never destroyed: workers may still run at exit
  return *w;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  w.log.clear();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t count = size < 2 ? 0 : std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string_view bytes = input.substr(std::min<std::size_t>(size, 2), count);
  std::string_view script = input.substr(std::min<std::size_t>(size, 2 + count));

  // Connected as the receive loop's own target is: futures, not blocking calls, so the
  // fuzzer's timer signal cannot interrupt them.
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
  asio::error_code ec;
  asio::write(server_side, asio::buffer(bytes.data(), bytes.size()), ec);
  server_side.shutdown(asio::socket_base::shutdown_send, ec);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!client->is_closed()) {
    if (std::chrono::steady_clock::now() > limit) fail("the receive loop did not end");
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }

  {
    mp::PanelEnv env;
    env.songs = std::make_shared<NoSongs>();
    env.client_options = options;
    env.fetch_chart =
        [](std::int32_t) -> asio::awaitable<support::Result<std::shared_ptr<const tarvo::client::Chart>>> {
      co_return support::fail("no service here");
    };
    mp::MpPanel panel(engine::SharedTexture(), std::move(env));
    panel.set_client_for_tests(client);
    tarvo::page::SharedState shared;
    shared.t = shared.rt = 10;
    panel.show(shared.rt);
    std::uint64_t touch_id = 0;
    const auto frame = [&](float dt) {
      shared.t += dt;
      shared.rt += dt;
      (void)panel.update(shared);
      ui::Ui ui(w.painter, engine::Viewport{0, 0, 1280, 720});
      panel.render(ui, shared);
      framework::get_context().quad_gl.reset();
    };
    frame(0.6f);
    while (!script.empty()) {
      const std::uint8_t kind = static_cast<std::uint8_t>(script[0]) % 6;
      script.remove_prefix(1);
      if (kind == 0 && script.size() >= 2) {
        const framework::Vec2 p{static_cast<float>(static_cast<std::uint8_t>(script[0])) / 127.5f - 1,
                                static_cast<float>(static_cast<std::uint8_t>(script[1])) / 255.0f - 0.5f};
        script.remove_prefix(2);
        const auto& list = panel.button(mp::PanelButton::UserList);
        if (list.inner.contains(p)) continue;
        ++touch_id;
        panel.touch({touch_id, framework::TouchPhase::Started, p, 0}, shared.rt);
        panel.touch({touch_id, framework::TouchPhase::Ended, p, 0}, shared.rt);
      } else if (kind >= 1 && kind <= 3) {
        const auto end = script.find('\n');
        std::string text(script.substr(0, end));
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        static const char* const ids[] = {"chat", "room_id", "join_room"};
        ui::return_input(ids[kind - 1], std::move(text));
      } else {
        frame(kind == 4 ? 1 / 60.0f : 0.5f);
      }
    }
    for (int i = 0; i < 3; ++i) frame(1 / 60.0f);
    if (panel.lines().size() > mp::kMaxChatLines) fail("the chat log passed its cap");
    for (const auto& line : panel.lines()) {
      if (!support::is_valid_utf8(line.text)) fail("a chat line is not UTF-8");
    }
  }
  (void)ui::take_input();
  client.reset();
  return 0;
}

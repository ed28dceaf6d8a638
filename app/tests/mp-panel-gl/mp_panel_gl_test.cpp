// The panel open in a room on a real (hidden) window, read back over a known clear colour:
// its background, the dim beside it, a button of the column, the chat row, and the user
// list with its avatars.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "app/mp/panel.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "l10n/global.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"
#include "support/runtime.h"
#include "ui/testing/ui_audio.h"
#include "ui/text.h"

namespace {

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

namespace tt = tarvo::testing;
namespace mp = tarvo::mp;
namespace wire = tarvo_mp_common;
namespace mpc = tarvo_mp_client;
using framework::Color;

constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};
constexpr int kW = 1280, kH = 720;

// A point just inside the top-left corner of a button as last drawn.
framework::Vec2 inside(const ui::ShadowButton& b) {
  const auto& q = *b.inner.quad;
  return {q[0].x + 0.012f, q[0].y + 0.012f};
}

bool bright(const tt::Pixel& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

class MpPanelGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  }

  // A client signed in and in a room of `members`, on a scripted server.
  void connect(int members) {
    auto resolver = std::make_shared<mpc::testing::FakeResolver>();
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
    mpc::MpClient::Options options;
    options.resolver = resolver;
    options.heartbeat_interval = std::chrono::hours(1);
    auto made = asio::co_spawn(runtime.executor(),
                               mpc::MpClient::connect("127.0.0.1:" + std::to_string(server.port()), options),
                               asio::use_future)
                    .get();
    ASSERT_TRUE(made);
    client = *made;
    peer = server.accept();
    wire::ClientRoomState room;
    room.id = *wire::RoomId::try_from("room1");
    room.state = wire::RoomState::SelectChart{42};
    room.is_host = true;
    for (int i = 0; i < members; ++i) room.users[i + 1] = {i + 1, "player" + std::to_string(i + 1), false};
    client->state()->set_me(room.users[1]);
    client->state()->set_room(room);
  }

  support::Runtime runtime;
  support::Runtime::EnterGuard enter = runtime.enter();
  wire::testing::FakeServer server;
  std::shared_ptr<mpc::MpClient> client;
  std::shared_ptr<wire::testing::FakePeer> peer;
};

}  // namespace

TEST_F(MpPanelGl, ThePanelInARoomOfThree) {
  connect(3);
  tt::in_gl_window([&] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(kW, kH, kClear);
    mp::MpPanel panel(engine::SharedTexture(), {});
    panel.set_client_for_tests(client);
    tarvo::page::SharedState shared;
    shared.t = shared.rt = 10;
    panel.show(shared.rt);
    shared.t = shared.rt = 11;  // fully in
    ASSERT_TRUE(panel.update(shared));
    {
      ui::Ui ui(painter, target.viewport());
      panel.render(ui, shared);
    }
    const framework::Image img = target.pixels();
    // The panel is 1.6 wide from the left edge; its background starts 0.02 in.
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.97f, 0.0f), 42, 50, 60)) << "the panel";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.8f, 0.0f), 51 * 0.4f, 102 * 0.4f, 153 * 0.4f))
        << "the dim beside it";
    for (auto which : {mp::PanelButton::RequestStart, mp::PanelButton::UserList, mp::PanelButton::ChatInput,
                       mp::PanelButton::ChatSend}) {
      const auto p = inside(panel.button(which));
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, p.x, p.y), 255, 255, 255)) << static_cast<int>(which);
    }
    // The chat row lies along the chat box's bottom, below the column's first button.
    const auto field = *panel.button(mp::PanelButton::ChatInput).inner.quad;
    const auto first = *panel.button(mp::PanelButton::RequestStart).inner.quad;
    EXPECT_GT(field[0].y, first[2].y);
    EXPECT_LT(field[1].x, first[0].x) << "the field ends left of the column";
  });
}

TEST_F(MpPanelGl, TheUserListPlacesEachMemberInItsCell) {
  connect(5);
  tt::in_gl_window([&] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    // 1 member: 2 columns, alone in the first row; 3: 3 columns; 5: 4 columns in 2 rows,
    // the fifth centred in the second.
    for (int n : {1, 3, 5}) {
      SCOPED_TRACE(n);
      auto room = *client->blocking_state();
      room.users.clear();
      for (int i = 0; i < n; ++i) room.users[i + 1] = {i + 1, "player" + std::to_string(i + 1), false};
      client->state()->set_room(room);
      tt::GlTarget target(kW, kH, kClear);
      mp::MpPanel panel(engine::SharedTexture(), {});
      panel.set_client_for_tests(client);
      tarvo::page::SharedState shared;
      shared.t = shared.rt = 10;
      panel.show(shared.rt);
      ASSERT_TRUE(panel.update(shared));
      panel.open_user_list(shared.t);
      shared.t = shared.rt = 11;  // the list is open
      ASSERT_TRUE(panel.update(shared));
      {
        ui::Ui ui(painter, target.viewport());
        panel.render(ui, shared);
      }
      const framework::Image img = target.pixels();
      const int c = n <= 2 ? 2 : n == 3 ? 3 : 4;
      const float a = static_cast<float>(kH) / kW;
      const float w = 0.48f * c + 0.03f * (c - 1);
      const auto centre = [&](int row, int col, int in_row) {
        const float left = (w - (0.48f * in_row + 0.03f * (in_row - 1))) / 2;
        return framework::Vec2{-w / 2 + left + 0.51f * col + 0.055f, -a + 0.08f + 0.07f + 0.17f * row};
      };
      for (int i = 0; i < n; ++i) {
        const int row = i / c;
        const int in_row = std::min(c, n - row * c);
        const auto p = centre(row, i % c, in_row);
        // The avatar's white ring, radius 0.04, on the four sides.
        int lit = 0;
        for (const auto& [dx, dy] : {std::pair{0.04f, 0.0f}, {-0.04f, 0.0f}, {0.0f, 0.04f}, {0.0f, -0.04f}})
          lit += bright(target.at_ui(img, p.x + dx, p.y + dy)) ? 1 : 0;
        EXPECT_GE(lit, 3) << "member " << i << " at (" << p.x << ", " << p.y << ")";
      }
      // A lone member of a row is centred: nothing where the row's first cell would be.
      if (n % c != 0) {
        const int row = n / c;
        const auto first = centre(row, 0, c);
        EXPECT_FALSE(bright(target.at_ui(img, first.x + 0.04f, first.y)));
        EXPECT_FALSE(bright(target.at_ui(img, first.x - 0.04f, first.y)));
      }
    }
  });
}

// The friends page's conversation on a real (hidden) window, read back over black: the
// player's own bubbles are lighter than their peer's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "service/data/data.h"
#include "app/page/friends.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "support/error.h"
#include "ui/text.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::client::DmMsg;

class FriendsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
  }
  void TearDown() override {
    if (tarvo::data::DATA.installed()) tarvo::data::get_data_mut()->me.reset();
  }
};

TEST_F(FriendsGl, OwnBubbleIsBrighterThanThePeers) {
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    tt::GlTarget target(800, 450, {0, 0, 0, 1});
    tarvo::client::User me;
    me.id = 1;
    tarvo::data::get_data_mut()->me = me;
    tarvo::page::friends::FriendsPage page(std::make_shared<tarvo::icons::Icons>(), {});
    tarvo::client::User peer;
    peer.id = 5;
    peer.name = "Bo";
    page.chat = peer;
    // Blank texts, so the bubbles are read without glyphs over them.
    const std::string blank(10, ' ');
    page.chat_messages = {DmMsg{1, 1, 5, blank, {}}, DmMsg{2, 5, 1, blank, {}}};
    tarvo::page::SharedState state;
    float a = 0;
    {
      ui::Ui ui(painter, target.viewport());
      a = ui.aspect;
      ASSERT_TRUE(page.render(ui, state));
    }
    const framework::Image img = target.pixels();
    // Chat rows start 0.31 below the panel's top (0.15 below the screen's); bubbles are
    // 0.09 high, one every 0.105, 0.18 wide for ten characters; the own one on the right.
    const float y0 = -a + 0.32f;
    const float right = -0.67f + 1.61f;
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, right - 0.09f, y0 + 0.045f), 140, 140, 140)) << "own";
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.67f + 0.09f, y0 + 0.105f + 0.045f), 77, 77, 77))
        << "peer";
  });
}

}  // namespace

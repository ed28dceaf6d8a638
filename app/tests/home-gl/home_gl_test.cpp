// The home page on a real (hidden) window, read back over a known clear colour: the login
// dialog's backdrop over the Play card, the messages dot, the character panel's body.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "service/data/data.h"
#include "app/login.h"
#include "app/page/home.h"
#include "app/kit/terms.h"
#include "service/testing/fake_service.h"
#include "app/testing/gl_window.h"
#include "app/testing/home_destinations.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "l10n/global.h"
#include "support/runtime.h"

namespace {

namespace tt = tarvo::testing;
namespace home = tarvo::page::home;
using framework::Color;
using framework::Vec2;

// In bytes this is 51, 102, 153, the numbers that the expected colours below are worked out from.
constexpr Color kClear{0.2f, 0.4f, 0.6f, 1};

// The point at fractions (fx, fy) of a button's recorded quad.
Vec2 in_quad(const ui::RectButton& b, float fx, float fy) {
  // The button must have been drawn, or there is no quad to read. Corners run top left, top right,
  // bottom right, bottom left, so (0, 0) gives q[0] and (1, 1) gives q[2]. Going along both edges
  // first and then between them also suits a tilted quad.
  const auto& q = *b.quad;
  const Vec2 top{q[0].x + (q[1].x - q[0].x) * fx, q[0].y + (q[1].y - q[0].y) * fx};
  const Vec2 bottom{q[3].x + (q[2].x - q[3].x) * fx, q[3].y + (q[2].y - q[3].y) * fx};
  return {top.x + (bottom.x - top.x) * fy, top.y + (bottom.y - top.y) * fy};
}

engine::SharedTexture white_texture() {
  return engine::SharedTexture::from_image(framework::Image::gen_image_color(4, 4, {1, 1, 1, 1}));
}

class HomeGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no window is opened without a
    // display.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  }
  // Builds the page (inside the GL frame: it makes textures), runs `body` with it.
  template <class F>
  void with_page(F&& body) {
    // The scope is built from the service's configuration, and the runtime stays entered until the
    // body has finished, so both outlive the page made inside the window callback.
    tt::FakeService api;
    tt::ServiceScope scope(api.service_config());
    support::Runtime rt;
    auto enter = rt.enter();
    tarvo::scene::Terms terms;
    tt::in_gl_window([&] {
      auto icons = std::make_shared<tarvo::icons::Icons>();
      const engine::SharedTexture white = white_texture();
      for (auto* t : {&icons->resume, &icons->medal, &icons->respack, &icons->message, &icons->settings,
                      &icons->user, &icons->search})
        *t = white;
      home::HomeEnv env;
      env.terms = &terms;
      // A fixed seed makes the page's random picks the same in every run.
      env.seed = 1;
      // Local to the callback, so the page and its textures go while the window's context still
      // exists.
      home::HomePage page(
          icons, std::make_unique<tarvo::login::Login>(std::make_shared<tarvo::scene::LoginTerms>(terms)),
          tt::RecordingDestinations{}.all(), {}, {}, std::move(env));
      // Leaves no intro text that could cover the point sampled in the character panel.
      page.character.intro.clear();
      auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
      body(page, painter);
    });
  }
  // One draw of the page over the clear colour.
  framework::Image draw(home::HomePage& page, ui::TextPainter& painter, tt::GlTarget& target, float t) {
    // Both clocks get the same moment, and the inner block ends the Ui before the target is read
    // back.
    state.t = state.rt = t;
    {
      ui::Ui ui(painter, target.viewport());
      EXPECT_TRUE(page.render(ui, state).has_value());
    }
    return target.pixels();
  }
  tarvo::page::SharedState state;
};

TEST_F(HomeGl, TheLoginBackdropDimsThePlayCardTo03) {
  with_page([&](home::HomePage& page, ui::TextPainter& painter) {
    tt::GlTarget target(800, 450, kClear);
    auto bare = draw(page, painter, target, 5);
    // Read after the first draw, which records the quad. The same point is sampled again under the
    // dialog.
    const Vec2 p = in_quad(page.btn_play.inner, 0.9f, 0.3f);
    const tt::Pixel card = target.at_ui(bare, p.x, p.y);
    // The card's black at 0.4 (and its shadow's edge) over the clear colour.
    EXPECT_LT(card[1], 102 * 0.62f);
    EXPECT_GT(card[1], 102 * 0.5f);

    page.login->open(5);
    // One second after opening, the dialog has to be fully there; halfway through, the backdrop
    // would dim less.
    ASSERT_TRUE(page.login->update(6).has_value());
    ASSERT_TRUE(page.login->shown);
    // A new target starts from the clear colour again. Drawing over the first one would lay the
    // card over itself.
    tt::GlTarget again(800, 450, kClear);
    auto dimmed = draw(page, painter, again, 6);
    // Compared with the card as measured, not with a computed colour: a green of 61 should come
    // out near 18.
    EXPECT_TRUE(
        tt::near_colour(again.at_ui(dimmed, p.x, p.y), card[0] * 0.3f, card[1] * 0.3f, card[2] * 0.3f))
        << "the Play card under the dialog";
  });
}

TEST_F(HomeGl, TheMessagesDotIsRedWhileThereAreNewMessages) {
  with_page([&](home::HomePage& page, ui::TextPainter& painter) {
    tt::GlTarget target(800, 450, kClear);
    page.has_new = true;
    auto img = draw(page, painter, target, 5);
    // The dot's centre lies 0.017 in from the right and top edges of a button 0.085 wide, which
    // gives fractions of 0.8 and 0.2.
    const float fx = (0.085f - 0.017f) / 0.085f, fy = 0.017f / 0.085f;
    const Vec2 dot = in_quad(page.btn_message.inner, fx, fy);
    EXPECT_TRUE(tt::near_colour(target.at_ui(img, dot.x, dot.y), 0.9f * 255, 0.16f * 255, 0.22f * 255))
        << "the dot";

    page.has_new = false;
    tt::GlTarget again(800, 450, kClear);
    auto none = draw(page, painter, again, 5);
    const tt::Pixel px = again.at_ui(none, dot.x, dot.y);
    // Asks only for a clear distance from the dot's red and green, 230 and 41, because the colour
    // beneath depends on the button. The bare clear colour, for one, would be 179 + 61 = 240 away.
    EXPECT_GT(std::abs(px[0] - 230) + std::abs(px[1] - 41), 40) << "no dot without new messages";
  });
}

TEST_F(HomeGl, TheCharacterPanelBodyIsBlackAt03) {
  with_page([&](home::HomePage& page, ui::TextPainter& painter) {
    // Puts the panel at its open end at once, with no animation to wait for.
    page.char_panel = home::Tweened::resting(1);
    tt::GlTarget target(800, 450, kClear);
    auto img = draw(page, painter, target, 5);
    // The body's middle, through the panel's tilt.
    const float g = home::panel_height(16.0f / 9), y0 = -2 * g / 4;
    const framework::Rect panel{0.16f, y0, 0.6f, g};
    // The body begins 0.14 below the panel's top, so its middle is at y = 0.07 whatever g is.
    const framework::Vec4 at =
        home::tilt_matrix({0, 0}, panel, 0.12f) * framework::Vec4{0.3f, y0 + 0.14f + (g - 0.14f) / 2, 0, 1};
    EXPECT_TRUE(
        tt::near_colour(target.at_ui(img, at.x / at.w, at.y / at.w), 51 * 0.7f, 102 * 0.7f, 153 * 0.7f))
        << "the body";
  });
}

}  // namespace

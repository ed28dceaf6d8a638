// The login dialog at rest on a real (hidden) window: the panel's colour and the dimmed
// backdrop around it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/login.h"
#include "app/testing/gl_window.h"
#include "app/testing/ui_fixture.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "l10n/global.h"
#include "support/error.h"

namespace {

namespace tt = tarvo::testing;
using framework::Color;

struct NoTerms : tarvo::login::TermsGate {
  bool check() override { return true; }
  void poll() override {}
  bool take_proceed() override { return false; }
  void confirm_dialog(std::string, std::string, std::shared_ptr<std::atomic<bool>>) override {}
};

TEST(LoginGl, PanelAndBackdropAtRest) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  tt::in_gl_window([] {
    auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
    ui::install_bold_painter(
        support::must(ui::TextPainter::create(tt::read_bold_font(), tt::read_ui_font()), "bold"));
    {
      // A clear colour of 0.2, 0.4, 0.6: black at 0.7 over it leaves 0.3 of each.
      tt::GlTarget target(800, 600, Color{0.2f, 0.4f, 0.6f, 1});
      tarvo::login::Login login(std::make_shared<NoTerms>());
      login.shown = true;
      {
        ui::Ui ui(painter, target.viewport());
        login.render(ui, 10);
      }
      const framework::Image img = target.pixels();
      // Inside the panel, right of the fields and between them and the buttons.
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.43f, 0.0f), 42, 50, 60)) << "panel right margin";
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.43f, -0.1f), 42, 50, 60)) << "panel left margin";
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.0f, 0.36f), 42, 50, 60)) << "panel bottom strip";
      // The backdrop around it.
      const int r = static_cast<int>(std::lround(0.3 * 0.2 * 255));
      const int g = static_cast<int>(std::lround(0.3 * 0.4 * 255));
      const int b = static_cast<int>(std::lround(0.3 * 0.6 * 255));
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, -0.9f, 0.0f), r, g, b)) << "backdrop left";
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.0f, -0.5f), r, g, b)) << "backdrop above";
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.7f, 0.6f), r, g, b)) << "backdrop below right";
    }
    ui::bold_painter_slot().clear();
  });
}

}  // namespace

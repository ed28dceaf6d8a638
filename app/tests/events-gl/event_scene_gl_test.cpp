// The event scene's main button on a real (hidden) window, read back: its fill tells the
// player's state apart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "service/client/model/read.h"
#include "app/scene/event.h"
#include "service/testing/fake_service.h"
#include "app/testing/gl_window.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "l10n/global.h"
#include "support/error.h"
#include "support/runtime.h"
#include "ui/text.h"

namespace {

namespace tt = tarvo::testing;

// Reads back as about 51, 102, 153, well away from both fills expected below, so a button that was
// never drawn cannot pass for either state.
constexpr framework::Color kClear{0.2f, 0.4f, 0.6f, 1};

// The running time spans 2000 to 2099, so between those years the status alone decides which fill
// the button gets.
tarvo::client::Event running_event() {
  auto e = tarvo::client::read<tarvo::client::Event>(
      R"({"id":7,"creator":1,"name":"","illustration":"https://img.invalid/7.png",)"
      R"("timeStart":"2000-01-01T00:00:00Z","timeEnd":"2099-01-01T00:00:00Z"})");
  return support::must(std::move(e), "event");
}

class EventSceneGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here returns before the routes are set, and gtest then leaves out the test body, so
    // no window is tried without a display.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    api_.route("GET", "/tarvo-api/event/7/uml", {200, ""});
    api_.route("GET", "/tarvo-api/event/7/status", {200, R"({"joined":false})"});
  }

  support::Runtime runtime_;
  support::Runtime::EnterGuard enter_ = runtime_.enter();
  // Declared before `scope_`, whose initialiser asks it for the service configuration; members are
  // built in this order and destroyed in reverse.
  tt::FakeService api_;
  tt::ServiceScope scope_{api_.service_config()};
};

TEST_F(EventSceneGl, MainButtonFillFollowsTheStanding) {
  struct Case {
    tarvo::client::Status status;
    int r, g, b;
  };
  for (const Case& c : {Case{{true, 3, 990000}, 245, 124, 0}, Case{{false, {}, {}}, 42, 50, 60}}) {
    SCOPED_TRACE(c.status.joined ? "running" : "not joined");
    tt::in_gl_window([&] {
      auto painter = support::must(ui::TextPainter::create(tt::read_ui_font(), std::nullopt), "painter");
      tt::GlTarget target(800, 450, kClear);
      double now = 0;
      auto clock = engine::TimeManager::manual([&] { return now; });
      tarvo::scene::EventScene scene(
          running_event(), tarvo::page::Illustration::from_texture(tarvo::page::default_illustration()),
          std::make_shared<tarvo::icons::Icons>(), {});
      ASSERT_TRUE(scene.enter(clock, target.rt));
      // Set after `enter`, which forgets the known status and asks the service again.
      scene.status = c.status;
      now = 1;
      float top = 0;
      {
        // The Ui lives only in this block, so it has ended before the pixels are read; `top`
        // carries its aspect out to the probe.
        ui::Ui ui(painter, target.viewport());
        top = ui.aspect;
        ASSERT_TRUE(scene.render(clock, ui));
      }
      const framework::Image img = target.pixels();
      // The right end of the button, clear of its label and icon.
      EXPECT_TRUE(tt::near_colour(target.at_ui(img, 0.93f, top - 0.12f), c.r, c.g, c.b));
    });
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/backend/device.h"
#include "audio/testing/fake_host.h"
#include "ui/testing/ui_fixture.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "log/log.h"
#include "quiet_audio.h"

namespace {

using namespace ui;
using audio::testing::FakeHost;

// The first click of a thread on a machine without sound: the click opens the UI audio
// while the dialog's touch routine holds the dialog slot; the failure goes to the log
// alone, so the dialog closes as asked and no error dialog takes its place.
class FirstClick : public uitest::UiTest {
 protected:
  void TearDown() override {
    reset_ui_audio_for_tests();
    set_ui_audio_backend_factory(uitest::quiet_audio());
    clear_shown_dialog();
    ui::reset_messages_for_tests();
    UiTest::TearDown();
  }
};

TEST_F(FirstClick, OnAFailingDeviceClosesTheDialogAndShowsNoOther) {
  reset_ui_audio_for_tests();
  set_ui_audio_backend_factory([] {
    return std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{},
                                                  std::make_shared<FakeHost>(nullptr));
  });
  tarvo_log::LogCapture log;
  Dialog::simple("Delete this chart?").show();
  {
    Ui ui = make_ui();
    render_shown_dialog(ui, 0);
  }
  Vec2 centre{};
  with_shown_dialog([&](Dialog& d) {
    ASSERT_EQ(d.button_states.size(), 1u);
    ASSERT_TRUE(d.button_states[0].inner.quad);
    const auto& q = *d.button_states[0].inner.quad;
    centre = {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
  });
  ASSERT_TRUE(touch_shown_dialog(Touch{7, TouchPhase::Started, centre, 0}, 0.1f));
  ASSERT_TRUE(touch_shown_dialog(Touch{7, TouchPhase::Ended, centre, 0}, 0.2f));

  EXPECT_FALSE(dialog_shown()) << "a dialog is up after the click that closed the last one";
  EXPECT_TRUE(
      log.contains(tarvo_log::Level::Warn, "Failed to initialize audio backend, running in silent mode."));
  EXPECT_TRUE(ui_audio().has_value());
}

}  // namespace

#pragma once
// The song scene under touches: one drawing on the recorder records where the buttons
// are, then touches in UI units go to the scene's touch handler (or, for the edit panel's
// immediate buttons, into the next drawing's touch list).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "song-scene/fixture.h"
#include "ui/dialog.h"
#include "ui/testing/ui_audio.h"
#include "ui/text_button.h"

namespace songtouch {

// The button sound goes nowhere.
inline const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace songscene;
using framework::TouchPhase;

inline framework::Vec2 centre(const ui::RectButton& button) {
  framework::Vec2 c{0, 0};
  for (const auto& p : *button.quad) {
    c.x += p.x / 4;
    c.y += p.y / 4;
  }
  return c;
}

// The message of the shown dialog, or none.
inline std::optional<std::string> dialog_message() {
  std::optional<std::string> out;
  ui::with_shown_dialog([&](ui::Dialog& d) { out = d.message; });
  return out;
}
// Answers the shown dialog with button `index`, as a press on it would.
inline void answer_dialog(std::int32_t index) {
  ui::with_shown_dialog([&](ui::Dialog& d) {
    if (d.listener) (void)d.listener(d, index);
  });
  ui::clear_shown_dialog();
}

class TouchTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ui::forget_widget_states_for_tests();
    tarvo::scene::set_song_scene_profile_opener(nullptr);
    SongScene::upload_unsaved_confirmed = false;
    SongScene::upload_requested = false;
    SongScene::collab_autocomplete_requested = false;
    SongScene::save_edit_requested = false;
  }
  void TearDown() override {
    tarvo::scene::set_song_scene_profile_opener(nullptr);
    SceneTest::TearDown();
  }

  // An entered scene, past its opening fade, drawn once; offline, so no job starts.
  std::unique_ptr<SongScene> shown(std::optional<std::int32_t> id, std::optional<std::string> path) {
    tarvo::data::get_data_mut()->config.offline_mode = true;
    // The online picture's loader asks for the record.
    if (id) {
      answer("GET", fmt::format("/tarvo-api/chart/{}", *id),
             tarvo::testing::chart_record_json(*id, "x", api.origin() + "/img/i.png"));
      answer("GET", "/img/i.png", "", 404);
      answer("GET", fmt::format("/tarvo-api/record/best/{}", *id), "", 404);
    }
    auto scene = open(entry(id, path), path);
    EXPECT_TRUE(enter(*scene));
    now += 1.0;
    scene->preview_task.reset();
    scene->desktop_opener = &opener;
    EXPECT_TRUE(draw(*scene));
    return scene;
  }

  support::Result<bool> touch(SongScene& scene, TouchPhase phase, framework::Vec2 at, std::uint64_t id = 1) {
    framework::Touch t;
    t.id = id;
    t.phase = phase;
    t.position = at;
    t.time = now;
    return scene.touch(clock, t);
  }
  // Down and up at `at`; what the lift answered.
  support::Result<bool> tap(SongScene& scene, framework::Vec2 at) {
    const std::uint64_t id = next_id++;
    auto down = touch(scene, TouchPhase::Started, at, id);
    if (!down) return down;
    return touch(scene, TouchPhase::Ended, at, id);
  }
  support::Result<bool> tap(SongScene& scene, const ui::RectButton& button) {
    EXPECT_TRUE(button.quad) << "the button was never drawn";
    if (!button.quad) return false;
    return tap(scene, centre(button));
  }
  // Opens a panel with its button and lets the slide finish.
  void open_panel(SongScene& scene, const ui::RectButton& button) {
    auto opened = tap(scene, button);
    ASSERT_TRUE(opened && *opened) << (opened ? "" : opened.error().one_line());
    now += 0.4;
    ASSERT_TRUE(draw(scene));
  }
  // A drawing whose Ui touch list holds a tap at `at` (down and up in the same frame).
  support::Result<void> draw_with_tap(SongScene& scene, framework::Vec2 at) {
    headless.gl.clear();
    framework::get_context().quad_gl.reset();
    ui::Ui ui = headless.make_ui();
    const std::uint64_t id = next_id++;
    ui.touches =
        std::vector<framework::Touch>{{id, TouchPhase::Started, at, now}, {id, TouchPhase::Ended, at, now}};
    return scene.render(clock, ui);
  }
  // Where the edit panel's bottom button `index` of `n` lies when the panel is open.
  framework::Vec2 edit_button_at(int index, int n) const {
    const float a = 900.0f / 1600.0f;
    const float x0 = 1.04f - (0.9f + 0.04f);  // the edit panel's left edge, fully open
    const float w = 0.87f / static_cast<float>(n) - 0.02f;
    return {x0 + 0.01f + static_cast<float>(index) * 0.87f / static_cast<float>(n) + w / 2,
            -a + 2 * a - 0.055f};
  }

  // An answer that closes its connection, so the fake's teardown does not wait for it.
  void answer(const std::string& method, const std::string& path, std::string body, int status = 200) {
    api.route(method, path, {status, std::move(body), "application/json", {{"Connection", "close"}}});
  }
  // The players the scene asks the user cache for.
  void route_users(std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids)
      answer("GET", fmt::format("/tarvo-api/user/{}", id),
             fmt::format(R"({{"id":{},"name":"p{}"}})", id, id));
  }

  platform::testing::RecordingOpener opener;
  std::uint64_t next_id = 1;
};

}  // namespace songtouch

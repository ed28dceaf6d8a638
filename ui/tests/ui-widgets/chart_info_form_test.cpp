// The chart-info form as a whole: answers reaching its rows, its buttons, the picked
// files, its error toasts and its layout.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/form_fixture.h"
#include "ui/file_slot.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/chart_info_edit.h"
#include "ui/input_field.h"
#include "ui/text_button.h"
#include "l10n/global.h"
#include "l10n/langid.h"
#include "platform/testing/fakes.h"

namespace {

using namespace formtest;
using chart::ChartInfo;
using ui::ChartInfoEdit;
using ui::Ui;

constexpr float kWidth = 1.2f;

class ChartInfoForm : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    ui::reset_messages_for_tests();
    ui::reset_requests_for_tests();
  }
  void TearDown() override {
    ui::reset_requests_for_tests();
    FormTest::TearDown();
  }

  std::pair<float, float> draw(ChartInfoEdit& edit, std::vector<Touch> touches = {}) {
    return frame(std::move(touches), [&](Ui& ui) {
      const auto saved = ui.transform;
      const auto size = ui::chart_info_edit(ui, edit, kWidth, opener);
      EXPECT_EQ(ui.transform, saved);
      return size;
    });
  }
  // An answer for the row labelled `label` arrives and the form draws a frame.
  void answer(ChartInfoEdit& edit, const std::string& label, const std::string& text) {
    ui::return_input(ui::input_id(label), text);
    draw(edit);
  }
  // Where the button under `id` lies: one frame with a column of starting touches at x,
  // whose ids number their rows; the button keeps the id of the last one inside it.
  std::optional<Vec2> locate(ChartInfoEdit& edit, const std::string& id, float x) {
    std::vector<Touch> column;
    for (std::uint64_t k = 0; k < 600; ++k)
      column.push_back(touch(1000 + k, TouchPhase::Started, x, 0.004f * k));
    draw(edit, column);
    const auto* state = ui::find_widget_state(id);
    std::optional<Vec2> at;
    if (state && *state) at = Vec2{x, 0.004f * static_cast<float>(**state - 1000)};
    ui::forget_widget_states_for_tests();
    return at;
  }
  void tap(ChartInfoEdit& edit, Vec2 at) {
    draw(edit, {touch(1, TouchPhase::Started, at.x, at.y)});
    draw(edit, {touch(1, TouchPhase::Ended, at.x, at.y)});
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& t : ui::toasts_for_tests()) {
      EXPECT_EQ(t.kind, ui::MessageKind::Error);
      EXPECT_FLOAT_EQ(t.end - t.start, 2.0f);
      out.push_back(t.text);
    }
    return out;
  }

  platform::testing::RecordingOpener opener;
  // The value column starts 0.01 + 0.28 + 0.02 from the form's left edge.
  static constexpr float kValueX = 0.32f;
};

TEST_F(ChartInfoForm, TextRowsTakeTheirAnswersAndLeaveOthersPending) {
  ChartInfoEdit edit{ChartInfo{}};
  const auto [w, h] = draw(edit);
  EXPECT_FLOAT_EQ(w, kWidth);
  EXPECT_GT(h, 1.0f);
  EXPECT_FALSE(edit.updated);

  answer(edit, "Name", "Night Sky");
  EXPECT_EQ(edit.info.name, "Night Sky");
  EXPECT_TRUE(edit.updated);
  answer(edit, "Tip", "Read ahead");
  EXPECT_EQ(edit.info.tip, "Read ahead");
  answer(edit, "Tip", "");
  EXPECT_EQ(edit.info.tip, std::nullopt);  // an empty tip stores none
  answer(edit, "Description", "Two\nlines");
  EXPECT_EQ(edit.info.intro, "Two\nlines");

  // An answer the form has no row for stays for its owner.
  ui::return_input("search", "query");
  draw(edit);
  EXPECT_EQ(ui::take_input(), (std::optional<std::pair<std::string, std::string>>{{"search", "query"}}));
}

TEST_F(ChartInfoForm, CheckedRowsStoreGoodValuesAndToastTheirComplaints) {
  struct Case {
    std::string label, text;
    std::optional<std::string> toast;  // nothing: stored
  };
  const std::vector<Case> cases = {
      {"Audio Preview", "1:00 - 1:15", std::nullopt},
      {"Audio Preview", "10 - 10.5", "Preview too short."},
      {"Audio Preview", "0 - 21", "Preview too long."},
      {"Audio Preview", "a - 5", "Invalid audio preview paramaters."},
      {"Audio Preview", "abc", "Unallowed input."},
      {"Offset", "0.1", std::nullopt},
      {"Offset", "x", "Unallowed input."},
      {"Offset", "nan", "Unallowed input."},
      {"Offset", "inf", "Unallowed input."},
      {"Offset", "1e39", "Unallowed input."},
      {"Aspect Ratio", "4:3", std::nullopt},
      {"Aspect Ratio", "16:0", "Unallowed input."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + " " + c.text);
    ui::reset_messages_for_tests();
    ChartInfoEdit edit{ChartInfo{}};
    draw(edit);
    const ChartInfo before = edit.info;
    answer(edit, c.label, c.text);
    EXPECT_TRUE(edit.updated);  // a new text counts as a change even when refused
    if (c.toast) {
      EXPECT_EQ(toasts(), std::vector<std::string>{*c.toast});
      EXPECT_EQ(edit.info, before);
    } else {
      EXPECT_TRUE(toasts().empty());
      EXPECT_NE(edit.info, before);
    }
  }
  ChartInfoEdit edit{ChartInfo{}};
  answer(edit, "Audio Preview", "1:00 - 1:15");
  EXPECT_EQ(edit.info.preview_start, 60.0f);
  EXPECT_EQ(edit.info.preview_end, 75.0f);
  answer(edit, "Offset", "0.1");
  EXPECT_EQ(edit.info.offset, 0.1f);
  answer(edit, "Aspect Ratio", "16:9");
  EXPECT_EQ(edit.info.aspect_ratio, 16.0f / 9.0f);
}

TEST_F(ChartInfoForm, ThreeValuedRowsCycleAndTheUnlockSwitchSetsItsFile) {
  ChartInfoEdit edit{ChartInfo{}};
  const auto at = locate(edit, "rpespeed", kValueX);
  ASSERT_TRUE(at);
  const std::vector<std::optional<bool>> cycle = {true, false, std::nullopt};
  for (const auto& want : cycle) {
    edit.updated = false;
    tap(edit, *at);
    EXPECT_EQ(edit.info.use_rpe_170_speed, want);
    EXPECT_TRUE(edit.updated);
  }
  EXPECT_EQ(edit.info.use_attach_ui_fix, std::nullopt);

  const auto unlock = locate(edit, "unlockchk", kValueX);
  ASSERT_TRUE(unlock);
  tap(edit, *unlock);
  EXPECT_TRUE(edit.enable_unlock_video);
  EXPECT_EQ(edit.info.unlock_video, "unlock.mp4");
  EXPECT_EQ(edit.unlock_video, "unlock.mp4");
  tap(edit, *unlock);
  EXPECT_FALSE(edit.enable_unlock_video);
  EXPECT_EQ(edit.info.unlock_video, std::nullopt);
  EXPECT_EQ(edit.unlock_video, "unlock.mp4");  // the edit's pick is left

  // Switched off, an unlock video picked meanwhile is dropped and changes nothing.
  edit.updated = false;
  ui::return_file("unlock", "/tmp/late.mp4");
  draw(edit);
  EXPECT_EQ(edit.unlock_video, "unlock.mp4");
  EXPECT_FALSE(edit.updated);
  EXPECT_FALSE(ui::take_file());
}

TEST_F(ChartInfoForm, SlidersMarkTheEditUpdatedOnlyWhenTheValueMoves) {
  ChartInfoEdit edit{ChartInfo{}};
  ASSERT_EQ(edit.info.difficulty, 10.0f);
  const auto at = locate(edit, "Difficulty", 0.5f);
  ASSERT_TRUE(at);
  const float y = at->y + 0.01f;
  // The track starts at the form's left edge (0.01) and is the width less 0.2 long.
  const float track_x = 0.01f, length = kWidth - 0.2f;
  draw(edit, {touch(1, TouchPhase::Started, track_x + 0.5f * length, y)});
  draw(edit, {touch(1, TouchPhase::Moved, track_x + 0.5f * length, y)});
  EXPECT_FLOAT_EQ(edit.info.difficulty, 10.0f);
  EXPECT_FALSE(edit.updated);
  draw(edit, {touch(1, TouchPhase::Ended, track_x + 0.37f * length, y)});
  EXPECT_FLOAT_EQ(edit.info.difficulty, 7.4f);
  EXPECT_TRUE(edit.updated);
}

TEST_F(ChartInfoForm, PickedFilesGoToTheirSlotsAndOthersAreHandedBack) {
  ChartInfoEdit edit{ChartInfo{}};
  for (const auto& [id, path] : std::vector<std::pair<std::string, std::string>>{
           {"chart", "/c/chart.json"}, {"music", "/c/song.ogg"}, {"illustration", "/c/bg.png"}}) {
    ui::return_file(id, path);
    draw(edit);
  }
  EXPECT_EQ(edit.chart, "/c/chart.json");
  EXPECT_EQ(edit.music, "/c/song.ogg");
  EXPECT_EQ(edit.illustration, "/c/bg.png");
  EXPECT_TRUE(edit.updated);

  ui::return_file("avatar", "/c/me.png");
  draw(edit);
  EXPECT_EQ(ui::take_file(), (std::optional<ui::FileAnswer>{{"avatar", "/c/me.png"}}));
}

TEST_F(ChartInfoForm, HelpButtonOpensTheCollaboratorPage) {
  ChartInfoEdit edit{ChartInfo{}};
  // The help button starts at the column boundary, left of the value boxes.
  const auto at = locate(edit, "collab", 0.30f);
  ASSERT_TRUE(at);
  tap(edit, *at);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_TRUE(opener.opened[0].starts_with("https://"));
  // A failure to open it is dropped.
  opener.failure = "no browser";
  tap(edit, *at);
  EXPECT_EQ(opener.opened.size(), 1u);
}

}  // namespace

// The page frame: construction, the reactions of the tabs' widgets, the update's jobs and
// the debounced save.

#include <gmock/gmock.h>

#include "app/common.h"
#include "app/scene/main.h"
#include "app/testing/home_destinations.h"
#include "fixture.h"
#include "l10n/global.h"
#include "ui/sound.h"
#include "ui/testing/ui_audio.h"

namespace settings_test {
namespace {

using testing::HasSubstr;

// The tests drive one settings page at a time through the fixture: stored settings are written,
// make() builds the page, select() shows a tab, tap() presses a widget, and update() runs the
// page's jobs and its delayed save. Results are read from the shared settings store, from the page
// itself, or from what the fixture records, such as the service calls and the number of saves. The
// store, the interface language, the reduced-motion switch and the UI sound volume are
// process-wide, so a test that changes one of the last three puts it back. Time moves only when a
// test calls h.advance(), which makes the save delay exact.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using tarvo::data::Data;
using Config = engine::config::Config;

class SettingsPageTest : public SettingsFixture {};

// One tap on a row's widget from a stored state: what the settings hold afterwards.
struct CycleCase {
  const char* name;
  Tab tab;
  // Finds the widget on demand, because every case builds a new page and a reference kept from an
  // earlier one would dangle.
  std::function<ui::ShadowButton&(SettingsPage&)> button;
  std::function<void(Data&)> before;
  std::function<void(const Data&)> check;
  // Number of identical displays to list before the page is built; the cases that leave it at zero
  // run with no display listed.
  std::size_t monitors = 0;
};

TEST_F(SettingsPageTest, EachTapMovesItsValueToTheNextOption) {
  using tarvo::page::settings::GeneralTab;
  // The index is captured by value, so the returned function stays valid after this call ends.
  const auto general = [](std::size_t i) {
    return [i](SettingsPage& p) -> ui::ShadowButton& { return p.general.buttons[i]; };
  };
  // A stored value that is not among the options acts as if it stood at the start of the cycle:
  // 22050 Hz and an unset rate both go to 44100, and the last option, 192000, goes back to unset.
  const std::vector<CycleCase> cases = {
      {"22050 Hz is off the list", Tab::Audio,
       [](SettingsPage& p) -> auto& { return p.audio.sample_rate_button; },
       [](Data& d) { d.config.preferred_sample_rate = 22050; },
       [](const Data& d) { EXPECT_EQ(d.config.preferred_sample_rate, 44100u); }},
      {"unset rate", Tab::Audio, [](SettingsPage& p) -> auto& { return p.audio.sample_rate_button; },
       [](Data&) {}, [](const Data& d) { EXPECT_EQ(d.config.preferred_sample_rate, 44100u); }},
      {"last rate back to default", Tab::Audio,
       [](SettingsPage& p) -> auto& { return p.audio.sample_rate_button; },
       [](Data& d) { d.config.preferred_sample_rate = 192000; },
       [](const Data& d) { EXPECT_FALSE(d.config.preferred_sample_rate); }},
      {"buffer 64 is off the list", Tab::Audio,
       [](SettingsPage& p) -> auto& { return p.audio.buffer_size_button; },
       [](Data& d) { d.config.audio_buffer_size = 64; },
       [](const Data& d) { EXPECT_EQ(d.config.audio_buffer_size, 128u); }},
      {"audio mode wraps", Tab::Audio, [](SettingsPage& p) -> auto& { return p.audio.audio_mode_button; },
       [](Data& d) { d.config.audio_mode = engine::config::AudioMode::HighQuality; },
       [](const Data& d) { EXPECT_EQ(d.config.audio_mode, engine::config::AudioMode::Default); }},
      {"1280x721 counts as Auto", Tab::General, general(2),
       [](Data& d) {
         // No listed size is 1280x721, so the tap starts from Auto and stores the first size,
         // 1280x720. Both dimensions have to match for a size to be recognised.
         d.config.display_width = 1280;
         d.config.display_height = 721;
       },
       [](const Data& d) {
         EXPECT_EQ(d.config.display_width, 1280u);
         EXPECT_EQ(d.config.display_height, 720u);
       }},
      {"only a width counts as Auto", Tab::General, general(2),
       [](Data& d) { d.config.display_width = 1920; },
       [](const Data& d) { EXPECT_EQ(d.config.display_height, 720u); }},
      {"largest size back to Auto", Tab::General, general(2),
       [](Data& d) {
         // From the last size the tap returns to Auto, which is stored as two empty optionals; the
         // check below fails if either dimension is left set.
         d.config.display_width = 3840;
         d.config.display_height = 2160;
       },
       [](const Data& d) { EXPECT_FALSE(d.config.display_width || d.config.display_height); }},
      {"sampleCount 4 shows off, a tap sets 1", Tab::General, general(12),
       [](Data& d) { d.config.sample_count = 4; },
       [](const Data& d) { EXPECT_EQ(d.config.sample_count, 1u); }},
      {"sampleCount 1 goes to 2", Tab::General, general(12), [](Data& d) { d.config.sample_count = 1; },
       [](const Data& d) { EXPECT_EQ(d.config.sample_count, 2u); }},
      {"vsync unset to on", Tab::General, general(1), [](Data&) {},
       [](const Data& d) { EXPECT_EQ(d.config.vsync, true); }},
      {"vsync off to unset", Tab::General, general(1), [](Data& d) { d.config.vsync = false; },
       [](const Data& d) { EXPECT_FALSE(d.config.vsync); }},
      {"high DPI unset to on", Tab::General, general(3), [](Data&) {},
       [](const Data& d) { EXPECT_EQ(d.config.high_dpi, true); }},
      {"monitor 7 of three", Tab::General, general(4), [](Data& d) { d.config.display_monitor = 7; },
       [](const Data& d) { EXPECT_EQ(d.config.display_monitor, 2u); }, 3},
      {"no monitor listed stores 0", Tab::General, general(4), [](Data& d) { d.config.display_monitor = 5; },
       [](const Data& d) { EXPECT_EQ(d.config.display_monitor, 0u); }},
      {"key preset eight to any", Tab::Chart, [](SettingsPage& p) -> auto& { return p.chart.buttons[7]; },
       [](Data& d) { d.config.key_preset = engine::config::KeyPreset::Eight; },
       [](const Data& d) { EXPECT_EQ(d.config.key_preset, engine::config::KeyPreset::Any); }},
      {"touch debug leaves chart debug", Tab::Debug,
       [](SettingsPage& p) -> auto& { return p.debug.buttons[1]; }, [](Data&) {},
       [](const Data& d) {
         EXPECT_TRUE(d.config.touch_debug);
         EXPECT_FALSE(d.config.chart_debug);
       }},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    *tarvo::data::get_data_mut() = Data{};
    // The settings are prepared before make(), so the page is built on the case's state and not on
    // what the previous case left behind.
    c.before(*tarvo::data::get_data_mut());
    // The monitor index depends on this list: with three displays a stored 7 becomes 2, a valid
    // index, and with none a stored 5 becomes 0.
    displays.assign(c.monitors, ui::DisplayInfo{"DISPLAY", 1920, 1080, 60, false});
    make();
    select(c.tab);
    // An untaken tap ends the test here, since the check after it would then only read back the
    // prepared state.
    ASSERT_TRUE(tap(c.button(*page)));
    c.check(*tarvo::data::get_data());
    // A change is stamped with the frame's own time, hence the exact comparison. The delayed save
    // counts from this stamp.
    EXPECT_EQ(page->last_change, h.state().t);
  }
}

TEST_F(SettingsPageTest, OutputDeviceCyclesThroughTheListedNames) {
  make();
  select(Tab::Audio);
  // No device listed: taken, nothing changes, nothing marked.
  EXPECT_TRUE(tap(page->audio.device_button));
  EXPECT_FALSE(config().audio_output_device);
  // Infinity in last_change stands for "nothing to save", so an empty device list must leave it
  // there.
  EXPECT_TRUE(std::isinf(page->last_change));

  // The list is filled after the page was built, so the test also needs the tap to look at the
  // current devices.
  devices = {"Speakers", "Headphones"};
  // A stored name missing from the list moves to the first device, as an unset one would. After
  // the last device the setting becomes empty again, which is the system default.
  tarvo::data::get_data_mut()->config.audio_output_device = "Gone";
  tap(page->audio.device_button);
  EXPECT_EQ(config().audio_output_device, "Speakers");
  tap(page->audio.device_button);
  EXPECT_EQ(config().audio_output_device, "Headphones");
  tap(page->audio.device_button);
  EXPECT_FALSE(config().audio_output_device);
}

TEST_F(SettingsPageTest, SlidersSetTheirValuesAndTheBgmOneAnnouncesTheChange) {
  make();
  select(Tab::Audio);
  // One press moves a volume by 0.05, from the default 1 to 1.05. Only the BGM slider below raises
  // the music_volume signal; this one must leave it alone.
  tap(page->audio.music_slider.plus);
  EXPECT_FLOAT_EQ(config().volume_music, 1.05f);
  EXPECT_FALSE(music_volume.pending());

  tap(page->audio.sfx_slider.minus);
  EXPECT_FLOAT_EQ(config().volume_sfx, 0.95f);
  // The effects volume also reaches the UI sounds at once, without waiting for the save.
  EXPECT_FLOAT_EQ(ui::ui_sound_volume(), 0.95f);

  tap(page->audio.bgm_slider.plus);
  EXPECT_FLOAT_EQ(config().volume_bgm, 1.05f);
  EXPECT_TRUE(music_volume.pending());

  // The main scene's step takes the change once and gives the music the volume.
  std::vector<float> given;
  // The first call consumes the pending change and passes on 1.05; the second finds nothing
  // pending, so the list ends up with a single entry.
  tarvo::scene::apply_music_volume_change(
      music_volume, [&](float v) { given.push_back(v); }, config().volume_bgm);
  tarvo::scene::apply_music_volume_change(
      music_volume, [&](float v) { given.push_back(v); }, config().volume_bgm);
  EXPECT_THAT(given, testing::ElementsAre(1.05f));

  // At the top of its range a plus changes nothing.
  tarvo::data::get_data_mut()->config.volume_bgm = 2;
  // The store was changed behind the slider's back, so a frame is drawn before the next press.
  draw();
  // A press at the limit of 2 still counts as taken, but it neither alters the value nor raises
  // the signal that was consumed above.
  EXPECT_TRUE(tap(page->audio.bgm_slider.plus));
  EXPECT_FLOAT_EQ(config().volume_bgm, 2.0f);
  EXPECT_FALSE(music_volume.pending());
  // The UI sound volume was lowered to 0.95 by the slider and is not part of the stored settings,
  // so it is restored by hand for later tests.
  ui::set_ui_sound_volume(1);
}

TEST_F(SettingsPageTest, NoteSizeMovesByItsStep) {
  make();
  select(Tab::Chart);
  tap(page->chart.note_size_slider.plus);
  EXPECT_FLOAT_EQ(config().note_scale, 1.005f);
  // 0.5 is the lowest speed, so the minus press below must leave it unchanged instead of stepping
  // under it.
  tarvo::data::get_data_mut()->config.speed = 0.5f;
  draw();
  tap(page->chart.speed_slider.minus);
  EXPECT_FLOAT_EQ(config().speed, 0.5f);
}

TEST_F(SettingsPageTest, ReducedMotionFlipsTheWindowThreadsSwitchAtOnce) {
  make();
  // The switch is a global, so the test depends on it starting off; the second tap turns it off
  // again for the tests that follow.
  ASSERT_FALSE(ui::REDUCED_MOTION);
  tap(page->general.buttons[13]);
  EXPECT_TRUE(tarvo::data::get_data()->prefer_reduced_motion);
  EXPECT_TRUE(ui::REDUCED_MOTION);
  tap(page->general.buttons[13]);
  EXPECT_FALSE(ui::REDUCED_MOTION);
}

TEST_F(SettingsPageTest, SwitchesThatActAtOnceCallTheirService) {
  make();
  tap(page->general.buttons[0]);  // fullscreen on
  // The size is stored but must cause no call while fullscreen is on. The exact list at the end
  // proves it, as a "size 1280x720" entry would make the match fail.
  tap(page->general.buttons[2]);  // 1280x720, but fullscreen: no resize
  tap(page->general.buttons[0]);  // fullscreen off
  tap(page->general.buttons[2]);  // 1600x900, windowed
  // An id is stored first, so that switching Discord on reports both the switch and the id.
  tarvo::data::get_data_mut()->config.discord_client_id = "12345678901234567";
  tap(page->general.buttons[18]);
  select(Tab::Chart);
  // Each polling call carries both flags, raw keyboard first and gamepads second: this tap gives
  // "false true", and the keyboard tap after it gives "true true".
  tap(page->chart.buttons[10]);  // gamepads
  tap(page->chart.buttons[9]);   // raw keyboard
  EXPECT_THAT(
      calls, testing::ElementsAre("fullscreen on", "fullscreen off", "size 1600x900", "discord on",
                                  "discord id 12345678901234567", "polling false true", "polling true true"));
}

TEST_F(SettingsPageTest, AChangeIsSavedHalfASecondLaterAndAFailedSaveIsTriedAgain) {
  make();
  tap(page->general.buttons[5]);
  // Keeps the time of the change, because the clock moves on and the stamp has to be compared
  // after the failed save.
  const float changed = h.state().t;
  // Exactly 0.5 s after the change is still too early; the save needs strictly more, which the
  // further 0.01 s provides.
  h.advance(0.5f);
  update();
  EXPECT_EQ(saves, 0) << "not before t + 0.5";
  h.advance(0.01f);
  fail_save = true;
  // Called on the page directly, because here the failure itself is the expected result.
  EXPECT_FALSE(page->update(h.state()));
  // The stamp survives a failed save, and that is what makes the next update try again.
  EXPECT_EQ(page->last_change, changed);
  fail_save = false;
  h.advance(0.016f);
  update();
  // Attempts are counted, not successes: one failed and one succeeded. The success resets the
  // stamp to infinity, so a further second brings no third attempt.
  EXPECT_EQ(saves, 2);
  EXPECT_TRUE(std::isinf(page->last_change));
  h.advance(1);
  update();
  EXPECT_EQ(saves, 2);
}

TEST_F(SettingsPageTest, LeavingSavesOnlyWhatIsUnsavedAndAsksForTheMusicVolume) {
  make();
  ASSERT_TRUE(page->exit());
  EXPECT_EQ(saves, 0);
  // The signal is raised on leaving even though no setting changed and nothing was saved; take()
  // also clears it.
  EXPECT_TRUE(music_volume.take());
  tap(page->general.buttons[5]);
  // Leaving does not wait for the half second: the change made just before is saved during exit().
  ASSERT_TRUE(page->exit());
  EXPECT_EQ(saves, 1);
}

TEST_F(SettingsPageTest, ChoosingALanguageAppliesItAtOnceAndSavesLater) {
  tarvo::data::get_data_mut()->language = "ko-KR";
  make();
  EXPECT_EQ(page->general.lang_button.popup.selected, 5u);
  // Building the page with Korean stored selects its entry but does not switch the texts, so the
  // title is still English. The later check that the title changed relies on this.
  EXPECT_EQ(page->label().text(), "SETTINGS");
  // Stands in for a choice in the popup: the new index and the changed flag are set together, and
  // the next update() acts on them.
  page->general.lang_button.popup.selected = 4;
  page->general.lang_button.popup.changed = true;
  update();
  EXPECT_EQ(tarvo::data::get_data()->language, "ja-JP");
  EXPECT_NE(page->label().text(), "SETTINGS");
  EXPECT_EQ(page->last_change, h.state().t);
  // The applied language is shared by the whole process, so English is stored and applied again;
  // other tests compare English labels.
  tarvo::data::get_data_mut()->language = "en-US";
  tarvo::apply_language();
}

TEST_F(SettingsPageTest, AnUnknownStoredLanguageSelectsTheFirstEntry) {
  tarvo::data::get_data_mut()->language = "xx-YY";
  make();
  EXPECT_EQ(page->general.lang_button.popup.selected, 0u);
}

TEST_F(SettingsPageTest, TheCalibrationPageIsHandedOutOnlyOnTheAudioTab) {
  auto e = env();
  int built = 0;
  // A lambda coroutine reads its captures through the closure object, not from its own frame, so
  // the closure must live as long as the task. It is therefore stored in the environment that the
  // page takes over.
  e.offset_page = [&]() -> support::FrameTask<support::Result<std::unique_ptr<tarvo::page::Page>>> {
    ++built;
    co_return std::unique_ptr<tarvo::page::Page>(std::make_unique<tt::StandInPage>("offset"));
  };
  make(std::move(e));
  select(Tab::Audio);
  tap(page->audio.cali_button);
  // Leaving the tab right after the tap holds the job back: update() runs on the Chart tab without
  // building anything, and the job goes on once Audio is selected again.
  select(Tab::Chart);
  update();
  EXPECT_EQ(built, 0) << "the job advances on the Audio tab only";
  EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::None>(page->next_page()));
  select(Tab::Audio);
  update();
  EXPECT_EQ(built, 1);
  EXPECT_EQ(tt::pushed_name(page->next_page()), "offset");
  // The page is handed over once; asking a second time finds nothing.
  EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::None>(page->next_page()));
}

TEST_F(SettingsPageTest, ACalibrationPageThatCannotBeBuiltShowsItsError) {
  for (bool with_maker : {false, true}) {
    SCOPED_TRACE(with_maker);
    // The shown dialog outlives the page, so without this the text of the first pass could satisfy
    // the second.
    ui::clear_shown_dialog();
    auto e = env();
    // The first pass keeps the maker that env() supplies; the second installs one that fails with
    // a known cause, which must appear in the dialog next to the general message.
    if (with_maker)
      e.offset_page = []() -> support::FrameTask<support::Result<std::unique_ptr<tarvo::page::Page>>> {
        co_return support::fail("no sound");
      };
    make(std::move(e));
    select(Tab::Audio);
    tap(page->audio.cali_button);
    update();
    EXPECT_THAT(dialog_text(), HasSubstr("Failed to load calibration audio."));
    if (with_maker) {
      EXPECT_THAT(dialog_text(), HasSubstr("no sound"));
    }
    EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::None>(page->next_page()));
  }
}

}  // namespace
}  // namespace settings_test

namespace settings_test {
namespace {

// What each row's widget reads for a stored state: (tab, row in drawing order, text).
struct LabelCase {
  const char* name;
  Tab tab;
  std::function<void(Data&)> before;
  // Position in drawn_labels, which is not the button's index: the language is row 0, so vsync is
  // buttons[1] but row 2, while the sample count is 12 in both.
  std::size_t row;
  const char* text;
};

TEST_F(SettingsPageTest, EachWidgetReadsItsStoredValue) {
  const auto none = [](Data&) {};
  // Numbers are formatted per row: an offset of -0.035 s reads "-35ms", volumes and speed have two
  // decimals, and the note size has three.
  const std::vector<LabelCase> cases = {
      {"stored language", Tab::General, [](Data& d) { d.language = "ko-KR"; }, 0, "한국어"},
      {"vsync unset", Tab::General, none, 2, "Auto"},
      {"vsync on", Tab::General, [](Data& d) { d.config.vsync = true; }, 2, "On"},
      {"vsync off", Tab::General, [](Data& d) { d.config.vsync = false; }, 2, "Off"},
      {"only a width", Tab::General, [](Data& d) { d.config.display_width = 1920; }, 3, "Auto"},
      {"a size", Tab::General,
       [](Data& d) {
         d.config.display_width = 1920;
         d.config.display_height = 1080;
       },
       3, "1920x1080"},
      {"high DPI unset", Tab::General, none, 4, "Off"},
      {"monitor past the list", Tab::General, [](Data& d) { d.config.display_monitor = 7; }, 5,
       "#3 2560x1440@144Hz"},
      {"sampleCount 4", Tab::General, [](Data& d) { d.config.sample_count = 4; }, 12, "Off"},
      {"sampleCount 1", Tab::General, [](Data& d) { d.config.sample_count = 1; }, 12, "On"},
      {"no Discord id", Tab::General, none, 19, "Not set"},
      {"a Discord id", Tab::General, [](Data& d) { d.config.discord_client_id = "123456789012345678"; }, 19,
       "123456789012345678"},
      {"negative offset", Tab::Audio, [](Data& d) { d.config.offset = -0.035f; }, 4, "-35ms"},
      {"no offset", Tab::Audio, none, 4, "0ms"},
      {"rate unset", Tab::Audio, none, 5, "System Default"},
      {"a rate", Tab::Audio, [](Data& d) { d.config.preferred_sample_rate = 48000; }, 5, "48000 Hz"},
      {"a preset", Tab::Audio, [](Data& d) { d.config.audio_mode = engine::config::AudioMode::LowLatency; },
       6, "Low Latency"},
      {"a buffer", Tab::Audio, [](Data& d) { d.config.audio_buffer_size = 1024; }, 7, "1024"},
      {"device unset", Tab::Audio, none, 8, "System Default"},
      {"a device no longer listed", Tab::Audio, [](Data& d) { d.config.audio_output_device = "Gone"; }, 8,
       "Gone"},
      {"full volume", Tab::Audio, [](Data& d) { d.config.volume_bgm = 2; }, 3, "2.00"},
      {"stream line", Tab::Audio, none, 9, "System Default Hz · System Default · 0.0 ms"},
      {"eight keys", Tab::Chart, [](Data& d) { d.config.key_preset = engine::config::KeyPreset::Eight; }, 7,
       "8K (A S D F J K L ;)"},
      {"note size", Tab::Chart, none, 12, "1.000"},
      {"slowest speed", Tab::Chart, [](Data& d) { d.config.speed = 0.5f; }, 11, "0.50"},
      {"nothing registered", Tab::Debug, none, 4, "Register"},
  };
  // The three displays differ, so the text shows which one was picked: a stored index of 7 falls
  // back to the last, numbered from one as "#3".
  displays = {{"DISPLAY1", 1920, 1080, 60, false},
              {"DISPLAY2", 1280, 1024, 75, false},
              {"DISPLAY3", 2560, 1440, 144, false}};
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    *tarvo::data::get_data_mut() = Data{};
    c.before(*tarvo::data::get_data_mut());
    // Drops the UI audio manager left by an earlier case, so that the stream line starts without a
    // latency to report.
    ui::reset_ui_audio_for_tests();
    make();
    select(c.tab);
    // Guards the index below; a row that was not drawn ends the test instead of reading past the
    // end.
    ASSERT_GT(page->drawn_labels.size(), c.row);
    EXPECT_EQ(page->drawn_labels[c.row], c.text);
  }
  // Without a UI audio manager (no click made one) drawing the line makes none.
  *tarvo::data::get_data_mut() = Data{};
  ui::reset_ui_audio_for_tests();
  make();
  // The tab is set directly instead of through select(), so that no click can create the audio
  // manager whose absence is checked at the end.
  page->tabs.selected = static_cast<std::uint64_t>(Tab::Audio);
  draw();
  EXPECT_EQ(page->drawn_labels[9], "System Default Hz · System Default · 0.0 ms");
  EXPECT_FALSE(ui::ui_audio_latency());
}

TEST_F(SettingsPageTest, ATapShowsItsNewValueOnTheNextFrame) {
  tarvo::data::get_data_mut()->config.chart_debug = false;
  make();
  select(Tab::Chart);
  tap(page->chart.note_size_slider.plus);
  // Labels are recorded while drawing, so the new value is visible only after another frame.
  draw();
  EXPECT_EQ(page->drawn_labels[12], "1.005");
  select(Tab::Debug);
  EXPECT_EQ(page->drawn_labels[0], "Off");
  tap(page->debug.buttons[0]);
  draw();
  EXPECT_EQ(page->drawn_labels[0], "On");
  select(Tab::General);
  tap(page->general.buttons[1]);
  draw();
  EXPECT_EQ(page->drawn_labels[2], "On");
}

}  // namespace
}  // namespace settings_test

// The results screen: ranks, the texts it composes, the cropping of its pictures, when its
// parts appear, and the upload it may run, over the recording GL table, a fake audio
// output and a clock driven by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/testing/fake_host.h"
#include "ui/testing/ui_fixture.h"
#include "play/scene/ending.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "support/runtime.h"

using namespace engine;
using namespace chart;
using namespace play::scene;
using namespace ui;

namespace {

TEST(Ending, RanksFollowTheScoreAndCombo) {
  struct Case {
    std::uint32_t score, combo, notes;
    Rank rank;
  };
  // Several thresholds are tested from both sides, such as 919999 for A and 920000 for S. A full
  // combo lifts 999999 to FC but does not help 959999, which stays S. A score of 0 on no notes is
  // F, although the combo equals the note count.
  const Case cases[] = {
      {1000000, 10, 10, Rank::Phi}, {999999, 10, 10, Rank::FC}, {960000, 9, 10, Rank::V},
      {959999, 10, 10, Rank::S},    {920000, 1, 10, Rank::S},   {919999, 1, 10, Rank::A},
      {880000, 1, 10, Rank::A},     {820000, 1, 10, Rank::B},   {819999, 1, 10, Rank::C},
      {700000, 1, 10, Rank::C},     {699999, 10, 10, Rank::F},  {0, 0, 0, Rank::F},
  };
  for (const Case& c : cases) EXPECT_EQ(rank_of(c.score, c.combo, c.notes), c.rank) << c.score;
}

// The sign stands before at least six digits: -5 is padded to six after the minus, and 1000000
// keeps its seventh digit instead of being cut.
TEST(Ending, ImprovementKeepsItsSignAndWidth) {
  EXPECT_EQ(format_improvement(1234), "+001234");
  EXPECT_EQ(format_improvement(0), "+000000");
  EXPECT_EQ(format_improvement(1000000), "+1000000");
  EXPECT_EQ(format_improvement(-5), "-000005");
}

TEST(Ending, StatusLineMarksUnratedPlaysAndGhosting) {
  struct Case {
    bool autoplay, rated, keyboard;
    float speed;
    bool ghost_warning;
    std::uint32_t ghosts;
    std::string want;
  };
  // A speed as close to 1 as 1.00005 prints no factor. The autoplay and keyboard rows are not
  // rated, yet they are not marked UNRATED. A ghost warning needs both the setting and a count
  // above zero: the first row has the setting without ghosts, the last has ghosts without the
  // setting.
  const Case cases[] = {
      {false, false, false, 1.0f, true, 0, "UNRATED"},
      {false, false, false, 1.00005f, false, 0, "UNRATED"},
      {false, false, false, 1.5f, false, 0, "UNRATED 1.50x"},
      {true, false, false, 1.0f, false, 0, ""},
      {false, false, true, 0.75f, false, 0, "0.75x"},
      {false, true, false, 1.0f, false, 4, ""},  // the setting off: no warning
  };
  for (const Case& c : cases)
    EXPECT_EQ(status_line(c.autoplay, c.rated, c.keyboard, c.speed, c.ghost_warning, c.ghosts), c.want)
        << c.want;
  // An autoplay at normal speed leaves the rest of the line empty, so the warning stands alone and
  // must bring no separator with it.
  const std::string alone = status_line(true, false, false, 1.0f, true, 3);
  EXPECT_NE(alone.find("Ghosting"), std::string::npos) << alone;
  EXPECT_NE(alone.find('3'), std::string::npos);
  EXPECT_EQ(alone.find("·"), std::string::npos);
  const std::string joined = status_line(false, false, false, 1.0f, true, 3);
  // rfind with position 0 can match only at the very start, so this is a prefix test. The
  // separator appears once there is text on both sides of it.
  EXPECT_EQ(joined.rfind("UNRATED · ", 0), 0u) << joined;
}

TEST(Ending, ModIconsInTheirOrder) {
  EXPECT_TRUE(mod_icon_indices(0).empty());
  // The argument is a bit mask, and the result lists icon indices in ascending order rather than
  // in bit order: bits 1, 2 and 64 give 0, 5 and 6, and the four bits between 2 and 64 fill 1 to
  // 4. Bits 128 and 256 have no icon and are skipped.
  EXPECT_EQ(mod_icon_indices(1 | 2 | 64), (std::vector<std::size_t>{0, 5, 6}));
  EXPECT_EQ(mod_icon_indices(32 | 16 | 8 | 4), (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_TRUE(mod_icon_indices(128 | 256).empty());
}

// For 0.5625 the block turns visible somewhere between 0.65 and 0.665 and is still visible at 3.
// The test brackets that moment instead of pinning it.
TEST(Ending, InfoBlockAppearsAsTheSweepPasses) {
  EXPECT_FALSE(info_block_visible(0.0f, 0.5625f));
  EXPECT_FALSE(info_block_visible(0.65f, 0.5625f));
  EXPECT_TRUE(info_block_visible(0.665f, 0.5625f));
  EXPECT_TRUE(info_block_visible(3.0f, 0.5625f));
}

TEST(Ending, CropKeepsTheRectFilledOrTheTextureWhole) {
  struct Case {
    float tw, th, rw, rh;
    CropMode mode;
    std::optional<framework::Rect> want;
  };
  // Cover and fit both keep the source centred on the texture. For 100 × 200 into a 2:1 rect,
  // cover keeps the width of 100 and takes a height of 50, starting at (200 - 50) / 2 = 75. Fit
  // keeps the height of 200 and widens to 400, starting at (100 - 400) / 2 = -150, which lies
  // outside the texture.
  const Case cases[] = {
      // A 200 × 100 texture into a square: cover takes the middle square, fit a taller
      // source than the texture so it shows whole.
      {200, 100, 1, 1, CropMode::Cover, framework::Rect{50, 0, 100, 100}},
      {200, 100, 1, 1, CropMode::Fit, framework::Rect{0, -50, 200, 200}},
      {100, 200, 2, 1, CropMode::Cover, framework::Rect{0, 75, 100, 50}},
      {100, 200, 2, 1, CropMode::Fit, framework::Rect{-150, 0, 400, 200}},
      {100, 200, 2, 1, CropMode::Stretch, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = crop_source(c.tw, c.th, c.rw, c.rh, c.mode);
    // Stretch yields no source rect at all. This assertion also makes sure that want is set before
    // it is read below.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_FLOAT_EQ(got->x, c.want->x);
    EXPECT_FLOAT_EQ(got->y, c.want->y);
    EXPECT_FLOAT_EQ(got->w, c.want->w);
    EXPECT_FLOAT_EQ(got->h, c.want->h);
  }
}

// Runs the scene on a hand-driven clock, a fake audio device and scripted upload answers. The
// tests advance now themselves; real time passes only where an upload job needs it.
class EndingSceneTest : public uitest::UiTest {
 protected:
  // Toasts and the dialog live outside the scene, so they are cleared both before and after a
  // test. Otherwise the messages of one test would show up in the counts of the next.
  void SetUp() override {
    UiTest::SetUp();
    reset_messages_for_tests();
    ui::clear_shown_dialog();
  }
  void TearDown() override {
    ui::clear_shown_dialog();
    reset_messages_for_tests();
    UiTest::TearDown();
  }

  // The baseline play beats its best by 954321 - 900000 = 54321 and has no upload payload; tests
  // change what they need before creating the scene. The music is 4800 frames at 48000 per second,
  // a tenth of a second.
  EndingInputs inputs() {
    EndingInputs in;
    in.result.score = 954321;
    in.result.max_combo = 10;
    in.result.num_of_notes = 12;
    in.previous_best = 900000;
    in.ending_music = audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(4800), 48000);
    in.audio_host = std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
        std::vector<audio::ConfigRange>{{2, 8000, 48000, audio::SampleFormat::F32}}));
    return in;
  }

  // An upload starter whose n-th upload ends with answers[n].
  UploadStarter starter(std::vector<support::Result<UploadOutcome>> answers) {
    // The answers are copied into the starter, so it does not depend on the caller's vector. The
    // payload is recorded first, which makes its answer's index size - 1. An upload beyond the
    // last answer makes at() throw, so a surplus one cannot go unnoticed.
    return [this, answers](std::string payload) {
      payloads.push_back(payload);
      support::Result<UploadOutcome> answer = answers.at(payloads.size() - 1);
      // The coroutine reads answer from the lambda object and not from its own frame, so that
      // callable has to live until the coroutine is done.
      return std::make_shared<UploadTask>(
          [answer]() -> asio::awaitable<support::Result<UploadOutcome>> { co_return answer; });
    };
  }

  // Updates once per 1/60 s until the upload has been taken.
  void run_upload(EndingScene& scene) {
    // The job runs in real time while the scene's clock is moved by hand, so each round sleeps 1
    // ms to let it finish. The limit of 2000 rounds turns a job that never ends into a failure
    // instead of a hang.
    for (int i = 0; i < 2000 && scene.uploading(); ++i) {
      now += 1.0 / 60;
      ASSERT_TRUE(scene.update(clock));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A fatal assertion here returns from this helper alone; the calling test is marked as failed
    // but carries on.
    ASSERT_FALSE(scene.uploading());
  }

  // Corners 0 and 2 are opposite each other, so their average is the middle of the quad. The quad
  // must be set, which tap checks beforehand.
  framework::Touch tap_at(const ui::RectButton& button, framework::TouchPhase phase) {
    const auto& q = *button.quad;
    return {7, phase, {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2}, 0};
  }
  // True only if both halves of the tap went through without an error and were taken by the scene.
  // A button that has not been drawn has no quad; the tap then fails the test and sends nothing.
  bool tap(EndingScene& scene, const ui::RectButton& button) {
    EXPECT_TRUE(button.quad.has_value());
    if (!button.quad) return false;
    auto a = scene.touch(clock, tap_at(button, framework::TouchPhase::Started));
    auto b = scene.touch(clock, tap_at(button, framework::TouchPhase::Ended));
    return a && b && *a && *b;
  }

  support::Runtime runtime;
  // The guard comes from the runtime, so it is declared after it and destroyed before it.
  support::Runtime::EnterGuard guard = runtime.enter();
  // Collects the payload of each upload a starter was asked for, so its size counts the uploads
  // begun.
  std::vector<std::string> payloads;
  double now = 0;
  TimeManager clock = TimeManager::manual([this] { return now; });
};

TEST_F(EndingSceneTest, WithoutAPayloadNothingIsUploaded) {
  struct Case {
    std::uint32_t score, best;
    bool new_best;
    std::uint32_t improvement;
  };
  // The improvement is unsigned and stays 0 when the best is equalled or missed. Equalling the
  // best is not a new best.
  for (const Case& c :
       {Case{901234, 900000, true, 1234}, Case{900000, 900000, false, 0}, Case{800000, 900000, false, 0}}) {
    auto in = inputs();
    in.result.score = c.score;
    in.previous_best = c.best;
    in.upload_fn = starter({});  // a starter alone never runs
    auto scene = EndingScene::create(std::move(in));
    ASSERT_TRUE(scene) << scene.error().display();
    EXPECT_FALSE((*scene)->rated());
    EXPECT_FALSE((*scene)->uploading());
    // With no upload to wait for, the outcome is there as soon as the scene is created.
    ASSERT_TRUE((*scene)->outcome());
    EXPECT_EQ((*scene)->outcome()->new_best, c.new_best) << c.score;
    EXPECT_EQ((*scene)->outcome()->improvement, c.improvement);
  }
  EXPECT_TRUE(payloads.empty());
}

// An autoplay records nothing: it has no outcome, so however far its score lies above the
// best, no "NEW BEST" line is drawn; a play of its own beating the best draws one.
TEST_F(EndingSceneTest, AnUnratedPlayShowsNoNewBest) {
  // Both plays lie 90000 above the best; the autoplay mod is what takes the outcome away.
  for (bool autoplay : {false, true}) {
    SCOPED_TRACE(autoplay ? "autoplay" : "played");
    auto in = inputs();
    in.result.score = 990000;
    in.previous_best = 900000;
    if (autoplay) in.config.mods.insert(engine::config::Mods::AUTOPLAY);
    auto made = EndingScene::create(std::move(in));
    ASSERT_TRUE(made) << made.error().display();
    auto& scene = **made;
    EXPECT_EQ(scene.outcome().has_value(), !autoplay);
    ASSERT_TRUE(scene.enter(clock, std::nullopt));
    now = 3.4;
    auto ui = make_ui();
    ASSERT_TRUE(scene.render(clock, ui));
    EXPECT_EQ(scene.new_best_rect().has_value(), !autoplay);
  }
}

// The uploading toast ends with the upload, and the uploaded one runs its whole time.
TEST_F(EndingSceneTest, UploadSucceeds) {
  // The toasts' own clock stands still while the upload runs, however long it takes.
  double toast_now = 0;
  ui::set_toast_clock_for_tests(TimeManager::manual([&toast_now] { return toast_now; }));
  // Moves the toasts' clock and draws them once. The recorder is cleared first, so that the
  // vertices checked at the end belong to the last frame alone.
  auto overlay = [&](double t) {
    toast_now = t;
    quad().reset();
    auto ui = make_ui();
    draw_toasts(ui);
  };
  auto in = inputs();
  in.upload_payload = "record";
  in.upload_fn = starter({UploadOutcome{12.5f, 54321, 0, true}});
  auto made = EndingScene::create(std::move(in));
  ASSERT_TRUE(made) << made.error().display();
  auto& scene = **made;
  EXPECT_TRUE(scene.rated());
  EXPECT_FALSE(scene.outcome());  // pending
  ASSERT_TRUE(scene.enter(clock, std::nullopt));
  overlay(0);
  run_upload(scene);
  ASSERT_TRUE(scene.outcome());
  EXPECT_EQ(scene.outcome()->improvement, 54321u);
  EXPECT_EQ(payloads, std::vector<std::string>{"record"});
  EXPECT_FALSE(ui::dialog_shown());

  overlay(0.1);
  auto toasts = toasts_for_tests();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].text, "Uploading record…");
  // The uploading toast's end is pulled in to the time of the first draw after the upload, 0.1.
  // The uploaded toast was posted while the toasts' clock stood at 0, so its end stays at 2.
  EXPECT_FLOAT_EQ(toasts[0].end, 0.1f) << "the uploading toast outlived its upload";
  EXPECT_EQ(toasts[1].text, "Score uploaded.");
  EXPECT_FLOAT_EQ(toasts[1].end, 2.0f);
  // A second on, the uploading toast has slid out and the uploaded one is still drawn.
  for (double t = 0.1; t < 1.1; t += 1.0 / 60) overlay(t);
  overlay(1.1);
  toasts = toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Score uploaded.");
  EXPECT_FLOAT_EQ(toasts[0].end, 2.0f) << "the uploaded toast was ended before its time";
  bool ok_box = false;
  // The uploaded toast is recognised by the colour of its box; one vertex of that colour is
  // enough.
  for (const auto& v : batched()) ok_box |= v.color[0] == 102 && v.color[1] == 186 && v.color[2] == 107;
  EXPECT_TRUE(ok_box) << "the uploaded toast was not drawn";
}

TEST_F(EndingSceneTest, FailedUploadAsksAndRetries) {
  auto in = inputs();
  in.upload_payload = "record";
  in.upload_fn = starter({support::fail("server said no"), UploadOutcome{13.0f, 1, 0, true}});
  auto made = EndingScene::create(std::move(in));
  ASSERT_TRUE(made);
  auto& scene = **made;
  ASSERT_TRUE(scene.enter(clock, std::nullopt));
  run_upload(scene);
  EXPECT_TRUE(ui::dialog_shown());
  EXPECT_FALSE(scene.outcome());
  ASSERT_FALSE(toasts_for_tests().empty());
  EXPECT_EQ(toasts_for_tests().front().text, "Uploading record…");
  // Idle until the dialog's retry button asks again.
  now += 0.1;
  // A failed upload is not repeated by itself: this update leaves the payload count at 1, and the
  // outcome stays empty until a retry is requested.
  ASSERT_TRUE(scene.update(clock));
  EXPECT_EQ(payloads.size(), 1u);
  EXPECT_FALSE(scene.uploading());
  request_upload_retry();
  now += 0.1;
  // The retry starts the upload again; a quick job may already be taken in this update.
  ASSERT_TRUE(scene.update(clock));
  // If the update above has already taken the result, the loop in here does not run and the call
  // returns at once.
  run_upload(scene);
  EXPECT_EQ(payloads.size(), 2u);
  ASSERT_TRUE(scene.outcome());
  EXPECT_TRUE(scene.outcome()->new_best);
}

TEST_F(EndingSceneTest, ButtonsLeaveOnlyWhenDrawnAndNotWhileUploading) {
  auto in = inputs();
  in.upload_payload = "record";
  in.upload_fn = starter({support::fail("later")});
  auto made = EndingScene::create(std::move(in));
  ASSERT_TRUE(made);
  auto& scene = **made;
  ASSERT_TRUE(scene.enter(clock, std::nullopt));
  EXPECT_FALSE(scene.retry_button().inner.quad);  // nothing to hit before it is drawn
  now = 3.4;                                      // scene time 3.0
  {
    auto ui = make_ui();
    ASSERT_TRUE(scene.render(clock, ui));
  }
  ASSERT_TRUE(scene.retry_button().inner.quad);
  // While the upload runs the press only shows a toast.
  EXPECT_TRUE(tap(scene, scene.retry_button().inner));
  EXPECT_EQ(scene.choice(), ExitChoice::None);
  const auto toasts = toasts_for_tests();
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back().text, "Uploading record to leaderboard…");
  run_upload(scene);
  // The failed upload has put up its dialog. Removing it without asking for a retry leaves the
  // scene idle, so the taps that follow are not held back by an upload.
  ui::clear_shown_dialog();

  EXPECT_TRUE(tap(scene, scene.detail_button()));
  EXPECT_TRUE(scene.show_detail());
  EXPECT_TRUE(tap(scene, scene.retry_button().inner));
  EXPECT_EQ(scene.choice(), ExitChoice::Retry);
  // The cover slides for half a second before the scene leaves.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene.next_scene(clock)));
  // Rendering moves the cover along: 40 frames of 1/60 s are about 0.67 s, more than the half
  // second it needs.
  for (int i = 0; i < 40; ++i) {
    now += 1.0 / 60;
    auto ui = make_ui();
    ASSERT_TRUE(scene.render(clock, ui));
  }
  // Retry leaves with a plain Pop, whereas proceeding pops two scenes, as the next test shows.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Pop>(scene.next_scene(clock)));
}

TEST_F(EndingSceneTest, ProceedHandsTheBestRecordDown) {
  for (bool with_record : {false, true}) {
    auto in = inputs();
    if (with_record) in.record = std::string("best");
    auto made = EndingScene::create(std::move(in));
    ASSERT_TRUE(made);
    auto& scene = **made;
    // The round before left the clock at 4.0. Entering at 0 again makes 3.4 the same point of the
    // scene in both rounds.
    now = 0;
    ASSERT_TRUE(scene.enter(clock, std::nullopt));
    now = 3.4;
    {
      auto ui = make_ui();
      ASSERT_TRUE(scene.render(clock, ui));
    }
    ASSERT_TRUE(tap(scene, scene.proceed_button().inner));
    // A single step of 0.6 s outlasts the cover's half second.
    now += 0.6;
    {
      auto ui = make_ui();
      ASSERT_TRUE(scene.render(clock, ui));
    }
    NextScene n = scene.next_scene(clock);
    if (!with_record) {
      auto* pop = std::get_if<play::scene::next::PopN>(&n);
      ASSERT_NE(pop, nullptr);
      EXPECT_EQ(pop->count, 2u);
    } else {
      auto* pop = std::get_if<play::scene::next::PopNWithResult>(&n);
      ASSERT_NE(pop, nullptr);
      EXPECT_EQ(pop->count, 2u);
      // The record travels in a std::any, so whoever receives it must cast to the exact type that
      // was put in, here std::string; another type would throw.
      EXPECT_EQ(std::any_cast<std::string>(pop->value), "best");
    }
  }
}

}  // namespace

namespace {

TEST_F(EndingSceneTest, TheMusicStartsAfterItsLeadInOnlyOnTheScreen) {
  struct Case {
    const char* name;
    bool target;
    bool paused_before, paused_after;
  };
  // On a render target the music has to stay paused throughout, so both expectations are true
  // there.
  const Case cases[] = {{"on the screen", false, true, false}, {"into a render target", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = inputs();
    // The test keeps its own handle to the device, because it has to run the output stream by
    // hand.
    auto device = std::make_shared<audio::testing::FakeDevice>(
        std::vector<audio::ConfigRange>{{2, 8000, 48000, audio::SampleFormat::F32}});
    in.audio_host = std::make_shared<audio::testing::FakeHost>(device);
    auto made = EndingScene::create(std::move(in));
    ASSERT_TRUE(made) << made.error().display();
    auto& scene = **made;
    // A start other than 0 shows that the lead-in counts from entering the scene: it ends at 10 +
    // 0.4 = 10.4.
    now = 10;
    std::optional<framework::RenderTarget> target;
    if (c.target) target = framework::render_target(64, 32);
    ASSERT_TRUE(scene.enter(clock, target));
    // The step below dereferences the stream, so it must exist by now.
    ASSERT_NE(device->stream(), nullptr);
    // The output runs a block after each update, so a request to play has been taken.
    auto step = [&](double at) {
      now = at;
      EXPECT_TRUE(scene.update(clock));
      device->stream()->pump_any(480);
    };
    step(10.2);
    step(10.39);
    EXPECT_EQ(scene.music_paused(), c.paused_before) << "0.01 s before the lead-in ends";
    step(10.41);
    // A play request takes effect when the block after its update is pumped. This second step past
    // 10.4 adds one more update and block before the state is read.
    step(10.5);
    EXPECT_EQ(scene.music_paused(), c.paused_after) << "once the scene's clock has passed 0";
  }
}

}  // namespace

// The offset panel on the recording GL table: its texts, the analysis it starts and takes
// back (with a fake estimator, and once with the real one), the failures of the worker,
// the step buttons and the three answers.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/clip.h"
#include "ui/testing/ui_fixture.h"
#include "chart/testing/resource.h"
#include "ui/dialog.h"
#include "ui/text_button.h"
#include "offset_panel.h"
#include "support/panic.h"
#include "support/testing/eventually.h"

namespace {

using namespace offsettest;
using auto_offset::NoteKind;
using play::scene::AnalysisDone;
using play::scene::AnalysisIdle;
using play::scene::AnalysisJob;
using play::scene::OffsetAction;
using play::scene::OffsetAnswer;
using play::scene::OffsetOverlay;

// What a fake estimator was handed, copied out of the worker.
struct Seen {
  std::mutex mutex;
  int calls = 0;
  std::vector<auto_offset::AnalysisNote> notes;
  std::vector<float> samples;
  double base = 0, range = 0, step = 0;
  std::uint32_t rate = 0;
};

play::scene::OffsetEstimator recording(std::shared_ptr<Seen> seen, auto_offset::OffsetEstimate answer) {
  return [seen, answer](const AnalysisJob& job) {
    std::lock_guard lock(seen->mutex);
    ++seen->calls;
    seen->notes = job.notes;
    seen->samples = job.samples;
    seen->base = job.base;
    seen->range = job.range;
    seen->step = job.step;
    seen->rate = job.sample_rate;
    return answer;
  };
}

// Holds fake workers back: each release lets one of them go on.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  int permits = 0;
  void release() {
    {
      std::lock_guard lock(mutex);
      ++permits;
    }
    cv.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return permits > 0; });
    --permits;
  }
};

class OffsetPanel : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::forget_widget_states_for_tests();
    ui::clear_shown_dialog();
    res.emplace(chart::testing::test_resource());
  }
  void TearDown() override {
    res.reset();
    ui::clear_shown_dialog();
    UiTest::TearDown();
  }

  void update(OffsetOverlay& o, float offset = 0.0f) { o.update(chart, *res, offset, clock_time += 0.016f); }

  OffsetAnswer frame(OffsetOverlay& o, float& value, bool enabled,
                     std::vector<framework::Touch> touches = {}) {
    ui::Ui ui = make_ui();
    ui.touches = std::move(touches);
    return o.render(ui, chart, value, enabled, panel);
  }
  // A press in one frame and its release in the next; the second frame's answer.
  OffsetAnswer click(OffsetOverlay& o, Vec2 at, float& value, bool enabled) {
    EXPECT_EQ(frame(o, value, enabled, {touch_at(at, framework::TouchPhase::Started)}).action,
              OffsetAction::None);
    return frame(o, value, enabled, {touch_at(at, framework::TouchPhase::Ended)});
  }
  PanelPoints points(float value) {
    ui::Ui ui = make_ui();
    return panel_points(ui, panel, value);
  }
  std::string dialog_message() {
    std::string message;
    ui::with_shown_dialog([&](ui::Dialog& d) { message = d.message; });
    return message;
  }

  chart::core::ChartModel chart = analysis_chart();
  std::optional<chart::core::Resource> res;
  play::scene::OffsetTexts panel = texts();
  float clock_time = 0.0f;
};

TEST(OffsetTexts, MillisecondsLevelsAndPeak) {
  struct Case {
    double seconds;
    bool sign;
    const char* text;
  };
  const std::vector<Case> cases{
      {-0.0125, false, "-13ms"},                            // half away from zero
      {0.0125, true, "+13ms"},        {0.0, true, "+0ms"},  // the suggestion shows its sign for zero too
      {-0.0004, true, "+0ms"},        {0.05, false, "50ms"},
      {std::nan(""), true, "+0ms"},   {1e9, false, "2147483647ms"},
      {-1e9, false, "-2147483648ms"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(play::scene::offset_ms_text(c.seconds, c.sign), c.text) << c.seconds << " sign " << c.sign;
  // The value the panel shows is a float: -0.0125f lies a hair below -0.0125.
  EXPECT_EQ(play::scene::offset_ms_text(-0.0125f), "-13ms");

  struct Levels {
    float peak;
    std::vector<float> curve;
    std::vector<float> shown;
  };
  const float nan = std::nanf("");
  const std::vector<Levels> levels{
      // A label stands beside its level line, which the plot draws only up to the top.
      {0.5f, {0.2f, 0.45f}, {0.35f}},
      {0.6f, {0.2f, 0.45f}, {0.35f, 0.6f}},       // 0.75 lies above the scale
      {0.3f, {0.1f}, {0.35f}},                    // the scale still spans 0.4
      {0.2f, {nan, 0.8f}, {0.35f, 0.6f, 0.75f}},  // the curve's highest counts
      {nan, {0.61f}, {0.35f, 0.6f}},              // a peak that is not a number is passed over
      {0.75f, {0.0f}, {0.35f, 0.6f, 0.75f}},      // a level on the top is drawn
  };
  for (const auto& l : levels) {
    auto_offset::OffsetEstimate e;
    e.peak = l.peak;
    for (const float s : l.curve) e.curve.push_back({0.0, s});
    EXPECT_EQ(play::scene::visible_score_levels(play::scene::estimate_peak(e)), l.shown) << "peak " << l.peak;
  }
}

TEST_F(OffsetPanel, AnalysisTakesTheRealNotesTheMonoMusicAndTheBase) {
  res->music = audio::AudioClip::from_frames({{1.0f, 0.0f}, {0.5f, 0.25f}, {-1.0f, -0.5f}}, 8000);
  auto seen = std::make_shared<Seen>();
  OffsetOverlay o;
  o.estimator = recording(seen, estimate(0.35, 0.37, 0.5f));
  o.start_requested = true;
  update(o, 0.1f);
  EXPECT_FALSE(o.start_requested);
  ASSERT_TRUE(settle(o, [&] { update(o, 0.1f); }));
  ASSERT_TRUE(std::holds_alternative<AnalysisDone>(o.state));
  EXPECT_EQ(std::get<AnalysisDone>(o.state).estimate.best_offset, 0.37);
  EXPECT_EQ(o.pending, nullptr);

  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->calls, 1);
  // Fake notes, negative times and times that are not numbers stay out; equal times keep
  // the lines' order.
  const std::vector<auto_offset::AnalysisNote> notes{seen->notes};
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].time, 1.0);
  EXPECT_EQ(notes[0].kind, NoteKind::Click);
  EXPECT_EQ(notes[1].time, 1.0);
  EXPECT_EQ(notes[1].kind, NoteKind::Drag);
  EXPECT_EQ(notes[2].time, 3.0);
  EXPECT_EQ(seen->samples, (std::vector<float>{0.5f, 0.375f, -0.75f}));
  EXPECT_EQ(seen->rate, 8000u);
  EXPECT_EQ(seen->base, static_cast<double>(0.1f + 0.25f));  // summed as floats
  EXPECT_EQ(seen->range, 0.3);
  EXPECT_EQ(seen->step, 0.005);
}

TEST_F(OffsetPanel, AnalyseIsIgnoredWhileComputingAndRestartsFromDone) {
  auto gate = std::make_shared<Gate>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  OffsetOverlay o;
  o.estimator = [gate, calls](const AnalysisJob&) {
    ++*calls;
    gate->wait();
    return estimate(0.25, 0.3, 0.6f);
  };
  float value = 0.0f;
  const Vec2 analyse = points(value).analyse;

  EXPECT_EQ(click(o, analyse, value, true).action, OffsetAction::None);
  EXPECT_TRUE(o.start_requested);
  update(o);
  ASSERT_TRUE(o.computing());
  const auto slot = o.pending;

  // The worker is held: pressing again changes nothing.
  (void)click(o, analyse, value, true);
  EXPECT_FALSE(o.start_requested);
  update(o);
  EXPECT_EQ(o.pending, slot);
  EXPECT_TRUE(o.computing());

  gate->release();
  ASSERT_TRUE(settle(o, [&] { update(o); }));
  ASSERT_TRUE(std::holds_alternative<AnalysisDone>(o.state));
  (void)frame(o, value, true);
  EXPECT_TRUE(o.centred);

  // From Done it starts again: the plot goes until the new estimate comes, and is
  // centred anew.
  (void)click(o, analyse, value, true);
  update(o);
  EXPECT_TRUE(o.computing());
  EXPECT_FALSE(o.centred);
  EXPECT_NE(o.pending, slot);
  gate->release();
  ASSERT_TRUE(settle(o, [&] { update(o); }));
  EXPECT_EQ(calls->load(), 2);
}

TEST_F(OffsetPanel, AWorkerOutlivingItsPanelEndsOnItsOwn) {
  auto gate = std::make_shared<Gate>();
  std::weak_ptr<play::scene::AnalysisSlot> slot;
  {
    OffsetOverlay o;
    o.estimator = [gate](const AnalysisJob&) {
      gate->wait();
      return estimate(0.0, 0.0, 0.5f);
    };
    o.start_requested = true;
    update(o);
    ASSERT_TRUE(o.computing());
    slot = o.pending;
  }
  // The scene is gone; the worker stores into its slot, ends and frees it with its inputs.
  ASSERT_FALSE(slot.expired());
  gate->release();
  EXPECT_TRUE(support::testing::eventually([&] { return slot.expired(); }));
}

TEST_F(OffsetPanel, TheWindowThreadNeverWaitsForTheWorker) {
  OffsetOverlay o;
  o.state = play::scene::AnalysisComputing{};
  o.pending = std::make_shared<play::scene::AnalysisSlot>();
  o.pending->result = estimate(0.0, 0.0, 0.5f);
  // A worker in the middle of storing: it holds the slot until told to go on, or for two
  // seconds at most, so a panel that waited for it would come back with the estimate.
  auto gate = std::make_shared<Gate>();
  std::promise<void> holding;
  std::thread worker([slot = o.pending, gate, &holding] {
    std::unique_lock lock(slot->mutex);
    holding.set_value();
    std::unique_lock g(gate->mutex);
    gate->cv.wait_for(g, std::chrono::seconds(2), [&] { return gate->permits > 0; });
  });
  holding.get_future().wait();
  update(o);
  const bool still_computing = o.computing();
  gate->release();
  worker.join();
  EXPECT_TRUE(still_computing) << "the update waited for the worker's lock";
  update(o);
  EXPECT_TRUE(std::holds_alternative<AnalysisDone>(o.state));
}

TEST_F(OffsetPanel, TheFirstDrawOfAnEstimateCentresItsBestOffset) {
  // The content is twice the view's 0.55 wide; the best offset's place less half the view,
  // kept within 0 .. 0.55.
  struct Case {
    double best;
    float offset;
  };
  for (const auto& c : std::vector<Case>{{0.1, 0.275f}, {0.4, 0.55f}, {-0.2, 0.0f}, {0.2, 0.458333f}}) {
    OffsetOverlay o;
    o.state = AnalysisDone{estimate(0.1, c.best, 0.5f)};
    float value = 0.0f;
    (void)frame(o, value, true);
    EXPECT_NEAR(o.scroll.x_scroller.offset, c.offset, 1e-5f) << "best " << c.best;
    EXPECT_TRUE(o.centred);
    o.scroll.x_scroller.offset = 0.1f;  // dragged away: the next frame leaves it there
    (void)frame(o, value, true);
    EXPECT_EQ(o.scroll.x_scroller.offset, 0.1f);
  }
}

TEST_F(OffsetPanel, AFailedAnalysisIsReportedAndAnotherCanStart) {
  struct Case {
    const char* name;
    play::scene::OffsetEstimator estimator;
    play::scene::AnalysisStarter starter;
    const char* cause;
  };
  const std::vector<Case> cases{
      {"the estimator throws",
       [](const AnalysisJob&) -> auto_offset::OffsetEstimate { throw std::runtime_error("no onsets"); },
       play::scene::start_detached, "no onsets"},
      {"the estimator panics",
       [](const AnalysisJob&) -> auto_offset::OffsetEstimate { support::panic("spectrum out of step"); },
       play::scene::start_detached, "spectrum out of step"},
      {"no thread can be started", play::scene::estimate_from_music,
       [](std::function<void()>) -> support::Result<void> { return support::fail("no threads left"); },
       "no threads left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::clear_shown_dialog();
    OffsetOverlay o;
    o.estimator = c.estimator;
    o.starter = c.starter;
    o.start_requested = true;
    update(o);
    ASSERT_TRUE(settle(o, [&] { update(o); }));
    EXPECT_TRUE(std::holds_alternative<AnalysisIdle>(o.state));
    EXPECT_EQ(o.pending, nullptr);
    const std::string message = dialog_message();
    EXPECT_NE(message.find("offset analysis failed"), std::string::npos) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;

    // Back to Idle, the button works again.
    o.estimator = [](const AnalysisJob&) { return estimate(0.0, 0.01, 0.4f); };
    o.starter = play::scene::start_detached;
    float value = 0.0f;
    (void)click(o, points(value).analyse, value, true);
    update(o);
    ASSERT_TRUE(settle(o, [&] { update(o); }));
    EXPECT_TRUE(std::holds_alternative<AnalysisDone>(o.state));
  }
}

TEST_F(OffsetPanel, StepButtonsOnlyWhileEnabledAnswersAlways) {
  const auto p = points(0.1f);
  struct Step {
    const char* id;
    float change;
  };
  for (const auto& s : std::vector<Step>{{"lg_sub", -0.05f},
                                         {"lg_add", 0.05f},
                                         {"sm_sub", -0.005f},
                                         {"sm_add", 0.005f},
                                         {"ti_sub", -0.001f},
                                         {"ti_add", 0.001f}}) {
    for (const bool enabled : {true, false}) {
      OffsetOverlay o;
      float value = 0.1f;
      const OffsetAnswer answer = click(o, p.steps.at(s.id), value, enabled);
      const float want = enabled ? 0.1f + s.change : 0.1f;
      EXPECT_EQ(value, want) << s.id << " enabled " << enabled;
      EXPECT_EQ(answer.value, want) << s.id;
      EXPECT_EQ(answer.action, OffsetAction::None) << s.id;
    }
  }

  // Two buttons released in one frame both count.
  {
    OffsetOverlay o;
    float value = 0.1f;
    (void)frame(o, value, true,
                {touch_at(p.steps.at("lg_add"), framework::TouchPhase::Started, 1),
                 touch_at(p.steps.at("sm_add"), framework::TouchPhase::Started, 2)});
    (void)frame(o, value, true,
                {touch_at(p.steps.at("lg_add"), framework::TouchPhase::Ended, 1),
                 touch_at(p.steps.at("sm_add"), framework::TouchPhase::Ended, 2)});
    EXPECT_EQ(value, 0.1f + 0.05f + 0.005f);
  }

  struct Answer {
    Vec2 at;
    OffsetAction action;
  };
  for (const auto& a : std::vector<Answer>{
           {p.cancel, OffsetAction::Cancel}, {p.reset, OffsetAction::Reset}, {p.save, OffsetAction::Save}}) {
    for (const bool enabled : {true, false}) {
      OffsetOverlay o;
      float value = 0.1f;
      const OffsetAnswer answer = click(o, a.at, value, enabled);
      EXPECT_EQ(answer.action, a.action) << static_cast<int>(a.action) << " enabled " << enabled;
      EXPECT_EQ(answer.value, 0.1f);
      EXPECT_EQ(value, 0.1f) << "the panel itself changes nothing on an answer";
    }
  }
}

// The real estimator over a click track whose clicks come 40 ms after the notes.
TEST_F(OffsetPanel, TheRealEstimateFindsAKnownLag) {
  constexpr std::uint32_t rate = 22050;
  std::vector<audio::StereoFrame> frames(rate * 10);
  for (int beat = 1; beat <= 8; ++beat) {
    const auto at = static_cast<std::size_t>((beat + 0.04) * rate);
    for (std::size_t i = 0; i < 400; ++i) {
      const float s = std::sin(static_cast<float>(i) * 0.7f) * std::exp(-static_cast<float>(i) / 80.0f);
      frames[at + i] = {s, s};
    }
  }
  res->music = audio::AudioClip::from_frames(std::move(frames), rate);
  std::string text = "0\nbp 0 60\ncp 0 0 1024 700\nca 0 0 1\n";
  for (int beat = 1; beat <= 8; ++beat) text += "n1 0 " + std::to_string(beat) + " 0 1 0\n";
  chart = std::move(*chart::parse::parse_pec(text, {}));
  chart.offset = 0.0f;

  OffsetOverlay o;
  o.start_requested = true;
  update(o);
  ASSERT_TRUE(settle(o, [&] { update(o); }));
  ASSERT_TRUE(std::holds_alternative<AnalysisDone>(o.state)) << dialog_message();
  const auto& e = std::get<AnalysisDone>(o.state).estimate;
  EXPECT_EQ(e.curve.size(), 121u);
  EXPECT_NEAR(e.best_offset, 0.04, 0.0101);
  EXPECT_TRUE(e.confident);
}

}  // namespace

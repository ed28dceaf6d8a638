// The frame loop: frame-rate line, DPI refresh, errors shown, faults and the crash screen,
// the pause path over the window-event channel.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include "loop_fixture.h"
#include "support/testing/eventually.h"

namespace {

using appmain::lines_with;
using appmain::LoopRig;
using tarvo::FrameEnd;
using tarvo::FrameStats;
using tarvo_log::Level;
using tarvo_log::LogCapture;

TEST(FrameRateLine, WaitsForAFullRingThenComesOncePerWholeSecond) {
  LogCapture log;
  LoopRig rig;
  rig.now = 0.5;
  // One frame a second, so that every frame starts in a new second: the ring holds the
  // distances between 61 frame starts.
  rig.run(60, 1.0);
  EXPECT_TRUE(lines_with(log, "FPS").empty()) << "a line before the ring holds 60 durations";
  rig.run(1, 1.0);
  EXPECT_EQ(lines_with(log, "FPS").size(), 1u);
  rig.run(3, 1.0);
  EXPECT_EQ(lines_with(log, "FPS").size(), 4u);
  // Many frames within one second add one line at most.
  rig.now = std::floor(rig.now) + 0.01;
  rig.run(500, 0.001);
  EXPECT_EQ(lines_with(log, "FPS").size(), 5u);
}

TEST(FrameRateLine, AtASteadyRateTheSecondNumberIsThatRate) {
  LogCapture log;
  LoopRig rig;
  rig.now = 3;
  // 64 a second: every distance and sum is exact in single precision.
  rig.run(200, 1.0 / 64, 1.0 / 256);
  const auto lines = lines_with(log, "FPS");
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_EQ(line, "FPS 256 (capped at 64)");
  for (const auto& r : log.records()) {
    if (r.message && r.message->starts_with("FPS")) {
      EXPECT_EQ(r.level, Level::Info);
      EXPECT_EQ(r.target, "tarvo");
    }
  }
  // At 60 a second the single-precision mean lands a hair either side of 1/60, and the
  // conversion truncates: 60 or 59, never further off.
  log.clear();
  rig.run(200, 1.0 / 60);
  for (const auto& line : lines_with(log, "FPS")) {
    const auto reached = std::stoi(line.substr(line.find("at ") + 3));
    EXPECT_TRUE(reached == 60 || reached == 59) << line;
  }
}

// The two numbers at the edges of their conversion.
TEST(FrameRateLine, RatesSaturate) {
  struct Case {
    const char* what;
    double t0, t1;
    std::uint32_t own;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c :
       {Case{"no time passed", 10.0, 10.0, 4294967295u}, Case{"a clock giving NaN", 10.0, nan, 0u},
        Case{"a clock going back", 10.5, 10.25, 0u}}) {
    SCOPED_TRACE(c.what);
    FrameStats stats;
    for (int i = 0; i <= 60; ++i) static_cast<void>(stats.begin(9.0 + i / 128.0));
    ASSERT_EQ(stats.samples(), FrameStats::kRing);
    const auto rates = stats.end(c.t0, c.t1);
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->own, c.own);
    EXPECT_EQ(rates->reached, 128u);
  }
}

TEST(Dpi, AskedAgainEvery30FramesAndTheCounterWraps) {
  LoopRig rig;
  rig.reported_dpi = 143.6f;
  rig.run(29, 0.01);
  EXPECT_EQ(rig.loop->dpi(), tarvo::start::kStartDpi) << "not asked yet";
  rig.run(1, 0.01);
  EXPECT_EQ(rig.loop->dpi(), 144u);
  rig.reported_dpi = 72;
  rig.run(65, 0.01);
  EXPECT_EQ(rig.dpi_frames, (std::vector<std::uint32_t>{30, 60, 90}));
  EXPECT_EQ(rig.loop->dpi(), 144u) << "a low answer keeps the value held";

  // Near the top of the counter: 2^32 is no multiple of 30, so after the wrap the count
  // of 30 starts again from 0.
  FrameStats stats(4294967276u);
  std::vector<std::uint32_t> due;
  for (int i = 0; i < 50; ++i)
    if (stats.begin(i * 0.01)) due.push_back(stats.frames());
  EXPECT_EQ(due, (std::vector<std::uint32_t>{4294967280u, 0u, 30u}));
}

TEST(Errors, AnErrorEveryFrameIsLoggedAndShownEachTimeAndTheLoopGoesOn) {
  LogCapture log;
  LoopRig rig;
  rig.stack->on_update = [] { return support::Result<void>(support::fail("chart list is gone")); };
  for (int i = 0; i < 3; ++i) {
    auto end = rig.frame();
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, FrameEnd::Next);
  }
  const auto lines = lines_with(log, "uncaught error");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "uncaught error: chart list is gone");
  EXPECT_EQ(rig.shown_errors.size(), 3u);
  EXPECT_EQ(rig.stack->renders, 0) << "render after a failed update";
  EXPECT_EQ(rig.releases, 0) << "textures released after a failed frame";
  EXPECT_EQ(rig.status, 0);
  for (const auto& r : log.records()) {
    if (r.message && r.message->starts_with("uncaught")) {
      EXPECT_EQ(r.level, Level::Error);
      EXPECT_EQ(r.target, "tarvo");
    }
  }
}

TEST(Errors, TheLongFormCarriesTheCauses) {
  LogCapture log;
  LoopRig rig;
  rig.stack->on_render = [] {
    support::Error e("disk full");
    e.context("failed to save");
    return support::Result<void>(std::unexpected(std::move(e)));
  };
  ASSERT_TRUE(rig.frame());
  const auto lines = lines_with(log, "uncaught error");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("failed to save"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Caused by:"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("disk full"), std::string::npos) << lines[0];
}

TEST(Faults, ARenderFaultPutsUpTheCrashScreenWithTheStoredReport) {
  support::testing::QuietPanics quiet;
  LoopRig rig;
  rig.stack->on_render = [&] {
    rig.crash = tarvo_log::CrashInfo{"index out of range", "thread=main\npayload=index out of range"};
    support::panic("index out of range");
    return support::Result<void>{};
  };
  auto end = rig.frame();
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, FrameEnd::Next);
  ASSERT_NE(rig.stack->crash_screen(), nullptr);
  EXPECT_EQ(rig.stack->crash_screen()->info.report, "thread=main\npayload=index out of range");
  EXPECT_TRUE(rig.loop->crash_shown());
  EXPECT_EQ(rig.status, 1) << "a run that showed the crash screen did not end well";
  EXPECT_EQ(rig.releases, 0);
}

TEST(Faults, AFaultWithoutAReportStoresTheUnknownOneAndASecondFaultEndsTheRoutine) {
  support::testing::QuietPanics quiet;
  LoopRig rig;
  rig.stack->on_update = [] {
    support::panic("boom");
    return support::Result<void>{};
  };
  auto first = rig.frame();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, FrameEnd::Next);
  ASSERT_TRUE(rig.crash);
  EXPECT_EQ(rig.crash->payload, "unknown panic");
  EXPECT_EQ(rig.crash->report, "The main loop panicked without a panic record.");
  ASSERT_EQ(rig.stack->shown.size(), 1u);
  EXPECT_EQ(rig.stack->crash_screen()->info.payload, "unknown panic");

  // The crash screen faults too.
  auto second = rig.frame();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, FrameEnd::Finished);
  EXPECT_EQ(rig.status, 1);
  EXPECT_EQ(rig.stack->shown.size(), 1u) << "the crash screen was put up twice";
}

TEST(Faults, AReportStoredOutsideTheLoopPutsUpTheCrashScreenOnce) {
  LoopRig rig;
  rig.crash = tarvo_log::CrashInfo{"worker died", "report"};
  ASSERT_TRUE(rig.frame());
  ASSERT_TRUE(rig.frame());
  EXPECT_EQ(rig.stack->shown.size(), 1u);
  EXPECT_EQ(rig.stack->crash_screen()->info.payload, "worker died");
  EXPECT_EQ(rig.stack->updates, 2) << "the crash screen runs like any scene";
  EXPECT_EQ(rig.status, 1);
}

TEST(Exit, TheExitFlagEndsTheRoutineWithStatus0) {
  LoopRig rig;
  rig.stack->exit = true;
  auto end = rig.frame();
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, FrameEnd::Finished);
  EXPECT_EQ(rig.status, 0);
}

TEST(Pause, TrueAndFalseThroughTheChannelPauseAndResume) {
  LoopRig rig;
  ASSERT_TRUE(rig.sender->send(true));
  ASSERT_TRUE(rig.frame());
  EXPECT_EQ(rig.stack->pauses, 1);
  EXPECT_TRUE(rig.stack->paused());

  // Paused without news: the frame waits a while, then yields without drawing.
  const int renders = rig.stack->renders;
  const auto before = std::chrono::steady_clock::now();
  auto end = rig.frame();
  const auto waited = std::chrono::steady_clock::now() - before;
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, FrameEnd::Next);
  EXPECT_EQ(rig.stack->renders, renders) << "a paused frame drew";
  EXPECT_GE(waited, std::chrono::milliseconds(15));

  // A second pause while paused: the frame goes on, still paused.
  ASSERT_TRUE(rig.sender->send(true));
  ASSERT_TRUE(rig.frame());
  EXPECT_EQ(rig.stack->renders, renders + 1);
  EXPECT_TRUE(rig.stack->paused());

  // A resume sent from another thread while the frame waits wakes it. Here the wait is as
  // long as a hung test's, so only the message can end it with a resume; the helper sends
  // once the frame has found itself paused, whenever the machine gets to it.
  LoopRig waiting(support::testing::kHangLimit);
  ASSERT_TRUE(waiting.sender->send(true));
  ASSERT_TRUE(waiting.frame());
  ASSERT_TRUE(waiting.stack->paused());
  std::promise<void> asked;
  std::once_flag asked_once;
  waiting.stack->on_paused_asked = [&] { std::call_once(asked_once, [&] { asked.set_value(); }); };
  std::thread resume([&, frame_waits = asked.get_future()] {
    if (frame_waits.wait_for(support::testing::kHangLimit) == std::future_status::ready)
      static_cast<void>(waiting.sender->send(false));
  });
  const auto resumed = waiting.frame();
  resume.join();
  waiting.stack->on_paused_asked = nullptr;
  ASSERT_TRUE(resumed);
  EXPECT_EQ(*resumed, FrameEnd::Next);
  EXPECT_EQ(waiting.stack->resumes, 1);
  EXPECT_FALSE(waiting.stack->paused());
  EXPECT_EQ(waiting.stack->renders, 2) << "the resumed frame drew";

  // A resume while running does nothing.
  ASSERT_TRUE(waiting.sender->send(false));
  ASSERT_TRUE(waiting.frame());
  EXPECT_EQ(waiting.stack->resumes, 1);
}

TEST(Pause, AFailingResumeEndsTheRoutineWithItsError) {
  LoopRig rig;
  rig.stack->is_paused = true;
  rig.stack->resume_result = support::fail("music device vanished");
  ASSERT_TRUE(rig.sender->send(false));
  auto end = rig.frame();
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error().message(), "music device vanished");
}

TEST(Pause, AClosedChannelWhilePausedEndsTheRoutineWithStatus0) {
  LoopRig rig;
  rig.stack->is_paused = true;
  rig.sender.reset();
  auto end = rig.frame();
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, FrameEnd::Finished);
  EXPECT_EQ(rig.status, 0);
}

}  // namespace

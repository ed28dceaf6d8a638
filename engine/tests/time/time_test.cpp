/*
 * Checks TimeManager mostly against a real time that the tests move by hand, so the expected
 * values are exact and nothing has to sleep. Speed, pausing and seeking decide how real time maps
 * to clock time. On top of that, update pulls the clock a little towards a music position, but
 * only with adjust on, while running, and once a short hold-off after a seek or resume has passed.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/config.h"
#include "engine/time.h"
#include "support/panic.h"

using engine::TimeManager;

namespace {
// A clock over a hand-moved real time.
struct Manual {
  // Starts at 100 rather than 0, so a clock that forgot to subtract its starting point would show.
  // It is declared before the clock, whose source copies the pointer.
  std::shared_ptr<double> real = std::make_shared<double>(100.0);
  TimeManager clock = TimeManager::manual([r = real] { return *r; });
  void advance(double s) { *real += s; }
};
}  // namespace

TEST(TimeManager, RunsAtSpeed) {
  Manual m;
  EXPECT_DOUBLE_EQ(m.clock.now(), 0.0);
  m.advance(1.5);
  EXPECT_DOUBLE_EQ(m.clock.now(), 1.5);
  // A new speed applies to all the time since the start, not just from here on: 1.5 s at speed 2
  // reads 3.0.
  m.clock.speed = 2.0;
  EXPECT_DOUBLE_EQ(m.clock.now(), 3.0);
  EXPECT_DOUBLE_EQ(m.clock.real_time(), 101.5);
  // The source alone moves the clock.
  EXPECT_DOUBLE_EQ(m.clock.now(), 3.0);
}

TEST(TimeManager, DefaultSourceStartsNearZero) {
  TimeManager clock;
  EXPECT_GE(clock.now(), 0.0);
  EXPECT_LT(clock.now(), 1.0);
  EXPECT_DOUBLE_EQ(clock.speed, 1.0);
  EXPECT_FALSE(clock.adjust);
  EXPECT_DOUBLE_EQ(clock.adjust_gain, 0.003);
  EXPECT_TRUE(TimeManager(1.0, true).adjust);
  engine::config::Config settings;
  settings.adjust_time_new = true;
  EXPECT_TRUE(TimeManager::from_config(settings).adjust);
  EXPECT_DOUBLE_EQ(TimeManager::from_config(settings).speed, 1.0);
}

TEST(TimeManager, PauseResumeSeek) {
  Manual m;
  m.advance(2.0);
  m.clock.pause();
  m.advance(1.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 2.0);
  m.clock.pause();  // a second pause moves the pause point
  m.clock.resume();
  // The first pause was at 2.0 and the second at real second 3, so the second between them counts
  // after all.
  EXPECT_DOUBLE_EQ(m.clock.now(), 3.0);
  m.clock.pause();
  // Seeking while paused moves the frozen reading; the 3 s that follow are not counted, and the
  // 0.5 s after resuming gives 5.5.
  m.clock.seek_to(5.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 5.0);
  m.advance(3.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 5.0);
  m.clock.resume();
  m.advance(0.5);
  EXPECT_DOUBLE_EQ(m.clock.now(), 5.5);

  m.clock.speed = 2.0;
  m.clock.seek_to(7.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 7.0);
  // One real second at speed 2 adds 2 to the sought 7.0.
  m.advance(1.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 9.0);
}

TEST(TimeManager, ResumeWhileRunningPanics) {
  Manual m;
  EXPECT_THROW(m.clock.resume(), support::Panic);
}

TEST(TimeManager, UpdateDriftsTowardMusic) {
  Manual m;
  m.clock.update(50.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 0.0);  // adjust off
  m.clock.adjust = true;
  m.advance(10.0);
  m.clock.update(10.0);
  EXPECT_DOUBLE_EQ(m.clock.now(), 10.0);  // no gap
  // The gap of 1.0 times the gain of 0.003 moves the clock to 10.003.
  m.clock.update(11.0);
  EXPECT_NEAR(m.clock.now(), 10.003, 1e-12);
  // Values that are not finite must be ignored, since adding such a gap would leave the clock
  // unusable from then on.
  m.clock.update(std::numeric_limits<double>::quiet_NaN());
  m.clock.update(std::numeric_limits<double>::infinity());
  EXPECT_NEAR(m.clock.now(), 10.003, 1e-12);

  m.clock.pause();
  m.clock.update(20.0);
  EXPECT_NEAR(m.clock.now(), 10.003, 1e-12);  // paused: nothing
}

TEST(TimeManager, HoldOffAfterSeekAndResume) {
  struct Step {
    const char* what;
    void (*act)(TimeManager&);
  };
  // Both actions leave the clock reading 4.0, so one set of expectations serves for the two.
  for (Step s : {Step{"seek", [](TimeManager& c) { c.seek_to(4.0); }}, Step{"resume", [](TimeManager& c) {
                                                                              c.pause();
                                                                              c.resume();
                                                                            }}}) {
    Manual m;
    m.clock.adjust = true;
    m.advance(4.0);
    s.act(m.clock);
    double before = m.clock.now();
    m.advance(0.1);  // still inside the hold-off (strictly greater is needed)
    // The gap is large so that a correction applied too early would show: 100 * 0.003 would add
    // about 0.3.
    m.clock.update(before + 100.0);
    EXPECT_NEAR(m.clock.now(), before + 0.1, 1e-9) << s.what;
    m.advance(0.01);
    m.clock.update(m.clock.now() + 1.0);
    EXPECT_NEAR(m.clock.now(), before + 0.11 + 0.003, 1e-9) << s.what;
  }
}

TEST(TimeManager, ResetClearsPauseAndHoldOff) {
  Manual m;
  m.clock.adjust = true;
  m.advance(3.0);
  m.clock.seek_to(1.0);
  m.clock.pause();
  m.clock.reset();
  EXPECT_FALSE(m.clock.paused());
  EXPECT_DOUBLE_EQ(m.clock.now(), 0.0);
  // No real time has passed since the seek, so a hold-off that survived the reset would keep this
  // at 0 instead of 0.003.
  m.clock.update(1.0);  // no hold-off left
  EXPECT_NEAR(m.clock.now(), 0.003, 1e-12);
  m.advance(1.0);
  EXPECT_NEAR(m.clock.now(), 1.003, 1e-12);
}

#include <gtest/gtest.h>

#include "framework/experimental/coroutines.h"

using namespace framework::experimental;

namespace {
// Completes on its n-th poll; counts polls.
struct Countdown : Routine {
  int left;
  int* polls;
  Countdown(int n, int* p) : left(n), polls(p) {}
  bool poll() override {
    ++*polls;
    return --left <= 0;
  }
};
}  // namespace

TEST(CoroutineStorage, CompletedRoutinesFreeTheirSlotOrKeepTheirResult) {
  CoroutineStorage s;
  int a = 0, b = 0;
  Coroutine ca = s.start(std::make_unique<Countdown>(2, &a));
  Coroutine cb = s.start(std::make_unique<Countdown>(1, &b), /*keep_result=*/true);
  EXPECT_EQ(s.active_count(), 2u);
  s.step();
  EXPECT_FALSE(s.is_done(ca));
  EXPECT_TRUE(s.is_done(cb));
  EXPECT_NE(s.finished(cb), nullptr);
  EXPECT_EQ(s.active_count(), 2u);  // the kept result holds its slot
  s.step();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);  // finished routines are not polled again
  EXPECT_EQ(s.active_count(), 1u);

  // The freed slot is reused with a new generation; the old handle no longer matches.
  int c = 0;
  Coroutine cc = s.start(std::make_unique<Countdown>(5, &c));
  EXPECT_EQ(cc.index, ca.index);
  EXPECT_NE(cc.generation, ca.generation);
  EXPECT_TRUE(s.is_done(ca));
}

TEST(CoroutineStorage, StaleOrRepeatedStopsFreeNothing) {
  CoroutineStorage s;
  int a = 0;
  Coroutine first = s.start(std::make_unique<Countdown>(1, &a));
  s.step();  // completes, slot freed
  int b = 0;
  Coroutine second = s.start(std::make_unique<Countdown>(100, &b));
  ASSERT_EQ(second.index, first.index);
  s.stop(first);  // stale generation: left running
  s.step();
  EXPECT_EQ(b, 1);
  s.stop(second);
  s.stop(second);  // already free: must not enter the free list twice
  int c = 0, d = 0;
  Coroutine x = s.start(std::make_unique<Countdown>(100, &c));
  Coroutine y = s.start(std::make_unique<Countdown>(100, &d));
  EXPECT_NE(x.index, y.index);
  s.step();
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 1);
}

TEST(CoroutineStorage, PausedRoutinesWaitAndStopAllEmptiesEverything) {
  CoroutineStorage s;
  int a = 0;
  Coroutine ca = s.start(std::make_unique<Countdown>(3, &a));
  s.set_paused(ca, true);
  s.step();
  EXPECT_EQ(a, 0);
  s.set_paused(ca, false);
  s.step();
  EXPECT_EQ(a, 1);
  s.stop_all();
  EXPECT_EQ(s.active_count(), 0u);
  s.step();
  EXPECT_EQ(a, 1);
}

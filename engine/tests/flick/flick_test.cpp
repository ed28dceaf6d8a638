#include "engine/flick.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Step {
  float t;
  FlickTracker::Vec p;
  FlickTracker::Vec direction;
  bool armed;
  bool flicked;
};

void run(float threshold, const std::vector<Step>& steps) {
  FlickTracker tracker;
  tracker.threshold = threshold;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    FlickTracker::Vec dir = tracker.push(s.t, s.p);
    EXPECT_FLOAT_EQ(dir[0], s.direction[0]) << "sample " << i;
    EXPECT_FLOAT_EQ(dir[1], s.direction[1]) << "sample " << i;
    EXPECT_EQ(tracker.armed(), s.armed) << "sample " << i;
    EXPECT_EQ(tracker.flicked(), s.flicked) << "sample " << i;
  }
}

TEST(FlickTracker, SlowThenSidewaysFlick) {
  run(1.0f, {
                {0, {3, 4}, {0.6f, 0.8f}, false, false},  // first sample: no speed yet
                {1, {3, 4.5f}, {0, 1}, true, false},      // slow along the direction: armed
                {2, {6, 4.5f}, {1, 0}, true, true},       // 0 along it, 3 overall >= 2 d
                {3, {6, 4.5f}, {1, 0}, true, true},       // stays flicked
            });
}

TEST(FlickTracker, FastAtFirstArmsLaterAndFlicksOnSpeedUp) {
  run(1.0f, {
                {0, {0, 1}, {0, 1}, false, false},
                {1, {0, 4}, {0, 1}, false, false},    // fast but not armed
                {2, {0, 4.5f}, {0, 1}, true, false},  // slow: armed, 0.5 < 2 d
                {3, {0, 5.5f}, {0, 1}, true, false},  // v = 1 is not below d, 1 < 2 d
                {4, {0, 8.5f}, {0, 1}, true, true},   // armed and 3 >= 2 d
            });
}

TEST(FlickTracker, StillSampleKeepsTheDirectionFinite) {
  FlickTracker tracker;
  tracker.threshold = 0.5f;
  tracker.push(0, {1, 0});
  tracker.push(1, {2, 0});
  FlickTracker::Vec dir = tracker.push(2, {2, 0});
  EXPECT_EQ(dir, (FlickTracker::Vec{1, 0}));
  EXPECT_TRUE(tracker.armed());
  EXPECT_FALSE(tracker.flicked());
  // The next movement is still measured against a real direction.
  tracker.push(2.5f, {2, 1});
  EXPECT_TRUE(tracker.flicked());
  EXPECT_FALSE(std::isnan(tracker.direction()[0]));
}

}  // namespace
}  // namespace engine

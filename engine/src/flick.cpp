#include "engine/flick.h"

#include <cmath>

namespace engine {

FlickTracker::Vec FlickTracker::push(float t, Vec p) {
  Vec delta{p[0] - last_position_[0], p[1] - last_position_[1]};
  last_position_ = p;
  float distance = std::hypot(delta[0], delta[1]);
  if (has_previous_) {
    float dt = t - last_time_;
    float v = (direction_[0] * delta[0] + direction_[1] * delta[1]) / dt;
    if (v < threshold) {
      armed_ = true;
      if (!flicked_) flicked_ = distance / dt >= 2.0f * threshold;
    } else if (armed_ && !flicked_) {
      flicked_ = distance / dt >= 2.0f * threshold;
    }
  }
  // Without movement there is no direction to take; dividing would make it NaN.
  if (distance > 0.0f) direction_ = {delta[0] / distance, delta[1] / distance};
  has_previous_ = true;
  last_time_ = t;
  return direction_;
}

}  // namespace engine

#pragma once
// Flick detection for one moving touch. The tracker arms once the touch moves slower than
// its threshold along its last direction, and a touch counts as flicked when, armed, it
// then moves at twice the threshold or more.

#include <array>

namespace engine {

class FlickTracker {
 public:
  using Vec = std::array<float, 2>;

  // Speed threshold d in position units per time unit; set by the tracker's owner.
  float threshold = 0.0f;

  // Adds the sample (time t, position p) and returns the unit direction of the movement
  // since the previous sample. A sample that does not move keeps the previous direction.
  Vec push(float t, Vec p);

  bool flicked() const { return flicked_; }
  bool armed() const { return armed_; }
  Vec direction() const { return direction_; }

 private:
  bool has_previous_ = false;
  Vec direction_{0.0f, 0.0f};
  Vec last_position_{0.0f, 0.0f};
  float last_time_ = 0.0f;
  bool flicked_ = false;
  bool armed_ = false;
};

}  // namespace engine

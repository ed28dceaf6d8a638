/*
 * Adds a stretch of constant speed to a list that already holds keyframes: the position reached so
 * far is stored at its start, then advanced by duration times speed.
 */
#include "chart/parse/rpe/events.h"

#include <cmath>

namespace chart::parse {

void push_speed_segment(std::vector<core::Keyframe<float>>& keyframes, double& position, double start,
                        double end, core::Tween tween, double speed) {
  const double d = end - start;
  if (d <= 0.00001) return;
  if (!keyframes.empty()) {
    core::Keyframe<float>& last = keyframes.back();
    // Reusing a keyframe at the same time avoids two for one moment.
    if (std::fabs(last.time - start) < 0.00001) {
      last.value = static_cast<float>(position);
      last.tween = std::move(tween);
    } else {
      keyframes.emplace_back(start, static_cast<float>(position), std::move(tween));
    }
  }
  position += d * speed;
}

}  // namespace chart::parse

#include "ui/scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/ext/viewport.h"
#include "ui/frame_input.h"
#include "framework/context.h"
#include "framework/material.h"

namespace ui {

namespace {

// Overscroll allowed while dragging, and how far a release must pull past each end.
constexpr float kOverscroll = 0.33f;
constexpr float kPullStart = 0.231f;
constexpr float kPullEnd = 0.132f;
// How far a touch must move before it drags instead of tapping.
constexpr float kDragSlop = 0.03f;
// Half-life of a fling, seconds.
constexpr float kHalfLife = 0.4f;

bool inside_closed(Vec2 p, Vec2 size) { return p.x >= 0 && p.x <= size.x && p.y >= 0 && p.y <= size.y; }

}  // namespace

void ScrollAxis::add_sample(float t, float p) {
  if (sample_count == kSamples) {
    std::move(samples.begin() + 1, samples.end(), samples.begin());
    --sample_count;
  }
  samples[sample_count++] = {t, p};
}

float ScrollAxis::fling_velocity() const {
  if (sample_count == 0) return 0;
  // Two samples leave the quadratic undetermined; in floating point d would come out as
  // rounding noise rather than exactly 0.
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < sample_count && distinct < 3; ++i) {
    bool seen = false;
    for (std::size_t k = 0; k < i; ++k) seen = seen || samples[k].time == samples[i].time;
    if (!seen) ++distinct;
  }
  if (distinct < 3) return 0;
  const double newest = samples[sample_count - 1].time;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0, sp = 0, s1p = 0, s2p = 0;
  for (std::size_t i = 0; i < sample_count; ++i) {
    const double tau = samples[i].time - newest, p = samples[i].position;
    s1 += tau;
    s2 += tau * tau;
    s3 += tau * tau * tau;
    s4 += tau * tau * tau * tau;
    sp += p;
    s1p += tau * p;
    s2p += tau * tau * p;
  }
  const double n = static_cast<double>(sample_count);
  const double a = s2 - s1 * s1 / n, b = s3 - s2 * s1 / n, c = s4 - s2 * s2 / n;
  const double d = a * c - b * b;
  if (d == 0 || !std::isfinite(d)) return 0;
  return static_cast<float>(((s1p - s1 * sp / n) * c - (s2p - s2 * sp / n) * b) / d);
}

bool ScrollAxis::touch(std::uint64_t id, framework::TouchPhase phase, float p, float t) {
  using framework::TouchPhase;
  switch (phase) {
    case TouchPhase::Started:
      if (!(0 <= p && p < extent)) return state == DragState::Dragging;
      goto_.reset();
      sample_count = 0;
      add_sample(t, p);
      speed = 0;
      touch_id = id;
      start_pos = p;
      start_offset = offset;
      state = DragState::Pressed;
      dirty = true;
      return false;
    case TouchPhase::Stationary:
    case TouchPhase::Moved:
      if (state == DragState::Idle || id != touch_id) return state == DragState::Dragging;
      add_sample(t, p);
      if (std::abs(start_pos - p) > kDragSlop) {
        state = DragState::Dragging;
      } else if (state != DragState::Dragging) {
        dirty = true;
        return false;
      }
      offset = std::clamp(start_pos - p + start_offset, -kOverscroll, limit + kOverscroll);
      dirty = true;
      return true;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (state == DragState::Idle || id != touch_id) return state == DragState::Dragging;
      add_sample(t, p);
      const float v = fling_velocity();
      if (std::abs(v) > 0.2f) {
        // The content keeps moving the way the finger pushed it.
        speed = -0.4f * v;
        last_time = t;
      }
      if (offset <= -kPullStart) pulled_start = true;
      if (offset >= limit + kPullEnd) pulled_end = true;
      const bool dragged = state == DragState::Dragging;
      state = DragState::Idle;
      dirty = true;
      return dragged;
    }
  }
  return false;
}

void ScrollAxis::update(float t, float w) {
  const float dt = t - last_time;
  float v = speed;
  if (std::abs(w) > 0.00001f) {
    goto_.reset();
    v = 0;
  }
  offset += 0.1f * w + v * dt;
  const float r = std::exp2(-dt / kHalfLife);
  if (state == DragState::Dragging) {
    speed = v * r * r;
  } else {
    float d = v;
    const bool out = offset < 0 || offset > limit;
    const float nearest = offset > limit ? limit : 0;
    std::optional<float> target;
    if (!page) {
      if (out) target = nearest;
    } else {
      const float q = *page;
      const float low = std::floor(offset / q) * q, high = low + q;
      const auto usable = [&](float x) { return x >= -0.001f && x < limit + 0.001f; };
      const auto closer = [&](float a, float b) { return std::abs(a - offset) < std::abs(b - offset); };
      if (usable(low)) target = low;
      if (out && (!target || closer(nearest, *target))) target = nearest;      // a tie keeps low
      if (usable(high) && (!target || !closer(*target, high))) target = high;  // a tie takes high
    }
    if (goto_) {
      d = 8 * (*goto_ - offset);
      if (std::abs(*goto_ - offset) < 0.01f) goto_.reset();
    } else if (target) {
      d = 4 * (*target - offset);
    }
    // Outside the range: a spring back in proportion to the distance, without decay.
    if (offset < -0.001f) {
      speed = -4 * offset;
      goto_.reset();
    } else if (offset > limit + 0.001f) {
      speed = 4 * (limit - offset);
      goto_.reset();
    } else {
      speed = d * r;
    }
  }
  last_time = t;
  pulled_start = false;
  pulled_end = false;
  dirty = false;
}

bool Scroll::touch(const Touch& touch, float t) {
  if (!inverse) return false;
  const Vec2 local = inverse->map_point(touch.position);
  if (touch.phase == framework::TouchPhase::Started && !inside_closed(local, size)) return false;
  return driven().touch(touch.id, touch.phase, horizontal ? local.x : local.y, t);
}

void Scroll::update(float t) {
  float wheel = 0;
  if (inverse) {
    const engine::PlayViewport viewport{engine::current_viewport(), false};
    const Vec2 mouse = engine::to_play(framework::mouse_position(), viewport, framework::screen_height());
    if (inside_closed(inverse->map_point(mouse), size)) {
      // The first view under the mouse to update takes the wheel.
      const Vec2 w = take_wheel();
      wheel = horizontal ? -w.x : -w.y;
    }
  }
  driven().update(t, wheel);
}

bool Scroll::contains(Vec2 p) const {
  if (!inverse) return false;
  const Mat3& m = *inverse;
  float u = m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2);
  float v = m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2);
  const float w = m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2);
  if (w != 0 && !std::isnan(w)) {
    u /= w;
    v /= w;
  }
  return 0 <= u && u < size.x && 0 <= v && v < size.y;
}

void Scroll::capture(const Ui& ui) {
  // A singular transform has no inverse to map touches with; the last good one is kept,
  // so the view goes on answering where it was last drawn.
  if (const std::optional<Mat3> inv = ui.transform.inverse()) inverse = *inv;
}

void Scroll::begin_mask(const Ui& ui) {
  const auto material = clip_material();
  if (!material) return;
  const Rect g = ui.rect_to_global({0, 0, size.x, size.y});
  material->set_uniform("rect", std::array<float, 4>{g.x, g.y, g.x + g.w, g.y + g.h});
  material->set_uniform("radius", 0.0f);
  framework::gl_use_material(*material);
}

void Scroll::end_mask() { framework::gl_use_default_material(); }

void Scroll::store_limits(Vec2 content) {
  // A difference that is not a number gives 0 (std::max keeps its first argument then).
  x_scroller.limit = std::max(0.0f, content.x - size.x);
  y_scroller.limit = std::max(0.0f, content.y - size.y);
}

}  // namespace ui

// Small builders for chart-model tests: notes and lines with only the fields a case sets.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <utility>
#include <vector>

#include "chart/core/anim.h"
#include "chart/core/line.h"
#include "chart/core/note.h"

namespace chart_fixtures {

using namespace chart::core;

inline AnimFloat ramp(double t0, float v0, double t1, float v1) {
  std::vector<Keyframe<float>> k;
  k.emplace_back(t0, v0, Easing::Linear);
  k.emplace_back(t1, v1, Easing::Stay);
  return AnimFloat(std::move(k));
}

inline Note note(NoteKind kind, double time, double height = 0.0, double speed = 1.0, bool above = true) {
  Note n;
  n.kind = kind;
  n.time = time;
  n.height = height;
  n.speed = speed;
  n.above = above;
  n.hitsound = HitSound::default_for(kind.type);
  return n;
}

inline Note click(double time, double speed = 1.0, bool above = true) {
  return note(NoteKind::click(), time, time, speed, above);
}

// A line with a constant rotation and translation (absent when zero) and an optional parent.
inline JudgeLine line(float rotation = 0.0f, float tx = 0.0f, float ty = 0.0f,
                      std::optional<std::uint32_t> parent = std::nullopt, bool rotate_with_parent = false) {
  JudgeLine l;
  if (rotation != 0.0f) l.object.rotation = AnimFloat::fixed(rotation);
  if (tx != 0.0f) l.object.translation_x = AnimFloat::fixed(tx);
  if (ty != 0.0f) l.object.translation_y = AnimFloat::fixed(ty);
  l.parent = parent;
  l.rotate_with_parent = rotate_with_parent;
  return l;
}

// Runs `f` on a thread with a 128 KiB stack: a walk that recursed once per parent would
// overflow it on a chain of 10,000 lines.
template <class F>
void on_small_stack(F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<F*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace chart_fixtures

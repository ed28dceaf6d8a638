// Evaluation cost of keyframe anims and bezier tweens: the per-frame work of every
// animated property of every visible line and note.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "chart/core/anim.h"
#include "chart/core/tween.h"

using namespace chart::core;

namespace {

constexpr int KEYFRAMES = 10000;

// 10,000 keyframes, 0.1 s apart, with easings cycling through the table.
AnimFloat long_anim() {
  std::vector<Keyframe<float>> k;
  k.reserve(KEYFRAMES);
  for (int i = 0; i < KEYFRAMES; ++i) {
    k.emplace_back(i * 0.1, static_cast<float>(i % 17), static_cast<std::uint8_t>(i % 33));
  }
  return AnimFloat(std::move(k));
}

constexpr double LENGTH = (KEYFRAMES - 1) * 0.1;

// Time moves forward by one frame at 60 fps (a few frames per keyframe), as in play.
void BM_AnimForward(benchmark::State& state) {
  AnimFloat anim = long_anim();
  double t = 0.0;
  for (auto _ : state) {
    t += 1.0 / 60.0;
    if (t > LENGTH) t = 0.0;
    anim.set_time(t);
    benchmark::DoNotOptimize(anim.now());
  }
}
BENCHMARK(BM_AnimForward);

// Time moves backwards frame by frame: the cursor walks back a keyframe at a time.
void BM_AnimBackward(benchmark::State& state) {
  AnimFloat anim = long_anim();
  double t = LENGTH;
  anim.set_time(t);
  for (auto _ : state) {
    t -= 1.0 / 60.0;
    if (t < 0.0) t = LENGTH;
    anim.set_time(t);
    benchmark::DoNotOptimize(anim.now());
  }
}
BENCHMARK(BM_AnimBackward);

// A seek back by a given number of keyframes (a restart from the end is 10,000).
void BM_AnimSeekBack(benchmark::State& state) {
  AnimFloat anim = long_anim();
  const double back = static_cast<double>(state.range(0)) * 0.1;
  const double far = LENGTH - 0.05;
  for (auto _ : state) {
    anim.set_time(far);
    anim.set_time(far - back);
    benchmark::DoNotOptimize(anim.now());
  }
  state.SetLabel("per seek, including the jump forward");
}
BENCHMARK(BM_AnimSeekBack)->Arg(1)->Arg(100)->Arg(KEYFRAMES - 1);

void BM_BezierY(benchmark::State& state) {
  BezierTween ease({0.25f, 0.1f}, {0.25f, 1.0f});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float> xs(4096);
  for (float& x : xs) x = u(rng);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ease.y(xs[i++ & 4095]));
  }
}
BENCHMARK(BM_BezierY);

}  // namespace

BENCHMARK_MAIN();

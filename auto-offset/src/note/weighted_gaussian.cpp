#include "auto-offset/note/weighted_gaussian.h"

#include <algorithm>
#include <cmath>

namespace auto_offset {

namespace {

struct Group {
  double time;
  std::size_t drags = 0;
  std::size_t others = 0;
  bool marked = false;
};

// Marks the regular streaks of one run of drag-only groups: gaps that stay within the
// tolerance of the streak's first gap, at least `min_streak` groups long.
void mark_streaks(std::vector<Group>& groups, const std::vector<std::size_t>& run,
                  const WeightedGaussianParams& p) {
  const std::size_t n = run.size();
  if (n < p.min_streak) return;
  auto mark = [&](std::size_t from, std::size_t to) {  // run[from] .. run[to - 1]
    if (to - from >= p.min_streak)
      for (std::size_t k = from; k < to; ++k) groups[run[k]].marked = true;
  };
  std::size_t b = 0;
  bool has_ref = false;
  double ref = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double g = groups[run[i]].time - groups[run[i - 1]].time;
    if (g > 0.0 && g <= p.max_streak_gap) {
      if (!has_ref) {
        ref = g;
        has_ref = true;
      } else if (std::abs(g - ref) > p.streak_gap_tolerance) {
        // The group between the two gaps belongs to both streaks.
        mark(b, i);
        b = i - 1;
        ref = g;
      }
    } else {
      mark(b, i);
      b = i;
      has_ref = false;
    }
  }
  mark(b, n);
}

}  // namespace

WeightedGaussian weighted_gaussian(std::vector<AnalysisNote> notes, double sigma) {
  return weighted_gaussian_with(std::move(notes), sigma, WeightedGaussianParams{});
}

WeightedGaussian weighted_gaussian_with(std::vector<AnalysisNote> notes, double sigma,
                                        const WeightedGaussianParams& params) {
  std::erase_if(notes, [](const AnalysisNote& n) { return !std::isfinite(n.time) || n.time < 0.0; });
  std::stable_sort(notes.begin(), notes.end(),
                   [](const AnalysisNote& a, const AnalysisNote& b) { return a.time < b.time; });

  const double merge = std::fmax(params.merge_tolerance, 0.0);
  std::vector<Group> groups;
  for (const auto& n : notes) {
    if (groups.empty() || !(std::abs(n.time - groups.back().time) <= merge)) groups.push_back({n.time});
    ++(n.kind == NoteKind::Drag ? groups.back().drags : groups.back().others);
  }

  std::vector<std::size_t> run;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].drags > 0 && groups[i].others == 0) {
      run.push_back(i);
    } else {
      mark_streaks(groups, run, params);
      run.clear();
    }
  }
  mark_streaks(groups, run, params);

  WeightedGaussian out;
  out.sigma = sigma;
  const float cap = std::fmax(params.max_weight, 0.0f);
  const float streak = std::fmax(params.streak_drag_weight, 0.0f);
  for (const auto& g : groups) {
    const float d = g.marked ? streak : params.drag_weight;
    float w = d * static_cast<float>(g.drags) + static_cast<float>(g.others);
    w = w < cap ? w : cap;  // NaN takes the cap
    if (w > 0.0f) out.pulses.push_back({g.time, w});
  }
  return out;
}

std::vector<float> WeightedGaussian::sample(std::span<const double> times) const {
  std::vector<float> out(times.size(), 0.0f);
  if (pulses.empty()) return out;
  const double inv = 1.0 / sigma;
  auto contribution = [&](double t, const Pulse& p) {
    const double z = (t - p.time) * inv;
    return p.weight * static_cast<float>(std::exp(-0.5 * (z * z)));
  };
  // Beyond |z| = 15 the exponential narrowed to 32 bits is exactly 0 (it is below half
  // the smallest subnormal from |z| ≈ 14.4 on), and adding +0 changes no sum but -0. So
  // only the pulses within ±15σ are summed, which is bit for bit the full sum: the full
  // sum is never -0, as it adds at least one +0 or positive term to its start of -0.
  const double reach = 15.0 * sigma;
  const bool windowed = std::isfinite(reach) && reach > 0.0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double t = times[i];
    float sum = -0.0f;
    if (windowed && !std::isnan(t)) {
      auto it = std::lower_bound(pulses.begin(), pulses.end(), t - reach,
                                 [](const Pulse& p, double v) { return p.time < v; });
      for (; it != pulses.end() && it->time <= t + reach; ++it) sum += contribution(t, *it);
      sum += 0.0f;  // the full sum's +0 terms: -0 becomes +0, anything else stays
    } else {
      for (const auto& p : pulses) sum += contribution(t, p);
    }
    out[i] = sum;
  }
  return out;
}

}  // namespace auto_offset

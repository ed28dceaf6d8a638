/*
 * Turns beats, tempo changes, easings and speed lists into checked seconds and keyframed
 * animations. The beat helpers stack up: beat_seconds relies on check_beat, which relies on
 * checked_beats, so a time is looked up only once the denominator and the tempo list have passed.
 * Both floor builders integrate speed into height and take the shape of a linear speed change from
 * speed_change_tween. One cuts the layers at shared times and gives a single anim, the other
 * integrates each layer alone and chains the results. Neither tests its sums, so check_floor
 * exists to find a value or time that is not finite.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "chart/parse/l10n.h"
#include "chart/parse/rpe/beats.h"
#include "chart/parse/rpe/builders.h"

namespace chart::parse {

using support::Result;

// ---------------------------------------------------------------------------------------
// Beats

Result<double> checked_beats(const core::Triple& t) {
  if (t.denominator == 0) {
    return fail_tl(
        "beat-denominator-zero",
        l10n::L10nArgs().set("bar", t.bar).set("numerator", t.numerator).set("denominator", t.denominator));
  }
  return t.beats();
}

// An empty list passes here; check_beat refuses it once a beat has to be converted.
Result<core::BpmList> checked_bpm_list(std::vector<std::pair<double, double>> changes) {
  for (const auto& [beat, bpm] : changes) {
    if (!std::isfinite(bpm) || !(bpm > 0.0)) return fail_tl("bpm-invalid");
    if (!std::isfinite(beat)) return fail_tl("time-not-finite");
  }
  return core::BpmList(std::move(changes));
}

// A zero denominator is reported ahead of an empty tempo list.
Result<void> check_beat(const core::BpmList& bpm, const core::Triple& t) {
  TRY(checked_beats(t));
  if (bpm.empty()) return fail_tl("bpm-list-empty");
  return {};
}

Result<double> beat_seconds(core::BpmList& bpm, const core::Triple& t) {
  TRY(check_beat(bpm, t));
  // Finite tempos and beats can still give a time too large for a double, hence the test on the
  // result.
  const double s = bpm.time_at(t);
  if (!std::isfinite(s)) return fail_tl("time-not-finite");
  return s;
}

// ---------------------------------------------------------------------------------------
// Tweens

std::size_t BezierCache::KeyHash::operator()(const Key& k) const noexcept {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  // Each word is mixed in before the next, so the same four values in another order hash
  // differently. The shift brings the high half down into the low bits.
  for (std::uint32_t b : k.bits) {
    h ^= b;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  return static_cast<std::size_t>(h);
}

core::Tween BezierCache::get(const std::array<float, 4>& p) {
  Key key{{std::bit_cast<std::uint32_t>(p[0]), std::bit_cast<std::uint32_t>(p[1]),
           std::bit_cast<std::uint32_t>(p[2]), std::bit_cast<std::uint32_t>(p[3])}};
  auto [it, inserted] = curves_.try_emplace(key);
  if (inserted)
    it->second = std::make_shared<const core::BezierTween>(std::pair{p[0], p[1]}, std::pair{p[2], p[3]});
  return it->second;
}

// Shape of the height while speed runs linearly from vs to ve: a piece of a parabola whose end
// slopes stand in the ratio vs : ve. From 4 to 1 it is QuadOut over 0 to 0.75, from 1 to 4 QuadIn
// over 0.25 to 1. The ratio lies in 0 to 1 only when the speeds do not differ in sign.
core::Tween speed_change_tween(float vs, float ve) {
  // Besides giving constant speed a straight line, this keeps two zero speeds away from the
  // divisions below.
  if (std::fabs(vs - ve) < 0.00001f) return core::static_tween(core::Easing::Linear);
  if (std::fabs(vs) > std::fabs(ve)) {
    return std::make_shared<const core::ClampedTween>(static_cast<std::uint8_t>(core::Easing::QuadOut), 0.0f,
                                                      1.0f - ve / vs);
  }
  return std::make_shared<const core::ClampedTween>(static_cast<std::uint8_t>(core::Easing::QuadIn), vs / ve,
                                                    1.0f);
}

namespace detail {

std::unexpected<support::Error> fail_time_not_finite() { return fail_tl("time-not-finite"); }

std::unexpected<support::Error> fail_floor_not_finite() {
  return support::fail("floor position is not a finite number");
}

// The list is named by the key plus a suffix: key "alpha" reports "alphaControl".
std::unexpected<support::Error> fail_control_value(std::string_view key, std::size_t index) {
  return fail_tl(
      "control-value-missing",
      l10n::L10nArgs().set("list", fmt::format("{}Control", key)).set("index", index).set("key", key));
}

core::Tween eased_tween(std::int32_t easing_type, float easing_left, float easing_right) {
  const std::uint8_t id = core::tween_id_from_easing(easing_type);
  // Linear leaves before the range is read, because a cut piece of a straight line is the same
  // line. Otherwise 0.2 to 0.8 gives a clamped tween, while a reversed range such as 0.7 to 0.3
  // gives the whole curve.
  if (id == static_cast<std::uint8_t>(core::Easing::Linear)) return core::static_tween(id);
  const float x0 = std::clamp(easing_left, 0.0f, 1.0f);
  const float x1 = std::clamp(easing_right, 0.0f, 1.0f);
  // NaN ranges fall through to the clamped tween, whose guard takes them as a straight
  // line; they never reach a file through the reader anyway.
  if (x0 >= x1 || (std::fabs(x0) < 0.00001f && std::fabs(x1 - 1.0f) < 0.00001f))
    return core::static_tween(id);
  return std::make_shared<const core::ClampedTween>(id, x0, x1);
}

// ---------------------------------------------------------------------------------------
// Gif progress

namespace {

// Milliseconds as a double, for keyframe times and comparisons.
double ms_to_seconds(core::GifMillis c) { return static_cast<double>(c) / 1000.0; }

// round(v) as milliseconds: halves away from zero; negative or NaN gives 0, beyond the
// range the largest value.
core::GifMillis round_millis(double v) {
  // Written as a negation so that NaN, which fails each comparison, also ends up here.
  if (!(v > 0.0)) return 0;
  const double r = std::round(v);
  // 2^128 as a double; anything at or above it saturates.
  constexpr double LIMIT = 340282366920938463463374607431768211456.0;
  if (r >= LIMIT) return ~core::GifMillis{0};
  return static_cast<core::GifMillis>(r);
}

core::GifMillis add_saturating(core::GifMillis a, core::GifMillis b) {
  // Unsigned addition wraps around, so a sum below one of its operands means overflow.
  const core::GifMillis s = a + b;
  return s < a ? ~core::GifMillis{0} : s;
}

}  // namespace

// Lays out progress from 0 to 1 as free loops of total milliseconds, interrupted by the segments.
// c is the end of the loop now running, in milliseconds. The segments are taken in the order
// given.
core::AnimFloat gif_progress_from_segments(const std::vector<GifSegment>& segments, core::GifMillis total) {
  std::vector<core::Keyframe<float>> kf;
  const auto linear = core::static_tween(core::Easing::Linear);
  auto push = [&](double t, float v, core::Tween tween) {
    // A full list is no error: the callers stop there and return the keyframes made so far.
    if (kf.size() >= MAX_GIF_PROGRESS_KEYFRAMES) return false;
    kf.emplace_back(t, v, std::move(tween));
    return true;
  };
  // A loop's end: its frames done, the next loop starts over.
  auto wrap = [&](core::GifMillis c) {
    const double t = ms_to_seconds(c);
    // Two keyframes at one time make a jump: 1 closes the ramp that is running and 0 opens the
    // next.
    return push(t, 1.0f, core::static_tween(core::Easing::Stay)) && push(t, 0.0f, linear);
  };
  const double d = static_cast<double>(total);
  push(0.0, 0.0f, linear);
  core::GifMillis c = 0;
  for (const GifSegment& s : segments) {
    while (s.start > ms_to_seconds(c)) {
      if (!wrap(c)) return core::AnimFloat(std::move(kf));
      const core::GifMillis next = add_saturating(c, total);
      if (next == c) break;  // saturated: no later loop end exists
      c = next;
    }
    // Progress the free loop has made when the segment cuts in. With total 1000 and a segment at
    // 2.5 s, c has moved on to 3000, so reached is 1 - 500 / 1000 = 0.5.
    const float reached = static_cast<float>(1.0 - (static_cast<double>(c) - s.start * 1000.0) / d);
    if (!push(s.start, reached, core::static_tween(core::Easing::Stay)) || !push(s.start, s.from, s.tween) ||
        !push(s.end, s.to, linear))
      return core::AnimFloat(std::move(kf));
    const float rest = 1.0f - s.to;
    // After the segment the loop runs on from s.to at normal pace. Ending at 3.5 s on 0.5 with
    // total 1000, it has 500 ms left, so c becomes 4000.
    c = round_millis(static_cast<double>(rest) * d + s.end * 1000.0);
  }
  // The remaining loops are written out up to 2000 s. A 500 ms gif without segments takes 4000
  // wraps, so 8000 keyframes, unless the limit on keyframes ends it sooner.
  while (ms_to_seconds(c) < 2000.0) {
    if (!wrap(c)) break;
    const core::GifMillis next = add_saturating(c, total);
    if (next == c) break;
    c = next;
  }
  return core::AnimFloat(std::move(kf));
}

// ---------------------------------------------------------------------------------------
// Floor position

namespace {

// The speed a chained anim gives at t: 0 without a value.
float speed_at(core::AnimFloat& speed, double t) {
  speed.set_time(t);
  return speed.now_opt().value_or(0.0f);
}

// +0 counts as positive and -0 as negative; NaN as neither.
int sign_of(float v) {
  if (std::isnan(v)) return 0;
  return std::signbit(v) ? -1 : 1;
}

}  // namespace

// Between two neighbouring cut times every layer's speed is linear, so the mean of the two end
// speeds times the duration gives the distance. Zero crossings are added as cuts first, since
// speed_change_tween cannot shape a change of sign. Speed 2 to -2 over 2 s is cut near 1 s: the
// height rises to about 1 and returns to about 0.
core::AnimFloat floor_sampled_from(const std::vector<std::vector<SpeedSegment>>& layers, double end_time) {
  if (layers.empty()) return core::AnimFloat();
  const auto linear = core::static_tween(core::Easing::Linear);
  std::vector<core::AnimFloat> anims;
  std::vector<double> times;
  for (const auto& layer : layers) {
    std::vector<core::Keyframe<float>> kf;
    kf.reserve(2 * layer.size());
    for (const SpeedSegment& s : layer) {
      kf.emplace_back(s.start, s.vs, linear);
      // Stay holds the end speed until the layer's next segment begins.
      kf.emplace_back(s.end, s.ve, core::Easing::Stay);
      times.push_back(s.start);
      times.push_back(s.end);
    }
    anims.emplace_back(std::move(kf));
  }
  core::AnimFloat speed = core::AnimFloat::chain(std::move(anims));
  times.push_back(end_time);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  // n is fixed before the loop, so crossings appended to times are not visited themselves; a and b
  // are copies, so growth of the vector does not affect them.
  const std::size_t n = times.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double a = times[i], b = times[i + 1];
    const float va = speed_at(speed, a);
    // Sampled just before b, because at b itself the next segment's speed may already apply.
    const float vb = speed_at(speed, b - 0.0001);
    const int sa = sign_of(va), sb = sign_of(vb);
    if (sa == 0 || sb == 0 || sa == sb) continue;
    // A change between +0 and -0 is no crossing: its time would be 0 / 0.
    if (va == 0.0f && vb == 0.0f) continue;
    // From 3 to -1 the crossing lies at 3 / 4 of the interval.
    const float frac = va / (va - vb);
    const double t = a + static_cast<double>(frac) * (b - a);
    if (!std::isnan(t)) times.push_back(t);
  }
  // The crossings were appended at the end, and one of them may equal an existing cut.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  std::vector<core::Keyframe<float>> kf;
  kf.reserve(times.size() + 1);
  double p = 0.0;
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    const double a = times[i], b = times[i + 1];
    const float va = speed_at(speed, a);
    const float vb = speed_at(speed, b - 0.0001);
    // The keyframe holds the height at the interval's start, so p grows only afterwards. p stays a
    // double, and rounding to float does not add up from one interval to the next.
    kf.emplace_back(a, static_cast<float>(p), speed_change_tween(va, vb));
    p += (b - a) * static_cast<double>(va + vb) * 0.5;
  }
  kf.emplace_back(end_time, static_cast<float>(p), core::Easing::Stay);
  return core::AnimFloat(std::move(kf));
}

core::AnimFloat floor_per_event_from(std::vector<std::vector<SpeedSegment>> layers, double end_time,
                                     bool version_170) {
  if (layers.empty()) return core::AnimFloat();
  const auto linear = core::static_tween(core::Easing::Linear);
  std::vector<core::AnimFloat> anims;
  anims.reserve(layers.size());
  for (auto& layer : layers) {
    // Stable, because among events with equal starts the file's order decides which one is trimmed
    // by the other below.
    std::stable_sort(layer.begin(), layer.end(), [](const SpeedSegment& x, const SpeedSegment& y) {
      return x.start_beat < y.start_beat;
    });
    std::vector<core::Keyframe<float>> kf;
    kf.reserve(2 * layer.size() + 2);
    kf.emplace_back(0.0, 0.0f, linear);
    double p = 0.0;
    double e = 0.0;
    float s = 0.0f;
    for (const SpeedSegment& ev : layer) {
      // Fills the gap since the last event at the held speed s, which is 0 before the first event.
      // For an overlapping event the gap is empty.
      push_speed_segment(kf, p, e, std::max(e, ev.start), linear, s);
      const double a = std::max(e, ev.start);
      // An overlapping event is trimmed but keeps its full speed change: after an event over 0 to
      // 4, one over 2 to 6 runs from vs to ve within 4 to 6.
      const double b = std::max(a, ev.end);
      e = b;
      // Set before the skip below, so an event of no length still changes the speed held after it.
      s = ev.ve;
      if (b <= a + 0.00001) continue;
      const float vs = ev.vs, ve = ev.ve;
      // Type 0 keeps the start speed through the whole event; ve takes over only at its end.
      if (ev.easing_type == 0) {
        push_speed_segment(kf, p, a, b, linear, vs);
        continue;
      }
      if (ev.easing_type <= 1) {
        if (vs * ve < 0.0f) {
          // Split where the speed is zero. From 2 to -1 over 3 s, m lies 2 s in: the first part
          // adds 2 at mean speed 1, the second takes away 0.5 at mean speed -0.5.
          const float frac = vs / (vs - ve);
          const double m = a + static_cast<double>(frac) * (b - a);
          push_speed_segment(kf, p, a, m, speed_change_tween(vs, 0.0f), vs / 2.0f);
          push_speed_segment(kf, p, m, b, speed_change_tween(0.0f, ve), ve / 2.0f);
        } else {
          push_speed_segment(kf, p, a, b, speed_change_tween(vs, ve), (vs + ve) / 2.0f);
        }
        continue;
      }
      const core::Tween& t = ev.tween;
      std::optional<std::pair<core::Tween, float>> eased;
      if (version_170) {
        // Here the tween shapes the speed itself, so its integral shapes the height.
        eased = core::SpeedTween::make(core::integral_tween(t), ve - vs, vs);
      } else {
        const float d0 = t->dy(0.0f);
        const float d1 = t->dy(1.0f);
        const float dd = d1 - d0;
        if (std::isfinite(dd) && std::fabs(dd) >= 0.00000001f) {
          // Here the tween shapes the height. k and the constant are chosen so that slope times k
          // plus constant gives vs at the start and ve at the end: slopes 0 and 2 with speeds 1
          // and 5 give k = 2 and constant 1. Nearly equal end slopes cannot do this and leave
          // eased empty.
          const float k = (ve - vs) / dd;
          eased = core::SpeedTween::make(t, k, vs - d0 * k);
        }
      }
      if (eased) {
        push_speed_segment(kf, p, a, b, std::move(eased->first), eased->second);
      } else {
        push_speed_segment(kf, p, a, b, speed_change_tween(vs, ve), (vs + ve) / 2.0f);
      }
    }
    push_speed_segment(kf, p, e, end_time, linear, s);
    if (std::fabs(kf.back().time - end_time) > 0.00001)
      kf.emplace_back(end_time, static_cast<float>(p), core::Easing::Stay);
    anims.emplace_back(std::move(kf));
  }
  return core::AnimFloat::chain(std::move(anims));
}

Result<void> check_floor(const core::AnimFloat& anim) {
  // Follows the chain, since floor_per_event_from returns one anim for each layer. A value is
  // tested before its time, so a keyframe bad in both reports the floor position.
  for (const core::AnimFloat* a = &anim; a; a = a->next()) {
    for (const auto& k : a->keyframes()) {
      if (!std::isfinite(k.value)) return fail_floor_not_finite();
      if (!std::isfinite(k.time)) return fail_time_not_finite();
    }
  }
  return {};
}

}  // namespace detail

}  // namespace chart::parse

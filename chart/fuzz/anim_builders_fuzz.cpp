// Turns bytes into tempo lists, event lists and keyframe lists (NaN, infinities, equal
// and unsorted times, arbitrary text), runs every event builder over them and evaluates
// the anims at arbitrary times, forwards and backwards.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "chart/core/anim.h"
#include "chart/core/bpm.h"
#include "chart/core/tween.h"
#include "log/log.h"
#include "parse/kvl/events.h"
#include "chart/parse/pec/events.h"
#include "chart/parse/rpe/events.h"
#include "chart/testing/event_records.h"

using namespace chart;

namespace {

// Feeds one fuzz input through the event builders of three chart formats and then reads the anims
// they make. A single provider hands out the bytes, so the order of the draws decides what an
// input means, and moving one changes the meaning of saved inputs. Tempo and event lists come
// first, then the builders, then evaluation, and last the chained layers, which take over some of
// the anims already evaluated. No result is compared with an expected value: the run looks for
// crashes and failed checks inside the called code.
struct RpeEv {
  float start, end;
  chart::core::Triple start_time, end_time;
  chart::core::Tween tween;
};
using chart::test_events::KvlEv;
using chart::test_events::KvlSpeedEv;
using chart::test_events::PecEv;
using chart::test_events::RpeTextEv;

// Mostly plain numbers with equal values likely, and now and then a special one.
double any_time(FuzzedDataProvider& in) {
  // Half of the eight choices reach the default, which gives quarter steps from -2 to 16, few
  // enough for equal times to be common. Once the input is used up the provider returns the lowest
  // choice, so later times are NaN.
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -std::numeric_limits<double>::infinity();
    case 3:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeIntegralInRange<int>(-8, 64) * 0.25;
  }
}

// Small whole numbers or any finite float; unlike any_time, this gives no NaN or infinity.
float any_value(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return static_cast<float>(in.ConsumeIntegralInRange<int>(-4, 4));
  return in.ConsumeFloatingPoint<float>();
}

std::uint8_t any_easing(FuzzedDataProvider& in) {
  return static_cast<std::uint8_t>(in.ConsumeIntegralInRange<int>(0, chart::core::MAX_EASING_ID));
}

chart::core::Triple any_triple(FuzzedDataProvider& in) {
  // The small form lets the third number be 0 and the second exceed it, such as {1, 3, 2}. The
  // other form covers the full range of each type.
  if (in.ConsumeBool()) {
    return {in.ConsumeIntegralInRange<std::int32_t>(-2, 16), in.ConsumeIntegralInRange<std::uint32_t>(0, 3),
            in.ConsumeIntegralInRange<std::uint32_t>(0, 4)};
  }
  return {in.ConsumeIntegral<std::int32_t>(), in.ConsumeIntegral<std::uint32_t>(),
          in.ConsumeIntegral<std::uint32_t>()};
}

chart::core::Tween any_tween(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
      // Control points are drawn into named variables first, which fixes the order in which they
      // take bytes; function arguments have no fixed order.
      float x1 = in.ConsumeFloatingPoint<float>(), y1 = in.ConsumeFloatingPoint<float>();
      float x2 = in.ConsumeFloatingPoint<float>(), y2 = in.ConsumeFloatingPoint<float>();
      return std::make_shared<const chart::core::BezierTween>(std::pair{x1, y1}, std::pair{x2, y2});
    }
    case 1: {
      float l = in.ConsumeFloatingPoint<float>(), r = in.ConsumeFloatingPoint<float>();
      return std::make_shared<const chart::core::ClampedTween>(any_easing(in), l, r);
    }
    case 2: {
      auto inner = chart::core::integral_tween(chart::core::static_tween(any_easing(in)));
      float change = any_value(in), start = any_value(in);
      // make can refuse the values, and then the plain integral tween is used, so the caller gets
      // a tween either way.
      if (auto made = chart::core::SpeedTween::make(inner, change, start)) return made->first;
      return inner;
    }
    case 3: {
      // The bounds are not sorted or limited to 0..1, so l may lie above r.
      float l = in.ConsumeFloatingPoint<float>(), r = in.ConsumeFloatingPoint<float>();
      return chart::core::integral_tween(
          std::make_shared<const chart::core::ClampedTween>(any_easing(in), l, r));
    }
    default:
      return chart::core::static_tween(any_easing(in));
  }
}

std::string any_text(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(24);
  // Random bytes would seldom spell this marker, so it is put in on purpose, anywhere from the
  // front to the very end.
  if (in.ConsumeBool()) s.insert(in.ConsumeIntegralInRange<std::size_t>(0, s.size()), "%P%");
  return s;
}

// Zero is allowed, so the builders also meet empty lists.
std::size_t count(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<std::size_t>(0, 12); }

template <class T>
void evaluate(chart::core::Anim<T>& anim, FuzzedDataProvider& in) {
  for (int i = in.ConsumeIntegralInRange<int>(1, 8); i > 0; --i) {
    // Each time is drawn afresh, so the anim is sent backwards, to equal times and to NaN as well
    // as forwards.
    anim.set_time(any_time(in));
    (void)anim.now_opt();
    (void)anim.now();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Collecting the events makes the builders format their warnings.
  tarvo_log::LogCapture warnings;

  std::vector<std::pair<double, double>> tempo;
  // At least one tempo entry is made, so the list is never empty.
  for (std::size_t i = in.ConsumeIntegralInRange<std::size_t>(1, 4); i > 0; --i) {
    tempo.emplace_back(any_time(in), in.ConsumeBool() ? 120.0 : any_time(in));
  }
  chart::core::BpmList bpm(std::move(tempo));
  (void)bpm.beat_at(any_time(in));

  std::vector<RpeEv> rpe(count(in));
  for (auto& e : rpe) {
    // Values inside braces are evaluated from left to right, so the fields take their bytes in a
    // fixed order.
    e = {any_value(in), any_value(in), any_triple(in), any_triple(in), any_tween(in)};
  }
  std::vector<RpeTextEv> rpe_text(count(in));
  for (auto& e : rpe_text) e = {any_text(in), any_text(in), any_triple(in), any_triple(in)};
  std::vector<KvlEv> kvl(count(in));
  for (auto& e : kvl) e = {any_time(in), any_time(in), any_value(in), any_value(in)};
  std::vector<KvlSpeedEv> speeds(count(in));
  for (auto& e : speeds) e = {any_time(in), any_time(in), any_value(in)};
  std::vector<PecEv> pec(count(in));
  for (auto& e : pec) e = {any_time(in), any_time(in), any_value(in), any_easing(in)};

  // Drawn once and shared by the three calls to rpe_events_to_anim below.
  const bool prepend = in.ConsumeBool();
  auto tween_of = [](const auto& e) { return e.tween; };
  auto line = chart::parse::rpe_events_to_anim<float>(bpm, rpe, prepend, any_value(in), tween_of);
  auto text = chart::parse::rpe_events_to_anim<std::string>(
      bpm, rpe_text, prepend, any_text(in),
      [](const RpeTextEv&) { return chart::core::static_tween(chart::core::Easing::Linear); });
  // The same float events serve as colours: the last function turns each number into an opaque
  // grey.
  auto colour = chart::parse::rpe_events_to_anim<chart::core::Color>(
      bpm, rpe, prepend, chart::core::Color{1, 1, 1, 1}, tween_of,
      [](float v) { return chart::core::Color{v, v, v, 1.0f}; });
  auto linear = chart::parse::linear_events_to_anim(bpm, rpe);

  std::vector<chart::core::Keyframe<float>> floor;
  double position = 0.0;
  // With this keyframe the speed segments follow an existing one; without it they start on an
  // empty list.
  if (in.ConsumeBool()) floor.emplace_back(0.0, 0.0f, chart::core::Easing::Linear);
  for (const auto& e : rpe) {
    // position is declared outside the loop, so each segment is handed the same variable as the
    // one before.
    chart::parse::push_speed_segment(floor, position, bpm.time_at(e.start_time), bpm.time_at(e.end_time),
                                     e.tween, e.start);
  }

  const double unit = any_time(in);
  auto kvl_anim = chart::parse::kvl_events_to_anim(unit, kvl);
  // Only the speed events are filtered first; the other lists reach their builders as drawn.
  auto kept = chart::parse::drop_invalid_time_ranges(speeds);
  float height = 0.0f;
  // Receives the list that already holds the RPE segments, so two formats meet in one list and
  // their times need not be in order.
  chart::parse::kvl_speed_keyframes(unit, kept, height, floor);
  auto pec_anim = chart::parse::pec_events_to_anim(pec, "alpha");

  // These calls must stay above the layer code, which moves line, kvl_anim and linear away.
  evaluate(line, in);
  evaluate(text, in);
  evaluate(colour, in);
  evaluate(kvl_anim, in);
  if (linear) evaluate(*linear, in);
  if (pec_anim) evaluate(*pec_anim, in);
  // The list can still be empty, when no first keyframe was drawn and nothing was added; no anim
  // is then built from it.
  if (!floor.empty()) {
    chart::core::AnimFloat f(std::move(floor));
    evaluate(f, in);
  }

  // Layers stack by chaining; a copy walks the same chain.
  std::vector<chart::core::AnimFloat> layers;
  layers.push_back(std::move(line));
  layers.push_back(std::move(kvl_anim));
  if (linear) layers.push_back(std::move(*linear));
  // Sometimes an anim without keyframes ends the chain.
  if (in.ConsumeBool()) layers.push_back(chart::core::AnimFloat());
  auto chained = chart::core::AnimFloat::chain(std::move(layers));
  evaluate(chained, in);
  // Copied after chained has been evaluated, so the copy is taken from an anim whose time was
  // already set.
  chart::core::AnimFloat copy = chained;
  evaluate(copy, in);

  // Tween curves and text tweening at arbitrary fractions.
  auto tween = any_tween(in);
  for (int i = 0; i < 4; ++i) {
    // Either a fraction within 0..1 or any finite float, so the curves are also asked for points
    // far outside their normal range.
    float x = in.ConsumeBool() ? in.ConsumeProbability<float>() : in.ConsumeFloatingPoint<float>();
    (void)tween->y(x);
    (void)tween->dy(x);
  }
  const std::string a = any_text(in), b = any_text(in);
  (void)chart::core::tween_text(a, b, in.ConsumeFloatingPoint<float>());
  (void)chart::core::tween_text(a, b, in.ConsumeProbability<float>());
  // Zero tells libFuzzer that the input was handled and may be kept in the corpus.
  return 0;
}

/*
 * Checks the builders that turn the event lists of three chart formats into keyframes. The main
 * test is a table: each row builds an anim from a few events, and the loop compares keyframe
 * times, values and tween addresses, then the error and the warnings logged on the way. The later
 * tests cover what the table leaves out, such as sampling the built anims, text and colour events,
 * speeds summed into positions, and NaN times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "log/log.h"
#include "parse/kvl/events.h"
#include "chart/parse/pec/events.h"
#include "chart/parse/rpe/events.h"
#include "chart/testing/event_records.h"

using namespace chart;
using chart::core::Easing;
using chart::core::Triple;

namespace {

// Stand-ins for the readers' event records.
struct RpeEv {
  float start, end;
  Triple start_time, end_time;
  // Read by no tween callback here; the row for linear events sets it to 9 to show that their
  // builder ignores it.
  std::uint8_t easing = 2;
};
using chart::test_events::KvlEv;
using chart::test_events::KvlSpeedEv;
using chart::test_events::PecEv;
using chart::test_events::RpeTextEv;

Triple beat(std::int32_t b) { return Triple{b, 0, 1}; }

// The tween every keyframe is expected to hold, by identity.
const chart::core::TweenFunction* tw(Easing e) { return chart::core::static_tween(e).get(); }

// Tweens are compared by address. That works because static_tween hands out one shared object per
// id within a thread, whereas an equal curve in a separate object would not match.
struct Kf {
  double time;
  float value;
  const chart::core::TweenFunction* tween;
};

// Holds the keyframes or, when a builder fails, its message with the keyframes left empty.
struct Built {
  std::vector<chart::core::Keyframe<float>> keyframes;
  std::optional<std::string> error;
};

Built from(support::Result<chart::core::AnimFloat> r) {
  if (!r) return {{}, r.error().message()};
  return {r->keyframes().to_vector(), std::nullopt};
}
Built from(const chart::core::AnimFloat& a) { return {a.keyframes().to_vector(), std::nullopt}; }

struct Warning {
  std::string target;
  std::string message;
};

// The event tween the RPE cases pass, so that keyframes can tell it apart.
const chart::core::Tween& event_tween() {
  static const chart::core::Tween t = chart::core::static_tween(Easing::QuadIn);
  return t;
}

chart::core::BpmList bpm120() { return chart::core::BpmList({{0.0, 120.0}}); }

}  // namespace

TEST(Builders, WorkedExamples) {
  struct Case {
    const char* name;
    // Deferred, so that a row builds only once the loop has its log capture in place. Built while
    // the table is filled, its warnings would be missed.
    std::function<Built()> build;
    std::vector<Kf> keyframes;
    std::vector<Warning> warnings = {};
    std::optional<std::string> error = {};
  };
  const auto* stay = tw(Easing::Stay);
  const auto* linear = tw(Easing::Linear);
  const auto* ev = event_tween().get();
  auto rpe = [](std::vector<RpeEv> events, bool prepend, float def) {
    // Captures by value, because the row runs after this helper has returned and its arguments are
    // gone.
    return [=] {
      auto bpm = bpm120();
      return from(chart::parse::rpe_events_to_anim<float>(bpm, events, prepend, def,
                                                          [](const RpeEv&) { return event_tween(); }));
    };
  };
  // The fields are start time, end time, start value and end value. The unit of 1.0 leaves the
  // times as they are.
  auto kvl = [](std::vector<KvlEv> events) {
    return [=] { return from(chart::parse::kvl_events_to_anim(1.0, events)); };
  };
  // The fields are start, end, target value and easing. A moving event has no start value of its
  // own and sets out from the one in force, so one must exist already.
  auto pec = [](std::vector<PecEv> events) {
    return [=] { return from(chart::parse::pec_events_to_anim(events, "alpha")); };
  };

  // At 120 beats per minute a beat lasts 0.5 s, so beats 1 to 2 give keyframes at 0.5 and 1.0. An
  // rpe event yields one keyframe at its start with its tween and one at its end that holds. A pec
  // moving event does the same, but the start takes the previous value: sorted by end, [2, 3) runs
  // from 1 to 3, then [0, 10) is clipped to [3, 10) and runs from 3 to 2. Shared times are kept as
  // two keyframes, which lets a value jump.
  const Case cases[] = {
      {"rpe: prepended default before a later first event",
       rpe({{0, 10, beat(1), beat(2)}}, true, 5),
       {{0.0, 5, stay}, {0.5, 0, ev}, {1.0, 10, stay}}},
      {"rpe: no prepend without the flag",
       rpe({{0, 10, beat(1), beat(2)}}, false, 5),
       {{0.5, 0, ev}, {1.0, 10, stay}}},
      {"rpe: a first event at beat 0 gets nothing in front",
       rpe({{0, 10, beat(0), beat(2)}}, true, 5),
       {{0.0, 0, ev}, {1.0, 10, stay}}},
      {"rpe: fractional first beat still prepends",
       rpe({{1, 2, Triple{0, 1, 4}, beat(1)}}, true, 7),
       {{0.0, 7, stay}, {0.125, 1, ev}, {0.5, 2, stay}}},
      {"rpe: events out of order stay out of order",
       rpe({{3, 4, beat(4), beat(6)}, {1, 2, beat(0), beat(2)}}, false, 0),
       {{2.0, 3, ev}, {3.0, 4, stay}, {0.0, 1, ev}, {1.0, 2, stay}}},
      {"rpe: no events, no keyframes", rpe({}, true, 5), {}},
      {"linear events ignore their easing",
       [] {
         auto bpm = bpm120();
         std::vector<RpeEv> events{{2, 4, beat(0), beat(4), 9}};
         return from(*chart::parse::linear_events_to_anim(bpm, events));
       },
       {{0.0, 2, linear}, {2.0, 4, stay}}},
      {"official: contiguous events, the last end removed",
       kvl({{0, 1, 0, 1}, {1, 2, 1, 3}}),
       {{0, 0, linear}, {1, 1, linear}}},
      {"official: a start that differs from the last value adds a keyframe",
       kvl({{0, 1, 0, 1}, {1, 2, 5, 3}}),
       {{0, 0, linear}, {1, 1, linear}, {1, 5, linear}}},
      {"official: start times clamp at 0, end times do not",
       kvl({{-4, -2, 1, 2}, {-1, 3, 0, 1}}),
       {{0, 1, linear}, {-2, 2, linear}, {0, 0, linear}}},
      {"official: a backwards range is dropped with a warning, equal times stay",
       kvl({{5, 3, 9, 9}, {0, 0, 1, 2}, {0, 4, 2, 6}}),
       {{0, 1, linear}, {0, 2, linear}},
       {{"quil::parse::kvl", "invalid time range, ignoring"}}},
      {"official: no events", kvl({}), {}},
      {"pec: sorted by end, the later start clipped",
       pec({{0, 0, 1, 0}, {0, 10, 2, 6}, {2, 3, 3, 7}}),
       {{0, 1, stay}, {2, 1, tw(Easing::QuadOut)}, {3, 3, stay}, {3, 3, tw(Easing::QuadIn)}, {10, 2, stay}},
       {{"quil::parse::pec",
         "Overlap detected in alpha events: [2, 3) and [0, 10). Clipping the last one to [3, "
         "10)"}}},
      {"pec: an event ending with the one before becomes instantaneous",
       pec({{0, 0, 1, 0}, {0, 5, 2, 2}, {2, 5, 3, 2}}),
       {{0, 1, stay}, {0, 1, linear}, {5, 2, stay}, {5, 3, stay}},
       {{"quil::parse::pec",
         "Overlap detected in alpha events: [0, 5) and [2, 5). Clipping the last one to [5, "
         "5)"}}},
      {"pec: decimals print in their shortest form",
       pec({{0.25, 0.25, 1, 0}, {0.5, 1.75, 2, 2}, {1.5, 2.125, 3, 2}}),
       {{0.25, 1, stay}, {0.5, 1, linear}, {1.75, 2, stay}, {1.75, 2, linear}, {2.125, 3, stay}},
       {{"quil::parse::pec",
         "Overlap detected in alpha events: [0.5, 1.75) and [1.5, 2.125). Clipping the last "
         "one to [1.75, 2.125)"}}},
      {"pec: times print in plain decimals, never with an exponent",
       pec({{0, 0, 1, 0}, {0, 2e-5, 2, 2}, {1e-5, 3e-5, 3, 2}, {1e20, 1.5e21, 4, 2}, {1.25e21, 2e21, 5, 2}}),
       {{0, 1, stay},
        {0, 1, linear},
        {2e-5, 2, stay},
        {2e-5, 2, linear},
        {3e-5, 3, stay},
        {1e20, 3, linear},
        {1.5e21, 4, stay},
        {1.5e21, 4, linear},
        {2e21, 5, stay}},
       {{"quil::parse::pec",
         "Overlap detected in alpha events: [0, 0.00002) and [0.00001, 0.00003). Clipping "
         "the last one to [0.00002, 0.00003)"},
        {"quil::parse::pec",
         "Overlap detected in alpha events: [100000000000000000000, 1500000000000000000000) "
         "and [1250000000000000000000, 2000000000000000000000). Clipping the last one to "
         "[1500000000000000000000, 2000000000000000000000)"}}},
      {"pec: a moving event before any value",
       pec({{3, 3, 5, 0}, {1, 2, 1, 2}}),
       {},
       {},
       "failed to parse alpha events: interpolating event found before a concrete value "
       "appears"},
      {"pec: no events", pec({}), {}},
  };

  for (const auto& c : cases) {
    tarvo_log::LogCapture capture;
    Built got = c.build();
    EXPECT_EQ(got.error, c.error) << c.name;
    // Stops the test on a mismatch, since the loop below indexes both lists by the expected count.
    ASSERT_EQ(got.keyframes.size(), c.keyframes.size()) << c.name;
    for (std::size_t i = 0; i < c.keyframes.size(); ++i) {
      EXPECT_EQ(got.keyframes[i].time, c.keyframes[i].time) << c.name << " #" << i;
      EXPECT_EQ(got.keyframes[i].value, c.keyframes[i].value) << c.name << " #" << i;
      EXPECT_EQ(got.keyframes[i].tween.get(), c.keyframes[i].tween) << c.name << " #" << i;
    }
    auto records = capture.records();
    // Rows without expected warnings are checked too: a stray record makes the counts differ.
    ASSERT_EQ(records.size(), c.warnings.size()) << c.name;
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].level, tarvo_log::Level::Warn) << c.name;
      EXPECT_EQ(records[i].target, c.warnings[i].target) << c.name;
      EXPECT_EQ(records[i].message, c.warnings[i].message) << c.name;
    }
  }
}

TEST(Builders, RpeValuesBeforeTheFirstEventFollowTheTweenBackwards) {
  auto bpm = bpm120();
  std::vector<RpeEv> events{{0, 10, beat(1), beat(2)}};
  auto lin = chart::core::static_tween(Easing::Linear);
  auto a =
      chart::parse::rpe_events_to_anim<float>(bpm, events, false, 0.0f, [&](const RpeEv&) { return lin; });
  // The first keyframe is at 0.5 s and the next at 1.0, so time 0 has progress (0 - 0.5) / 0.5 =
  // -1 and the value is 0 + 10 * -1 = -10.
  a.set_time(0.0);
  EXPECT_EQ(a.now(), -10.0f);
  auto held =
      chart::parse::rpe_events_to_anim<float>(bpm, events, true, 5.0f, [&](const RpeEv&) { return lin; });
  // The prepended default holds until 0.5 s, which shuts off the backward extrapolation seen
  // above.
  held.set_time(0.25);
  EXPECT_EQ(held.now(), 5.0f);
}

TEST(Builders, RpeTextAndColourVariants) {
  auto bpm = bpm120();
  std::vector<RpeTextEv> texts{{"a", "abc", beat(2), beat(4)}};
  auto text = chart::parse::rpe_events_to_anim<std::string>(
      bpm, texts, true, std::string(), [](const RpeTextEv&) { return chart::core::static_tween(2); });
  // Two keyframes come from the event and one from the prepended default, which is the empty
  // string at time 0.
  ASSERT_EQ(text.keyframes().size(), 3u);
  EXPECT_EQ(text.keyframes()[0].value, "");
  // The event runs from 1.0 to 2.0 s, so this is halfway: one of the two added characters shows.
  text.set_time(1.5);
  EXPECT_EQ(text.now(), "ab");

  // A colour record converts through the reader's own function.
  struct Rgb {
    std::uint8_t r, g, b;
  };
  struct ColourEv {
    Rgb start, end;
    Triple start_time, end_time;
  };
  // The event starts at beat 0, so the white default is not put in front and time 0 shows the
  // converted start colour, with 51 / 255 = 0.2 for blue.
  std::vector<ColourEv> colours{{{255, 0, 51}, {0, 255, 0}, beat(0), beat(2)}};
  auto colour = chart::parse::rpe_events_to_anim<chart::core::Color>(
      bpm, colours, true, chart::core::Color{1, 1, 1, 1},
      [](const ColourEv&) { return chart::core::static_tween(2); },
      [](const Rgb& c) { return chart::core::Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; });
  EXPECT_EQ(colour.now(), (chart::core::Color{1, 0, 0.2f, 1}));
}

TEST(Builders, PushSpeedSegment) {
  std::vector<chart::core::Keyframe<float>> kf;
  // The running position, which push_speed_segment advances by duration times speed: 2 s at 1.5
  // makes 3.
  double p = 0.0;
  auto lin = chart::core::static_tween(Easing::Linear);
  auto quad = chart::core::static_tween(Easing::QuadIn);

  // With no keyframe yet only the position advances.
  chart::parse::push_speed_segment(kf, p, 0.0, 2.0, lin, 1.5);
  EXPECT_TRUE(kf.empty());
  EXPECT_EQ(p, 3.0);

  kf.emplace_back(0.0, 0.0f, lin);
  chart::parse::push_speed_segment(kf, p, 2.0, 3.0, quad, 2.0);
  ASSERT_EQ(kf.size(), 2u);
  EXPECT_EQ(kf[1].time, 2.0);
  // A keyframe stores the position at the start of its segment. The distance of this segment, 1 s
  // at 2.0, shows up only in p, which goes from 3 to 5.
  EXPECT_EQ(kf[1].value, 3.0f);
  EXPECT_EQ(kf[1].tween, quad);
  EXPECT_EQ(p, 5.0);

  // A segment of exactly 0.00001 s (or less, or backwards) changes nothing.
  chart::parse::push_speed_segment(kf, p, 0.0, 0.00001, lin, 100.0);
  chart::parse::push_speed_segment(kf, p, 4.0, 3.0, lin, 100.0);
  EXPECT_EQ(kf.size(), 2u);
  EXPECT_EQ(p, 5.0);

  // A start within 0.00001 s of the last keyframe replaces its value and tween.
  chart::parse::push_speed_segment(kf, p, 2.000005, 4.0, lin, 0.5);
  // The keyframe keeps its time of 2.0 although the segment starts at 2.000005. The position still
  // advances by the given span, to about 5.9999975.
  ASSERT_EQ(kf.size(), 2u);
  EXPECT_EQ(kf[1].time, 2.0);
  EXPECT_EQ(kf[1].value, 5.0f);
  EXPECT_EQ(kf[1].tween, lin);
  EXPECT_DOUBLE_EQ(p, 5.0 + (4.0 - 2.000005) * 0.5);
}

TEST(Builders, KvlSpeedKeyframes) {
  // bpm 120: a 32nd beat is 0.015625 s.
  const double unit = 1.875 / 120.0;
  // With this unit the changes fall at 64 * 0.015625 = 1.0 s and 96 * 0.015625 = 1.5 s. The first
  // event covers 1.0 * 1 = 1, the second 0.5 * 2 = 1, so p ends at 2.
  std::vector<KvlSpeedEv> events{{0, 64, 1.0f}, {64, 96, 2.0f}, {96, 200, 0.5f}};
  std::vector<chart::core::Keyframe<float>> kf;
  float p = 0.0f;
  // Every event but the last, as the reader does; it closes the list itself.
  chart::parse::kvl_speed_keyframes(unit, std::span(events).first(2), p, kf);
  ASSERT_EQ(kf.size(), 2u);
  EXPECT_EQ(kf[0].time, 0.0);
  EXPECT_EQ(kf[0].value, 0.0f);
  EXPECT_EQ(kf[1].time, 1.0);
  EXPECT_EQ(kf[1].value, 1.0f);
  EXPECT_EQ(kf[1].tween.get(), tw(Easing::Linear));
  EXPECT_EQ(p, 2.0f);

  tarvo_log::LogCapture capture;
  // Ranges 10 to 5 and 3 to 2 run backwards and are dropped with one warning apiece. The range 2
  // to 2 is empty but stays, and the order is kept.
  auto kept = chart::parse::drop_invalid_time_ranges(
      std::vector<KvlSpeedEv>{{10, 5, 1}, {0, 1, 1}, {3, 2, 1}, {2, 2, 1}});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].start_time, 0.0);
  EXPECT_EQ(kept[1].start_time, 2.0);
  EXPECT_EQ(capture.records().size(), 2u);
}

TEST(Builders, PecNanTimesSortLastAndDoNotStop) {
  tarvo_log::LogCapture capture;
  // A NaN breaks the ordering that a plain less-than sort relies on, so the builder has to give it
  // a definite place, after the numbers. The event ending at 0 and the one from 1 to 2 therefore
  // come first and fill the keyframes at 0, 1 and 2.
  std::vector<PecEv> events{{NAN, NAN, 9, 0}, {0, 0, 1, 0}, {1, NAN, 4, 2}, {1, 2, 2, 2}};
  auto a = chart::parse::pec_events_to_anim(events, "rotate");
  ASSERT_TRUE(a);
  const auto& k = a->keyframes();
  ASSERT_EQ(k.size(), 7u);
  EXPECT_EQ(k[0].time, 0.0);
  EXPECT_EQ(k[2].time, 2.0);
  EXPECT_TRUE(std::isnan(k.back().time));
  // The NaN keyframes at the back must not disturb the seek: halfway from 1 to 2 in time, the
  // linear value is 1.5.
  a->set_time(1.5);
  EXPECT_EQ(a->now(), 1.5f);
}

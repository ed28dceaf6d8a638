/*
 * Converts the official JSON format into judge lines with keyframe anims. Each line has its own
 * tempo, from which unit_of gets the seconds per time unit that all its times are multiplied by.
 * One end time is worked out for the whole chart first, then lines convert independently. Within a
 * line the speed events come first, since their sum is the floor position from which every note
 * takes its height.
 */
#include "chart/parse/kvl/kvl.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "support/json/read.h"

#include "parse/kvl/events.h"
#include "chart/parse/l10n.h"
#include "parse/process_lines.h"

namespace chart::parse {

namespace {

using core::AnimFloat;
using core::Keyframe;
using kvl::KvlEvent;
using kvl::KvlJudgeLine;
using kvl::KvlNote;

// Seconds per format unit, or an error for a tempo no time can be built from.
support::Result<double> unit_of(double bpm) {
  // 1.875 is 60 / 32: at 120 bpm a unit lasts 0.015625 s, and 32 of them make a beat of half a
  // second.
  const double r = 1.875 / bpm;
  // Written as a negated comparison so that NaN fails too. The test of r catches a tempo so small
  // that the division overflows.
  if (!(bpm > 0.0) || !std::isfinite(bpm) || !std::isfinite(r)) return fail_tl("bpm-invalid");
  return r;
}

// Also tests the sums and differences the conversion will form, as two finite times can still
// overflow when combined.
bool finite_times(const KvlJudgeLine& line, double r) {
  auto ok = [r](double t) { return std::isfinite(t * r); };
  for (const auto* events : {&line.disappear_events, &line.rotate_events, &line.move_events}) {
    for (const KvlEvent& e : *events) {
      if (!ok(e.start_time) || !ok(e.end_time)) return false;
    }
  }
  for (const kvl::KvlSpeedEvent& e : line.speed_events) {
    if (!ok(e.start_time) || !ok(e.end_time) || !ok(e.end_time - e.start_time)) return false;
  }
  for (const auto* notes : {&line.notes_above, &line.notes_below}) {
    for (const KvlNote& n : *notes) {
      if (!ok(n.time) || !ok(n.time + n.hold_time)) return false;
    }
  }
  return true;
}

// Moves the anim's current time, which is why it takes a mutable reference. An anim without value
// counts as height 0.
double height_at(AnimFloat& height, double t) {
  height.set_time(t);
  return height.now_opt().value_or(0.0f);
}

// Maps the values after the keyframes are built, so the builder's exact comparison of neighbouring
// values works on the numbers of the file.
template <class Value>
AnimFloat anim_of(std::vector<Keyframe<float>> keyframes, Value&& to_model) {
  if (keyframes.empty()) return AnimFloat();
  for (auto& k : keyframes) k.value = to_model(k.value);
  return AnimFloat(std::move(keyframes));
}

}  // namespace

namespace kvl {

support::Result<KvlChart> read_kvl_chart(std::string_view text) {
  return support::json::read<KvlChart>(text);
}

}  // namespace kvl

// One second after the latest note start of any line; hold lengths do not count. At 120 bpm a last
// note at 64 falls at 1 s and gives 2. A line without notes counts as 0, and a chart without lines
// gives 1.
support::Result<double> kvl_end_time(const kvl::KvlChart& chart) {
  double latest = 0.0;
  for (std::size_t i = 0; i < chart.judge_lines.size(); ++i) {
    const KvlJudgeLine& line = chart.judge_lines[i];
    auto r = unit_of(line.bpm);
    if (!r) return in_line(std::move(r).error(), i);
    double last = 0.0;
    bool any = false;
    for (const auto* notes : {&line.notes_above, &line.notes_below}) {
      for (const KvlNote& n : *notes) {
        // The first note sets the value instead of competing with the initial 0, so a line with
        // only negative times keeps its real maximum.
        last = any ? std::max(last, n.time) : n.time;
        any = true;
      }
    }
    const double seconds = any ? 60.0 / line.bpm * 0.03125 * last : 0.0;
    if (!std::isfinite(seconds)) return in_line(support::Error(tl("time-not-finite")), i);
    latest = i == 0 ? seconds : std::max(latest, seconds);
  }
  return 1.0 + latest;
}

// Sums speed over time into the floor position. With r = 0.5, speed 2 from 0 to 4, then speed 1
// from 4 on and an end time of 5, the keyframes are 0 at 0 s, 4 at 2 s and 7 at 5 s, each then
// divided by 0.83175.
AnimFloat parse_kvl_speed_events(double r, std::vector<kvl::KvlSpeedEvent> events, double end_time) {
  events = drop_invalid_time_ranges(std::move(events));
  if (events.empty()) return AnimFloat();
  // The position is defined from second 0 on, whatever start the first event states.
  events.front().start_time = 0.0;
  std::vector<Keyframe<float>> keyframes;
  keyframes.reserve(events.size() + 1);
  float h = 0.0f;
  // The last event is left out because it runs to end_time below, not to its own end.
  kvl_speed_keyframes(r, std::span(events).first(events.size() - 1), h, keyframes);
  const kvl::KvlSpeedEvent& last = events.back();
  const double start = last.start_time * r;
  keyframes.emplace_back(start, h, core::Easing::Linear);
  keyframes.emplace_back(end_time, static_cast<float>(end_time - start) * last.value + h, core::Easing::Stay);
  // Scaled only at the end, so that the running sum stays in the units of the speed events.
  for (auto& k : keyframes) k.value = k.value / 0.83175f;
  return AnimFloat(std::move(keyframes));
}

namespace {

// Fills a note constructed in place: a note is several hundred bytes, too many to build
// and then move into the line's list.
support::Result<void> fill_kvl_note(core::Note& out, double r, const KvlNote& note, AnimFloat& height,
                                    bool above) {
  // The kind is set first, as the hit sound and the speed below depend on it.
  switch (note.type) {
    case 1:
      out.kind = core::NoteKind::click();
      break;
    case 2:
      out.kind = core::NoteKind::drag();
      break;
    case 3: {
      const double end = (note.time + note.hold_time) * r;
      // A hold also needs the floor position at its end, so its tail can be placed apart from its
      // head.
      out.kind = core::NoteKind::hold(end, height_at(height, end));
      break;
    }
    case 4:
      out.kind = core::NoteKind::flick();
      break;
    default: {
      l10n::L10nArgs args;
      args.set("type", note.type);
      return fail_tl("unknown-note-type", args);
    }
  }
  out.time = note.time * r;
  out.height = height_at(height, out.time);
  out.hitsound = core::HitSound::default_for(out.kind.type);
  // A hold ignores the speed given in the file and gets 1.
  out.speed = out.kind.is_hold() ? 1.0 : static_cast<double>(note.speed);
  out.above = above;
  out.object.translation_x = AnimFloat::fixed(note.position_x * 0.1125f);
  return {};
}

// parse_kvl_notes appending to `out`.
support::Result<void> append_kvl_notes(std::vector<core::Note>& out, double r, std::vector<KvlNote> notes,
                                       AnimFloat& height, bool above) {
  // Stable, so notes at the same time keep their order from the file.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const KvlNote& a, const KvlNote& b) { return a.time < b.time; });
  // The note is added before it is filled, so a failure leaves an unfinished one at the end of
  // out. Both callers then give up the whole list.
  for (const KvlNote& n : notes) TRY(fill_kvl_note(out.emplace_back(), r, n, height, above));
  return {};
}

}  // namespace

support::Result<core::Note> parse_kvl_note(double r, const KvlNote& note, AnimFloat& height, bool above) {
  core::Note out;
  TRY(fill_kvl_note(out, r, note, height, above));
  return out;
}

support::Result<std::vector<core::Note>> parse_kvl_notes(double r, std::vector<KvlNote> notes,
                                                         AnimFloat& height, bool above) {
  std::vector<core::Note> out;
  out.reserve(notes.size());
  TRY(append_kvl_notes(out, r, std::move(notes), height, above));
  return out;
}

AnimFloat parse_kvl_events(double r, std::vector<KvlEvent> events) {
  return kvl_events_to_anim(r, std::move(events));
}

// Splits each move event into an x and a y anim. The axes are built apart and may end up with
// different keyframes, as one can repeat a value while the other changes.
std::pair<AnimFloat, AnimFloat> parse_kvl_move_events(double r, std::vector<KvlEvent> events,
                                                      std::uint32_t version) {
  // Dropped once for both axes, so each bad event is warned about a single time; the keyframe
  // builder expects valid ranges.
  events = drop_invalid_time_ranges(std::move(events));
  if (version == 1) {
    // x * 1000 + y on an 880 x 520 screen; fmod keeps the sign of the packed value.
    auto x_of = [](float v) { return (v - std::fmod(v, 1000.0f)) / 1000.0f; };
    // 440260 unpacks to x 440 and y 260, the middle of the screen, which the mapping below turns
    // into 0 and 0.
    auto y_of = [](float v) { return std::fmod(v, 1000.0f); };
    auto x = kvl_event_keyframes(
        r, events, [&](const KvlEvent& e) { return x_of(e.start); },
        [&](const KvlEvent& e) { return x_of(e.end); });
    auto y = kvl_event_keyframes(
        r, events, [&](const KvlEvent& e) { return y_of(e.start); },
        [&](const KvlEvent& e) { return y_of(e.end); });
    return {anim_of(std::move(x), [](float v) { return (2.0f * v - 880.0f) / 880.0f; }),
            anim_of(std::move(y), [](float v) { return (2.0f * v - 520.0f) / 520.0f; })};
  }
  auto x = kvl_event_keyframes(
      r, events, [](const KvlEvent& e) { return e.start; }, [](const KvlEvent& e) { return e.end; });
  auto y = kvl_event_keyframes(
      r, events, [](const KvlEvent& e) { return e.start2; }, [](const KvlEvent& e) { return e.end2; });
  // Maps 0 to -1 and 1 to 1, so 0.75 becomes 0.5.
  auto to_model = [](float v) { return 2.0f * v - 1.0f; };
  return {anim_of(std::move(x), to_model), anim_of(std::move(y), to_model)};
}

support::Result<core::JudgeLine> parse_kvl_judge_line(KvlJudgeLine line, double end_time,
                                                      std::uint32_t version) {
  const double r = TRY(unit_of(line.bpm));
  // Comes before any time is multiplied, so the builders below can take finite times for granted.
  if (!finite_times(line, r)) return fail_tl("time-not-finite");

  AnimFloat height = parse_kvl_speed_events(r, std::move(line.speed_events), end_time);
  // Finite times are not enough here: a large speed can still overflow the 32-bit position, and
  // every note height is read from this anim. A line without speed events has no keyframes and
  // passes.
  if (!std::ranges::all_of(height.keyframes(), [](const auto& k) { return std::isfinite(k.value); })) {
    return std::unexpected(
        support::Error("floor position is not a finite number").context("Failed to parse speed events"));
  }

  std::vector<core::Note> notes;
  // Room for both sides at once keeps the large notes from being moved as the list grows. Each
  // side is sorted by itself, with all notes above ahead of those below.
  notes.reserve(line.notes_above.size() + line.notes_below.size());
  TRY(with_context(append_kvl_notes(notes, r, std::move(line.notes_above), height, true),
                   "Failed to parse notes above"));
  TRY(with_context(append_kvl_notes(notes, r, std::move(line.notes_below), height, false),
                   "Failed to parse notes below"));

  core::JudgeLine out;
  // Must come before the move on the next line, which empties the list.
  out.cache = core::JudgeLineCache::create(notes);
  out.notes = std::move(notes);
  out.object.alpha = parse_kvl_events(r, std::move(line.disappear_events));
  out.object.rotation = parse_kvl_events(r, std::move(line.rotate_events));
  // Versions 1 and 3 are the two layouts of move events handled here; any other is refused.
  if (version != 1 && version != 3) return fail_tl("unknown-format-version");
  auto [x, y] = parse_kvl_move_events(r, std::move(line.move_events), version);
  out.object.translation_x = std::move(x);
  out.object.translation_y = std::move(y);
  out.kind = core::NormalLine{};
  out.height = std::move(height);
  return out;
}

support::Result<ParsedChart> read_kvl_chart_lines(std::string_view text) {
  kvl::KvlChart chart = TRY(with_context(kvl::read_kvl_chart(text), [] { return tl("json-parse-failed"); }));
  // Needs every line's notes, so it must run before the conversion moves the lines out.
  const double end_time = TRY(kvl_end_time(chart));
  // Each line converts on its own, on several threads for a large chart.
  std::vector<std::size_t> weights(chart.judge_lines.size());
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const KvlJudgeLine& l = chart.judge_lines[i];
    // The 1 gives even an empty line some weight.
    weights[i] = 1 + l.notes_above.size() + l.notes_below.size() + l.speed_events.size() +
                 l.disappear_events.size() + l.rotate_events.size() + l.move_events.size();
  }
  auto lines = TRY(convert_lines(LineRuns(std::move(weights)), [&](std::size_t i) {
    // Each index moves out only its own line; end time and version are only read, so the lines
    // share nothing they change.
    return parse_kvl_judge_line(std::move(chart.judge_lines[i]), end_time, chart.format_version);
  }));
  process_lines(lines);
  return ParsedChart{chart.offset, std::move(lines), core::BpmList(), {0.9583333f, false, false, true}};
}

support::Result<core::ChartModel> parse_kvl(std::string_view text, core::ChartExtra extra) {
  // A reading error returns before extra is used.
  return build_chart(TRY(read_kvl_chart_lines(text)), std::move(extra));
}

}  // namespace chart::parse

#include "chart/parse/pec/pec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chart/parse/l10n.h"
#include "chart/parse/pec/events.h"
#include "parse/process.h"

namespace chart::parse {

namespace {

using core::AnimFloat;

// The floor position integrated from the speed changes; `finite` tells whether every
// keyframe value is a finite number.
core::AnimFloat height_anim(std::vector<PecSpeedEvent> speed, double end_time, PecKeyframes& into,
                            bool& finite) {
  finite = true;
  if (speed.empty()) return AnimFloat();
  // A file may list its speed changes out of order; the integral needs them in time order.
  const auto earlier = [](const PecSpeedEvent& a, const PecSpeedEvent& b) { return a.time < b.time; };
  if (!std::is_sorted(speed.begin(), speed.end(), earlier))
    std::stable_sort(speed.begin(), speed.end(), earlier);
  if (speed.front().time >= 1e-5) speed.insert(speed.begin(), {0.0, 0.0f});
  into.begin(speed.size() + 1);
  const PecKeyframes::Slot linear = into.easing(core::Easing::Linear);
  double sum = 0.0;
  double prev_time = 0.0;
  double prev_speed = 0.0;
  for (const PecSpeedEvent& e : speed) {
    sum += prev_speed * (e.time - prev_time);
    const float value = static_cast<float>(sum);
    finite = finite && std::isfinite(value);
    into.put(e.time, value, linear);
    prev_time = e.time;
    prev_speed = e.speed;
  }
  const float last = static_cast<float>(sum + prev_speed * (end_time - prev_time));
  finite = finite && std::isfinite(last);
  into.put(end_time, last, into.easing(core::Easing::Stay));
  return into.end();
}

double height_at(AnimFloat& height, double t) {
  height.set_time(t);
  return height.now_opt().value_or(0.0f);
}

// Where a note and, for a hold, its end meet the floor position.
struct NoteHeights {
  double height = 0.0;
  double end_height = 0.0;
};

// Fills a note constructed in place: a note is several hundred bytes, too many to build
// and then move into the list.
void fill_note(core::Note& note, const PecNote& n, const NoteHeights& h) {
  switch (n.kind) {
    case PecNoteKind::Click:
      note.kind = core::NoteKind::click();
      break;
    case PecNoteKind::Hold:
      note.kind = core::NoteKind::hold(n.end_time, h.end_height);
      break;
    case PecNoteKind::Flick:
      note.kind = core::NoteKind::flick();
      break;
    case PecNoteKind::Drag:
      note.kind = core::NoteKind::drag();
      break;
  }
  note.hitsound = core::HitSound::default_for(note.kind.type);
  note.time = n.time;
  note.height = h.height;
  note.speed = n.speed;
  note.above = n.above;
  note.fake = n.fake;
  note.multiple_hint = n.multiple_hint;
  note.object.translation_x = AnimFloat::fixed(n.x);
  if (n.size) note.object.scale_x = AnimFloat::fixed(*n.size);
}

// The order JudgeLineCache::create sorts a line's notes into, worked out on the raw notes
// so that the notes are made in that order and not moved again: notes that are not simple
// first (fakes and holds: a PEC note has no y animation), above before below, then by
// speed and by distance. Were the two ever to differ, create would still sort.
std::vector<std::uint32_t> note_order(const std::vector<PecNote>& notes,
                                      const std::vector<NoteHeights>& heights) {
  std::vector<core::NoteOrderKey> keys(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const PecNote& n = notes[i];
    // The distance as create computes it, adding the y translation (0 without keyframes).
    const double distance = (heights[i].height + 0.0) * n.speed;
    keys[i] = {n.speed, distance, static_cast<std::uint32_t>(i), !n.fake && n.kind != PecNoteKind::Hold,
               n.above};
  }
  core::sort_note_order(keys);
  std::vector<std::uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
  return order;
}

}  // namespace

support::Result<core::JudgeLine> parse_pec_judge_line(PecLine line, std::size_t /*number*/, double end_time) {
  const bool hidden = line.empty();
  // Every anim of the line in one block: the floor position (a keyframe per speed change,
  // one more at the start and one at the end) and the four transform lists, whose values
  // are scaled to the model's units on the way.
  std::size_t expected = line.speed.empty() ? 0 : line.speed.size() + 2;
  const auto count = [&](const PecLineEvent& e) { expected += e.start == e.end ? 1 : 2; };
  for (PecLineEvent& e : line.move_x) {
    e.value = e.value * 0.00048828125f * 2.0f - 1.0f;
    count(e);
  }
  for (PecLineEvent& e : line.move_y) {
    e.value = e.value / 1400.0f * 2.0f - 1.0f;
    count(e);
  }
  // Negative alpha values are codes for the note visibility, not opacities.
  for (PecLineEvent& e : line.alpha) {
    if (e.value >= 0.0f) e.value = e.value / 255.0f;
    count(e);
  }
  for (const PecLineEvent& e : line.rotate) count(e);
  PecKeyframes keyframes(expected);
  bool finite = true;
  AnimFloat height = height_anim(std::move(line.speed), end_time, keyframes, finite);
  if (!finite) return support::fail("floor position is not a finite number");

  // Heights in file order (reading the anim moves its cursor, which changes nothing else).
  std::vector<NoteHeights> heights(line.notes.size());
  for (std::size_t i = 0; i < line.notes.size(); ++i) {
    const PecNote& n = line.notes[i];
    if (n.kind == PecNoteKind::Hold) heights[i].end_height = height_at(height, n.end_time);
    heights[i].height = height_at(height, n.time);
  }
  std::vector<core::Note> notes;
  notes.reserve(line.notes.size());
  for (const std::uint32_t i : note_order(line.notes, heights)) {
    fill_note(notes.emplace_back(), line.notes[i], heights[i]);
  }

  core::JudgeLine out;
  out.cache = core::JudgeLineCache::create(notes);
  out.notes = std::move(notes);
  out.object.alpha = TRY(pec_spans_to_anim(std::move(line.alpha), "alpha", keyframes));
  out.object.translation_x = TRY(pec_spans_to_anim(std::move(line.move_x), "move X", keyframes));
  out.object.translation_y = TRY(pec_spans_to_anim(std::move(line.move_y), "move Y", keyframes));
  out.object.rotation = TRY(pec_spans_to_anim(std::move(line.rotate), "rotate", keyframes));
  if (hidden) out.object.alpha = AnimFloat::fixed(0.0f);
  out.kind = core::NormalLine{};
  out.height = std::move(height);
  return out;
}

support::Result<ParsedChart> read_pec_chart(std::string_view text) {
  PecText pec = TRY(read_pec_text(text));
  // Each line converts on its own, and a large chart spends most of its reading in the
  // conversion and the marking: both go to several threads.
  std::vector<std::size_t> weights(pec.lines.size());
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const PecLine& l = pec.lines[i];
    weights[i] = 1 + l.notes.size() + l.speed.size() + l.alpha.size() + l.move_x.size() + l.move_y.size() +
                 l.rotate.size();
  }
  const LineRuns runs(std::move(weights));
  // The raw notes hold the same times on the same lines as the judge lines will, in a
  // fraction of the memory, so the marking reads them.
  mark_multiple_notes(pec.lines, runs);
  const double end_time = pec_end_time(pec);
  auto lines = TRY(convert_lines(
      runs, [&](std::size_t i) { return parse_pec_judge_line(std::move(pec.lines[i]), i, end_time); }));
  return ParsedChart{pec.offset, std::move(lines), std::move(pec.bpm), {0.6516667f, true, false, false}};
}

support::Result<core::ChartModel> parse_pec(std::string_view text, core::ChartExtra extra) {
  return build_chart(TRY(read_pec_chart(text)), std::move(extra));
}

}  // namespace chart::parse

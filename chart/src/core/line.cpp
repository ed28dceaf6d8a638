#include "chart/core/line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/core/resource.h"

namespace chart::core {

namespace {

double distance_key(const Note& n) {
  const double ty = n.object.translation_y.now();
  return (n.height + ty) * n.speed;
}

GifMillis add_saturating(GifMillis a, GifMillis b) {
  const GifMillis sum = a + b;
  return sum < a ? std::numeric_limits<GifMillis>::max() : sum;
}

// The parent of `line` when it names a line of `lines`.
const JudgeLine* parent_of(const JudgeLine& line, std::span<const JudgeLine> lines) {
  if (!line.parent || *line.parent >= lines.size()) return nullptr;
  return &lines[*line.parent];
}

// The line and its ancestors, nearest first, in a buffer kept between calls (window
// thread only). The walk takes at most one step per line, so a cycle cannot hold it.
std::span<const JudgeLine* const> ancestry(const JudgeLine& line, std::span<const JudgeLine> lines) {
  thread_local std::vector<const JudgeLine*> chain;
  chain.clear();
  chain.push_back(&line);
  const JudgeLine* p = &line;
  for (std::size_t steps = 0; steps < lines.size(); ++steps) {
    p = parent_of(*p, lines);
    if (!p) break;
    chain.push_back(p);
  }
  return chain;
}

}  // namespace

GifMillis gif_millis_from(float ms) {
  if (!(ms > 0.0f)) return 0;
  if (std::isinf(ms)) return std::numeric_limits<GifMillis>::max();
  return static_cast<GifMillis>(ms);
}

GifFrames::GifFrames(std::vector<std::pair<GifMillis, engine::SharedTexture>> list)
    : frames(std::move(list)) {
  for (const auto& f : frames) total = add_saturating(total, f.first);
}

const engine::SharedTexture* GifFrames::frame_at_time(GifMillis ms) const {
  if (frames.empty()) return nullptr;
  if (total == 0) return &frames.front().second;
  GifMillis rest = ms % total;
  for (const auto& [duration, texture] : frames) {
    if (duration > rest) return &texture;
    rest -= duration;
  }
  return &frames.back().second;
}

const engine::SharedTexture* GifFrames::frame_at_progress(float progress) const {
  return frame_at_time(gif_millis_from(static_cast<float>(total) * progress));
}

PaintCanvas& PaintCanvas::operator=(PaintCanvas&& o) noexcept {
  if (this != &o) {
    if (target) target->destroy();
    target = std::exchange(o.target, std::nullopt);
    painted = o.painted;
  }
  return *this;
}

PaintCanvas::~PaintCanvas() {
  if (target) target->destroy();
}

JudgeLineCache JudgeLineCache::create(std::vector<Note>& notes) {
  const std::size_t n = notes.size();
  if (n > 1) {
    // A note is several hundred bytes: sorting the notes themselves moved each of them
    // once per merge pass. The keys are sorted instead (a stable sort of the same order
    // gives the same permutation) and each note is then moved about once.
    std::vector<NoteOrderKey> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Note& note = notes[i];
      keys[i] = {note.speed, distance_key(note), static_cast<std::uint32_t>(i), note.is_simple(), note.above};
    }
    // A reader may hand the notes over in this order already (the stable sort would
    // leave them).
    const bool sorted = !sort_note_order(keys);
    // Place by following the permutation's cycles: position i takes the note that was at
    // keys[i].index. A visited position has its index replaced by its own.
    for (std::size_t i = 0; !sorted && i < n; ++i) {
      if (keys[i].index == i) continue;
      Note held = std::move(notes[i]);
      std::size_t j = i;
      while (keys[j].index != i) {
        const std::size_t from = keys[j].index;
        notes[j] = std::move(notes[from]);
        keys[j].index = static_cast<std::uint32_t>(j);
        j = from;
      }
      notes[j] = std::move(held);
      keys[j].index = static_cast<std::uint32_t>(j);
    }
  }
  JudgeLineCache cache;
  cache.reset(notes);
  return cache;
}

void JudgeLineCache::reset(std::span<const Note> notes) {
  const std::size_t n = notes.size();
  live_notes.resize(n);
  live_animated.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    live_notes[i] = static_cast<std::uint32_t>(i);
    live_animated[i] = notes[i].object.animated();
  }
  live_steady.clear();
  stepped_time = std::numeric_limits<double>::quiet_NaN();
  above_runs.clear();
  below_runs.clear();

  std::size_t i = 0;
  while (i < n && !notes[i].is_simple()) ++i;
  complex_count = static_cast<std::uint32_t>(i);

  // A NaN speed never equals the one before it, so such a note is a run of its own.
  while (i < n && notes[i].above) {
    above_runs.push_back(static_cast<std::uint32_t>(i));
    const double s = notes[i].speed;
    ++i;
    while (i < n && notes[i].above && notes[i].speed == s) ++i;
  }
  while (i < n) {
    below_runs.push_back(static_cast<std::uint32_t>(i));
    const double s = notes[i].speed;
    ++i;
    while (i < n && notes[i].speed == s) ++i;
  }
}

std::pair<float, float> own_position(const JudgeLine& line, float aspect_ratio) {
  return {line.object.translation_x.now(), line.object.translation_y.now() / aspect_ratio};
}

float JudgeLine::now_rotation(std::span<const JudgeLine> lines) const {
  const auto chain = ancestry(*this, lines);
  // Summed from the far end, as own + parent's (+ its parent's ...), stopping below the
  // first line that does not rotate with its parent.
  std::size_t top = 0;
  while (top + 1 < chain.size() && chain[top]->rotate_with_parent) ++top;
  float r = chain[top]->object.rotation.now();
  for (std::size_t j = top; j > 0; --j) r = chain[j - 1]->object.rotation.now() + r;
  return r;
}

std::pair<float, float> JudgeLine::now_position(float aspect_ratio, std::span<const JudgeLine> lines) const {
  const auto chain = ancestry(*this, lines);
  const std::size_t k = chain.size() - 1;
  // From the root down: each line's full rotation and position from its parent's.
  float rot = chain[k]->object.rotation.now();
  auto [px, py] = own_position(*chain[k], aspect_ratio);
  for (std::size_t j = k; j > 0; --j) {
    const JudgeLine& line = *chain[j - 1];
    const auto [ox, oy] = own_position(line, aspect_ratio);
    const float angle = rot * DEG_TO_RAD;
    const float c = std::cos(angle), s = std::sin(angle);
    const float x = px + ox * c - oy * s;
    const float y = py + ox * s + oy * c;
    px = x;
    py = y;
    const float own = line.object.rotation.now();
    rot = line.rotate_with_parent ? own + rot : own;
  }
  return {px, py};
}

Matrix JudgeLine::now_transform(float aspect_ratio, std::span<const JudgeLine> lines) const {
  const auto [x, y] = now_position(aspect_ratio, lines);
  const float angle = now_rotation(lines) * DEG_TO_RAD;
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix{{c, s, 0.0f, -s, c, 0.0f, x, y, 1.0f}};
}

}  // namespace chart::core

namespace chart::core {

namespace {

// Drops judged notes from the front of each run: a run whose first note is judged starts
// at the next note of its side and speed, or ends.
void prune_runs(std::vector<std::uint32_t>& runs, std::span<const Note> notes, bool above) {
  std::size_t w = 0;
  for (std::uint32_t k : runs) {
    bool keep = true;
    while (k < notes.size() && notes[k].judge.is(JudgeStatus::Tag::Judged)) {
      const std::size_t next = std::size_t{k} + 1;
      if (next < notes.size() && (!above || notes[next].above) && notes[next].speed == notes[k].speed) {
        k = static_cast<std::uint32_t>(next);
      } else {
        keep = false;
        break;
      }
    }
    if (keep && k < notes.size()) runs[w++] = k;
  }
  runs.resize(w);
}

}  // namespace

std::pair<float, float> JudgeLine::now_position(const Resource& res, std::span<const JudgeLine> lines) const {
  return now_position(res.aspect_ratio, lines);
}

Matrix JudgeLine::now_transform(const Resource& res, std::span<const JudgeLine> lines) const {
  return now_transform(res.aspect_ratio, lines);
}

namespace {

// The hold tick a live note's step ends with; the rare tick itself stays a call.
[[gnu::always_inline]] inline void tick_held_hold(Note& note, Resource& res, double t, float line_rotation,
                                                  const Matrix& line_transform, CtrlObject& ctrl,
                                                  float line_height) {
  if (note.judge.is(JudgeStatus::Tag::Holding) && t > note.judge.tick_time) [[unlikely]] {
    note.emit_hold_tick(res, line_rotation, line_transform, ctrl, line_height);
  }
}

// The step every live note takes each frame, inlined into the line's note loop.
[[gnu::always_inline]] inline bool update_note(Note& note, Resource& res, double t, float line_rotation,
                                               const Matrix& line_transform, CtrlObject& ctrl,
                                               float line_height, std::uint8_t animated) {
  const bool moving = note.object.set_time_moving(t, animated);
  tick_held_hold(note, res, t, line_rotation, line_transform, ctrl, line_height);
  return moving;
}

}  // namespace

bool Note::update(Resource& res, float line_rotation, const Matrix& line_transform, CtrlObject& ctrl,
                  float line_height, std::uint8_t animated) {
  return update_note(*this, res, res.time, line_rotation, line_transform, ctrl, line_height, animated);
}

void JudgeLine::update(Resource& res, const Matrix& transform, float rotation) {
  const double t = res.time;
  height.set_time(t);
  const float h = height.now();
  {
    auto controls = ctrl.borrow();
    // The animations each note has were noted when the cache was filled, so a note's
    // animations without keyframes are not even read.
    auto& live = cache.live_notes;
    auto& animated = cache.live_animated;
    if (animated.size() != live.size()) animated.assign(live.size(), Object::ALL);
    auto& steady = cache.live_steady;
    if (steady.size() != live.size()) steady.assign(live.size(), Object::Steady{});
    const double last = cache.stepped_time;
    const std::size_t live_count = live.size();
    const std::size_t note_count = notes.size();
    Note* const note_data = notes.data();
    std::size_t w = 0;
    for (std::size_t r = 0; r < live_count; ++r) {
      const std::uint32_t i = live[r];
      if (i >= note_count) continue;
      Note& n = note_data[i];
      Object::Steady& s = steady[r];
      bool moving;
      // Between two keyframes a note's step only moves its animations' times; the full
      // step, which reads the keyframes, is taken where a cursor may move.
      if (s.from <= t && t < s.until && n.object.set_steady_time(last, t, animated[r])) {
        moving = s.moving;
        tick_held_hold(n, res, t, rotation, transform, *controls, h);
      } else {
        moving = update_note(n, res, t, rotation, transform, *controls, h, animated[r]);
        s = n.object.steady(animated[r]);
      }
      // Finished notes cost nothing from now on; holds stay until judged. The kept ones
      // move up only once one before them has left.
      if (moving || (n.kind.is_hold() && !n.judge.is(JudgeStatus::Tag::Judged))) {
        if (w != r) {
          live[w] = i;
          animated[w] = animated[r];
          steady[w] = s;
        }
        ++w;
      }
    }
    live.resize(w);
    animated.resize(w);
    steady.resize(w);
    cache.stepped_time = t;
  }
  if (auto* gif = std::get_if<GifLine>(&kind)) {
    gif->frame.set_time(t);
  } else if (auto* text = std::get_if<TextLine>(&kind)) {
    text->text.set_time(t);
  } else if (auto* paint = std::get_if<PaintLine>(&kind)) {
    paint->brush.set_time(t);
  }
  color.set_time(t);
  incline.set_time(t);
  prune_runs(cache.above_runs, notes, true);
  prune_runs(cache.below_runs, notes, false);
}

}  // namespace chart::core

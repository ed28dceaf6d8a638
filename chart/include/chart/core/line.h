// Judge lines: their kinds, their notes with the bookkeeping that keeps updating and
// drawing cheap, their transforms through parent lines, and their per-frame update.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/texture.h"

#include "chart/core/anim.h"
#include "chart/core/exclusive.h"
#include "chart/core/matrix.h"
#include "chart/core/note.h"
#include "engine/ext/shared_texture.h"

namespace chart::core {

class Resource;
class BpmList;
class ChartUi;
struct ChartSettings;

// Milliseconds of gif frames. Frame delays are summed without a bound a narrower type
// could hold.
using GifMillis = unsigned __int128;

// Float milliseconds to GifMillis: negative and NaN give 0, infinity the largest value
// (every finite float fits).
GifMillis gif_millis_from(float ms);

// The frames of an animated line texture with their durations.
struct GifFrames {
  GifMillis total = 0;  // sum of the durations, saturating
  std::vector<std::pair<GifMillis, engine::SharedTexture>> frames;

  GifFrames() = default;
  explicit GifFrames(std::vector<std::pair<GifMillis, engine::SharedTexture>> frames);

  // The frame shown `ms` into the loop. Without frames there is none; when the durations
  // add up to 0 (a gif without delays) the first frame stays.
  const engine::SharedTexture* frame_at_time(GifMillis ms) const;
  // The frame at `progress` (0 to 1) through the whole gif.
  const engine::SharedTexture* frame_at_progress(float progress) const;
};

struct NormalLine {};
struct TextureLine {
  engine::SharedTexture texture;
  std::string path;
};
struct GifLine {
  AnimFloat frame;  // progress 0 to 1 through the whole gif
  GifFrames frames;
  std::string path;
};
struct TextLine {
  AnimText text;
};
// The persistent canvas of a paint line, made on its first drawing and kept.
struct PaintCanvas {
  std::optional<framework::RenderTarget> target;
  bool painted = false;  // the canvas holds paint

  PaintCanvas() = default;
  PaintCanvas(PaintCanvas&& o) noexcept : target(std::exchange(o.target, std::nullopt)), painted(o.painted) {}
  PaintCanvas& operator=(PaintCanvas&& o) noexcept;
  PaintCanvas(const PaintCanvas&) = delete;
  PaintCanvas& operator=(const PaintCanvas&) = delete;
  // Frees the GL objects of the canvas (window thread).
  ~PaintCanvas();
};
struct PaintLine {
  AnimFloat brush;  // brush size
  Exclusive<PaintCanvas> canvas;
};

// What a line draws. The binary chart format numbers them 0 Normal, 1 Texture, 2 Text,
// 3 Paint, 4 TextureGif; this is the variant order.
using JudgeLineKind = std::variant<NormalLine, TextureLine, GifLine, TextLine, PaintLine>;

// The interface elements of the game scene a line can drive, in this order. A line stores
// its element as one byte: 0 none, 1 to 7 the element at position 0 to 6.
enum class UIElement : std::uint8_t { Pause, ComboNumber, Combo, Score, Bar, Name, Level };
inline constexpr std::size_t UI_ELEMENT_COUNT = 7;

// A note's place in the order a line keeps its notes in: notes that are not simple first,
// above before below, then by speed and by distance (NaN after every number).
struct NoteOrderKey {
  double speed;
  double distance;
  std::uint32_t index;  // the note's position before sorting
  bool simple;
  bool above;
};
// Inline: the sorts call it for every comparison.
inline bool note_order_before(const NoteOrderKey& a, const NoteOrderKey& b) {
  // NaN orders after every number, so the comparison stays a strict weak order whatever a
  // reader let through.
  const auto less = [](double x, double y) { return !std::isnan(x) && (std::isnan(y) || x < y); };
  if (a.simple != b.simple) return !a.simple;
  if (a.above != b.above) return a.above;
  if (less(a.speed, b.speed)) return true;
  if (less(b.speed, a.speed)) return false;
  return less(a.distance, b.distance);
}
// Stable-sorts `keys` by note_order_before; false when they were in that order already,
// which is checked first.
inline bool sort_note_order(std::vector<NoteOrderKey>& keys) {
  // A lambda, so that the sort inlines the comparison (a function pointer is called).
  const auto before = [](const NoteOrderKey& a, const NoteOrderKey& b) { return note_order_before(a, b); };
  if (std::is_sorted(keys.begin(), keys.end(), before)) return false;
  std::stable_sort(keys.begin(), keys.end(), before);
  return true;
}

// Note bookkeeping of one line for updating and drawing. Indices are into the line's
// notes, which it keeps in the order `JudgeLineCache::create` sorted them into.
struct JudgeLineCache {
  std::vector<std::uint32_t> live_notes;    // notes that still need their update
  std::vector<std::uint8_t> live_animated;  // for each live note, which animations it has (Object::animated)
  // For each live note, the times over which its update moves no keyframe cursor, taken at
  // `stepped_time`: within them the update only moves the animations' times.
  std::vector<Object::Steady> live_steady;
  double stepped_time = std::numeric_limits<double>::quiet_NaN();  // of the last update
  std::vector<std::uint32_t> above_runs;  // first note of each run of simple above notes of one speed
  std::vector<std::uint32_t> below_runs;  // the same below the line
  std::uint32_t complex_count = 0;        // leading notes that are not simple

  // Sorts `notes` (simple last, above first, by speed, by distance) and fills the cache.
  static JudgeLineCache create(std::vector<Note>& notes);
  // Refills the cache from the notes as they are ordered now (a play starts over).
  void reset(std::span<const Note> notes);
};

struct JudgeLine {
  Object object;
  Exclusive<CtrlObject> ctrl;
  JudgeLineKind kind;
  AnimFloat height;   // floor position over time
  AnimFloat incline;  // degrees
  std::vector<Note> notes;
  AnimColor color;  // without keyframes: the resource's line colour for Normal lines, else white
  std::optional<std::uint32_t> parent;  // index of the parent line
  bool rotate_with_parent = false;
  bool show_below = false;  // notes below the line before their time, and past it, stay drawn
  std::int32_t z_order = 0;
  std::optional<UIElement> attach_ui;
  JudgeLineCache cache;

  // Rotation in degrees now: its own, plus its parent's when it rotates with it.
  float now_rotation(std::span<const JudgeLine> lines) const;
  // Position in chart units now: its own translation (y divided by the aspect ratio),
  // turned by the parent's full rotation and added to the parent's position.
  std::pair<float, float> now_position(const Resource& res, std::span<const JudgeLine> lines) const;
  std::pair<float, float> now_position(float aspect_ratio, std::span<const JudgeLine> lines) const;
  // translate(position) * rotate(rotation).
  Matrix now_transform(const Resource& res, std::span<const JudgeLine> lines) const;
  Matrix now_transform(float aspect_ratio, std::span<const JudgeLine> lines) const;

  // Moves the line's own animations and its live notes to the resource's time and prunes
  // judged notes from the front of its runs. `transform` and `rotation` are the line's of
  // this frame, computed before any line is updated.
  void update(Resource& res, const Matrix& transform, float rotation);

  // Draws the line through the batcher and its notes into the note buffer. `lines` are all
  // of the chart's lines (this one is lines[index]).
  void render(ChartUi& ui, Resource& res, std::span<const JudgeLine> lines, BpmList& bpm,
              const ChartSettings& settings, std::size_t index);
};

// The line's translation in chart units, y divided by the aspect ratio.
std::pair<float, float> own_position(const JudgeLine& line, float aspect_ratio);

}  // namespace chart::core

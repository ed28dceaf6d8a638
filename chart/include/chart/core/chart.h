// The chart as the game scene animates, judges and draws it: judge lines with their
// notes, the tempo list, the per-format drawing switches, the chart's screen effects and
// background videos, the draw order and the lines that drive interface elements.
//
// Window thread only. Every chart reader checks its links with `check_chart_links` and
// then builds the model, which cannot fail.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/clip.h"
#include "support/error.h"

#include "chart/core/bpm.h"
#include "chart/core/exclusive.h"
#include "chart/core/line.h"
#include "chart/core/matrix.h"
#include "chart/core/note.h"

namespace chart::core {

class ChartUi;
class Effect;
class Resource;
class Video;

// Drawing switches that differ between chart formats.
struct ChartSettings {
  float line_length_factor = 0.0f;  // half-length of a plain line = the description's lineLength x this
  bool alpha_extension = false;     // negative line opacities carry note-visibility codes
  bool hold_partial_cover = false;  // a hold hides under its line only when its far end is below it
  bool aspect_scaled_line = false;  // plain lines scale their length and thickness by the aspect ratio
  friend bool operator==(const ChartSettings&, const ChartSettings&) = default;
};

// How a background video follows a judge line.
struct VideoAttach {
  std::uint64_t line = 0;  // index into the chart's lines
  float position_x_factor = 1.0f;
  float position_y_factor = 1.0f;
  float rotation_factor = 1.0f;
  float alpha_factor = 1.0f;  // kept with the video; drawing does not apply it
  float tint_factor = 1.0f;   // likewise
  std::uint8_t scale_x_mode = 0;
  std::uint8_t scale_y_mode = 0;
  friend bool operator==(const VideoAttach&, const VideoAttach&) = default;
};

// A background video with its attachment. The extras reader always gives a video; a
// record without one (tests of the links alone) is skipped by the update.
struct ExtraVideo {
  std::unique_ptr<Video> video;
  std::optional<VideoAttach> attach;
  std::string path;  // the file the extras named, for messages

  ExtraVideo();
  ExtraVideo(std::unique_ptr<Video> video, std::optional<VideoAttach> attach, std::string path = {});
  ExtraVideo(ExtraVideo&&) noexcept;
  ExtraVideo& operator=(ExtraVideo&&) noexcept;
  ~ExtraVideo();
};

// What a chart's extras file adds: screen effects drawn with the chart, effects the game
// scene applies to the whole screen (the chart only keeps them) and background videos.
struct ChartExtra {
  std::vector<Effect> effects;
  std::vector<Effect> global_effects;
  std::vector<ExtraVideo> videos;

  ChartExtra();
  ChartExtra(ChartExtra&&) noexcept;
  ChartExtra& operator=(ChartExtra&&) noexcept;
  ~ChartExtra();
};

// The chart's custom hit sounds by name.
using HitSoundMap = std::unordered_map<std::string, audio::AudioClip>;

// Refuses links a chart reader must not hand to the model: a parent index that names no
// line, parents that lead back to a line, a video attached to a line that does not exist.
// The message names the line or the video.
support::Result<void> check_chart_links(std::span<const JudgeLine> lines, const ChartExtra& extra);

class ChartModel {
 public:
  // Takes everything over. Lines attached to an interface element go into `attach_ui` (a
  // later line replaces an earlier one on the same element); the others make up `order`,
  // sorted by z order with file order kept among equals. Links `check_chart_links` would
  // refuse are dropped (no parent, video unattached) with one warning.
  ChartModel(float offset, std::vector<JudgeLine> lines, BpmList bpm_list, ChartSettings settings,
             ChartExtra extra, HitSoundMap hitsounds);
  ChartModel(ChartModel&&) noexcept;
  ChartModel& operator=(ChartModel&&) noexcept;
  ~ChartModel();

  // Moves the chart to the resource's time: line and note animations, hold ticks, the
  // chart's effects and videos. Once per frame, after the resource's time is set.
  void update(Resource& res);
  // Back to the start of a play: every note unjudged, every line's note cache rebuilt, every
  // video rewound.
  void reset();

  // The rotation of an interface element with the line it is attached to, about its
  // anchor: translate(anchor) * rotate(-line rotation) * translate(-anchor). The element's
  // coordinates have y downwards, hence the minus.
  Matrix element_transform(std::uint32_t line, float anchor_x, float anchor_y) const;
  // Draws one frame: the lines in draw order with their notes, the note quads, the
  // multisample resolve and the chart's effects. After `update`, under the chart camera.
  void render(ChartUi& ui, Resource& res);

  float offset = 0.0f;  // seconds
  // Lines in file order; their indices are their identities. Parents are fixed once the
  // model is built.
  std::vector<JudgeLine> lines;
  Exclusive<BpmList> bpm_list;
  ChartSettings settings;
  ChartExtra extra;
  std::vector<std::uint32_t> order;  // draw order of the lines not attached to an element
  std::array<std::optional<std::uint32_t>, UI_ELEMENT_COUNT> attach_ui;
  HitSoundMap hitsounds;

 private:
  // Per-frame scratch, kept so that an update allocates nothing once it has run.
  std::vector<Matrix> transforms_;
  std::vector<float> rotations_;
  std::vector<std::pair<float, float>> positions_;
  std::vector<std::uint8_t> walk_state_;
  std::vector<std::uint32_t> walk_stack_;
};

// The transform and rotation of every line at the lines' current animation values,
// parents first, in one pass over each chain without recursion. `state` and `stack` are
// scratch the caller keeps; the outputs are resized to the line count.
void compute_line_transforms(std::span<const JudgeLine> lines, float aspect_ratio,
                             std::vector<Matrix>& transforms, std::vector<float>& rotations,
                             std::vector<std::pair<float, float>>& positions,
                             std::vector<std::uint8_t>& state, std::vector<std::uint32_t>& stack);

}  // namespace chart::core

#pragma once
// A chart's extras file, extra.json: screen effects over spans of the song, background
// videos, and the tempo list that times both. Read with the strict record reader, then
// turned into the chart's effects and videos.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/codec/codec.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "support/record.h"

#include "chart/core/anim.h"
#include "chart/core/bpm.h"
#include "chart/core/chart.h"
#include "chart/core/effect.h"
#include "engine/ext/texture_fill.h"
#include "engine/fs.h"
#include "chart/parse/rpe/beats.h"

namespace chart::parse {

// JSON null: an animation without keyframes.
struct ExtNull {
  bool operator==(const ExtNull&) const = default;
};

using ExtVec2 = std::array<float, 2>;
using ExtColor = std::array<std::uint8_t, 4>;  // 0 to 255; divided by 255 when animated

// The anim value type of each written value type.
template <class T>
struct ExtAnimValue;
template <>
struct ExtAnimValue<float> {
  using type = float;
};
template <>
struct ExtAnimValue<ExtVec2> {
  using type = core::Vector;
};
template <>
struct ExtAnimValue<ExtColor> {
  using type = core::Color;
};

// One eased segment from `start` at start_time to `end` at end_time.
template <class T>
struct ExtKeyframe {
  float easing_left = 0.0f;
  float easing_right = 1.0f;
  std::int32_t easing_type = 0;
  T start{};
  T end{};
  core::Triple start_time;
  core::Triple end_time;

  static constexpr auto fields() {
    using S = ExtKeyframe;
    return support::record(
        "ExtKeyframe", support::defaulted("easingLeft", &S::easing_left),
        support::defaulted("easingRight", &S::easing_right), support::required("easingType", &S::easing_type),
        support::required("start", &S::start), support::required("end", &S::end),
        support::required("startTime", &S::start_time), support::required("endTime", &S::end_time));
  }
};

// An animated value: null (no keyframes), one value (a constant) or eased segments.
template <class T>
struct ExtAnim : std::variant<ExtNull, T, std::vector<ExtKeyframe<T>>> {
  using Base = std::variant<ExtNull, T, std::vector<ExtKeyframe<T>>>;
  using Value = typename ExtAnimValue<T>::type;
  using Base::Base;
  static constexpr std::string_view untagged = "ExtAnim";

  // Keyframes through the extras' tempo list. With a start value and segments whose
  // first one starts after beat 0, a keyframe (0 s, start value, Stay) comes first. An
  // empty list of segments reads like null.
  support::Result<core::Anim<Value>> to_anim(core::BpmList& bpm,
                                             std::optional<Value> start_value = std::nullopt) const;
};

// A shader variable: a float, a 2-vector or a colour, tried in that order (so null is a
// float without keyframes).
struct Variable : std::variant<ExtAnim<float>, ExtAnim<ExtVec2>, ExtAnim<ExtColor>> {
  using Base = std::variant<ExtAnim<float>, ExtAnim<ExtVec2>, ExtAnim<ExtColor>>;
  using Base::Base;
  static constexpr std::string_view untagged = "Variable";

  // The effect uniform of that name animated by this variable.
  support::Result<std::unique_ptr<core::EffectUniform>> to_uniform(const std::string& name,
                                                                   core::BpmList& bpm) const;
};

struct ExtBpmItem {
  core::Triple time;
  double bpm = 0.0;

  static constexpr auto fields() {
    using S = ExtBpmItem;
    return support::record("ExtBpmItem", support::required("time", &S::time),
                           support::required("bpm", &S::bpm));
  }
};

// One tempo from beat 0 on, or a list of tempo changes.
struct BpmForm : std::variant<double, std::vector<ExtBpmItem>> {
  using Base = std::variant<double, std::vector<ExtBpmItem>>;
  using Base::Base;
  static constexpr std::string_view untagged = "BpmForm";
};

// The extras' tempo list: a number is that tempo from beat 0, a list one change per item
// in list order. Tempos must be finite and above 0.
support::Result<core::BpmList> bpm_form_to_list(const BpmForm& form);

struct ExtEffect {
  core::Triple start;
  core::Triple end;
  std::string shader;  // "/" and a path in the chart, or a preset's name
  std::map<std::string, Variable> vars;
  bool global = false;

  static constexpr auto fields() {
    using S = ExtEffect;
    return support::record("ExtEffect", support::required("start", &S::start),
                           support::required("end", &S::end), support::required("shader", &S::shader),
                           support::defaulted("vars", &S::vars), support::defaulted("global", &S::global));
  }
};

// How a video follows a judge line, as written.
struct VideoAttach {
  std::uint64_t line = 0;
  float position_x_factor = 1.0f;
  float position_y_factor = 1.0f;
  float rotation_factor = 1.0f;
  float alpha_factor = 1.0f;
  float tint_factor = 1.0f;
  std::uint8_t scale_x_mode = 0;
  std::uint8_t scale_y_mode = 0;

  core::VideoAttach to_core() const;

  static constexpr auto fields() {
    using S = VideoAttach;
    return support::record("VideoAttach", support::required("line", &S::line),
                           support::defaulted("positionXFactor", &S::position_x_factor),
                           support::defaulted("positionYFactor", &S::position_y_factor),
                           support::defaulted("rotationFactor", &S::rotation_factor),
                           support::defaulted("alphaFactor", &S::alpha_factor),
                           support::defaulted("tintFactor", &S::tint_factor),
                           support::defaulted("scaleXMode", &S::scale_x_mode),
                           support::defaulted("scaleYMode", &S::scale_y_mode));
  }
};

struct ExtVideo {
  std::string path;
  core::Triple time{0, 0, 1};
  engine::ScaleType scale = engine::ScaleType::CropCenter;
  ExtAnim<float> alpha;
  ExtAnim<float> dim;
  std::optional<VideoAttach> attach;

  static constexpr auto fields() {
    using S = ExtVideo;
    return support::record("ExtVideo", support::required("path", &S::path),
                           support::defaulted("time", &S::time), support::defaulted("scale", &S::scale),
                           support::defaulted("alpha", &S::alpha), support::defaulted("dim", &S::dim),
                           support::defaulted("attach", &S::attach));
  }
};

// The root of extra.json.
struct Extra {
  BpmForm bpm;
  std::vector<ExtEffect> effects;
  std::vector<ExtVideo> videos;

  static constexpr auto fields() {
    using S = Extra;
    return support::record("Extra", support::required("bpm", &S::bpm),
                           support::defaulted("effects", &S::effects),
                           support::defaulted("videos", &S::videos));
  }
};

// The text read as an Extra; a failure is the reader's error under "json-parse-failed".
support::Result<Extra> read_extra(std::string_view text);

// What parse_extra hands over to be built: an effect with its shader text, a video with
// its file's bytes. Building needs GL, so tests put their own builder in its place.
struct EffectSpec {
  std::size_t id = 0;  // index among all effects of the file
  double start = 0.0;
  double end = 0.0;
  std::string fragment;
  std::vector<std::unique_ptr<core::EffectUniform>> variables;
  bool global = false;
};
struct VideoSpec {
  std::string path;  // as the file names it
  engine::fs::Bytes bytes;
  double start = 0.0;
  engine::ScaleType scale = engine::ScaleType::CropCenter;
  core::AnimFloat alpha;
  core::AnimFloat dim;
  std::optional<core::VideoAttach> attach;
};

// Builds effects and videos into the extras. The default one makes effects with
// `Effect::create` and videos with `Video::open` on the blocking pool (the file and the
// decoder) and `Video::finish` on the polling thread (the GL objects), so the window
// thread does no decoding work.
struct ExtraBuilder {
  std::function<support::Result<void>(EffectSpec, core::ChartExtra&)> effect;
  // A video is built by `video_task` when it is set (awaited), else by `video`.
  std::function<support::Result<void>(VideoSpec, core::ChartExtra&)> video;
  std::function<support::FrameTask<support::Result<void>>(VideoSpec, core::ChartExtra&)> video_task;

  static ExtraBuilder real();
};

// Reads extra.json (read_extra) and builds it as build_extra does.
support::FrameTask<support::Result<core::ChartExtra>> parse_extra(
    std::string text, engine::fs::FileSystem& fs, ExtraBuilder builder = ExtraBuilder::real());

// Builds extras already read: their effects (in file order, each error under
// "effect-location") and then their videos (errors under "video-load-failed"); shader and
// video files come from the chart's file system. Nothing is kept of a failed call.
// A frame-polled routine: it awaits the file reads.
support::FrameTask<support::Result<core::ChartExtra>> build_extra(
    Extra extra, engine::fs::FileSystem& fs, ExtraBuilder builder = ExtraBuilder::real());

}  // namespace chart::parse

// Null reads as ExtNull and nothing else.
template <>
struct support::codec::Codec<chart::parse::ExtNull> {
  template <class S>
  static bool read(S& s, Cursor& c, chart::parse::ExtNull&) {
    bool was_null = false;
    if (!s.take_null(c, was_null)) return false;
    return was_null || s.type_error(c, "null");
  }
  static void write(Sink& k, const chart::parse::ExtNull&) { k.null(); }
};

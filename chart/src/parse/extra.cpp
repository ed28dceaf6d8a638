/*
 * Turns the JSON description of a chart's effects and videos into the core objects that show them.
 * Text is read into an Extra, whose tempo form becomes one BpmList that converts every beat to
 * seconds. Each entry then passes two steps: a spec with its files loaded and its anims built, and
 * a builder callback that makes the object and appends it to the ChartExtra. The callbacks keep
 * object creation apart from parsing, so the same walk can run with another builder. The first
 * failure ends the whole build.
 */
#include "chart/parse/extra.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "framework/atlas.h"
#include "support/json/read.h"
#include "support/runtime.h"
#include "support/utf8.h"
#include "support/utf8_text.h"

#include "chart/core/video.h"
#include "chart/parse/l10n.h"

namespace chart::parse {

using support::Result;

namespace {

core::Vector anim_value(const ExtVec2& v) { return {v[0], v[1]}; }
core::Color anim_value(const ExtColor& c) {
  // Channels go from the 0 to 255 scale to 0 to 1, so 51 becomes 0.2.
  return {static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
          static_cast<float>(c[2]) / 255.0f, static_cast<float>(c[3]) / 255.0f};
}
float anim_value(float v) { return v; }

// An easing cut to the whole range 0 to 1, give or take 1e-5, is the plain easing and takes the
// static tween; any other range needs a clamped tween allocated for this keyframe.
core::Tween keyframe_tween(std::int32_t easing_type, float left, float right) {
  const std::uint8_t id = core::tween_id_from_easing(easing_type);
  if (std::fabs(left) < 1e-5f && std::fabs(right - 1.0f) < 1e-5f) return core::static_tween(id);
  return std::make_shared<const core::ClampedTween>(id, left, right);
}

l10n::L10nArgs path_arg(std::string_view path) {
  return l10n::L10nArgs().set("path", support::escaped_excerpt(path));
}

// A chart's own file name: refused like a missing file when it would leave the chart.
Result<void> check_chart_path(std::string_view path) {
  // Joined to an empty base only for the check: the joined path is thrown away and just the error
  // matters.
  TRY(engine::fs::join_inside(std::filesystem::path(), path));
  return {};
}

}  // namespace

// Null gives an anim without value, a single value a fixed anim, and a list two keyframes per
// segment. A start value is used only with a list that is not empty.
template <class T>
Result<core::Anim<typename ExtAnim<T>::Value>> ExtAnim<T>::to_anim(core::BpmList& bpm,
                                                                   std::optional<Value> start_value) const {
  using A = core::Anim<Value>;
  const Base& v = *this;
  if (std::holds_alternative<ExtNull>(v)) return A();
  if (const T* one = std::get_if<T>(&v)) return A::fixed(anim_value(*one));
  const auto& segments = std::get<std::vector<ExtKeyframe<T>>>(v);
  // An empty list has no first segment to start from: read like null.
  if (segments.empty()) return A();
  std::vector<core::Keyframe<Value>> keyframes;
  // Two keyframes for each segment and one for a possible start value.
  keyframes.reserve(2 * segments.size() + 1);
  if (start_value) {
    // The start value holds from second 0 to the first segment. A first segment at beat 0 leaves
    // no such gap, and a keyframe there would double the time 0.
    const double first = TRY(checked_beats(segments.front().start_time));
    if (first != 0.0) keyframes.emplace_back(0.0, std::move(*start_value), core::Easing::Stay);
  }
  for (const auto& k : segments) {
    const double t0 = TRY(beat_seconds(bpm, k.start_time));
    const double t1 = TRY(beat_seconds(bpm, k.end_time));
    // A keyframe's tween covers the span up to the next keyframe. With a segment from 1 s to 2 s
    // ending at 5 and the next starting at 3 s, the easing runs from 1 to 2 and Stay holds 5 until
    // 3.
    keyframes.emplace_back(t0, anim_value(k.start),
                           keyframe_tween(k.easing_type, k.easing_left, k.easing_right));
    keyframes.emplace_back(t1, anim_value(k.end), core::Easing::Stay);
  }
  return A(std::move(keyframes));
}

// The body of to_anim is in this source file, so other units link against these instances. A new
// value type needs a line here and its own anim_value overload.
template struct ExtAnim<float>;
template struct ExtAnim<ExtVec2>;
template struct ExtAnim<ExtColor>;

// Whatever type the variable holds, its anim is built without a start value, so nothing is set
// ahead of its first segment.
Result<std::unique_ptr<core::EffectUniform>> Variable::to_uniform(const std::string& name,
                                                                  core::BpmList& bpm) const {
  return std::visit(
      [&](const auto& anim) -> Result<std::unique_ptr<core::EffectUniform>> {
        auto a = TRY(anim.to_anim(bpm));
        return core::animated_uniform(name, std::move(a));
      },
      static_cast<const Base&>(*this));
}

Result<core::BpmList> bpm_form_to_list(const BpmForm& form) {
  std::vector<std::pair<double, double>> changes;
  if (const double* one = std::get_if<double>(&form)) {
    // A single number is one tempo for the whole chart, entered as a change at beat 0.
    changes.emplace_back(0.0, *one);
  } else {
    const auto& items = std::get<std::vector<ExtBpmItem>>(form);
    changes.reserve(items.size());
    // The items go on in the order of the chart; nothing is sorted here, and one bad time fails
    // the whole list.
    for (const auto& item : items) changes.emplace_back(TRY(checked_beats(item.time)), item.bpm);
  }
  return checked_bpm_list(std::move(changes));
}

core::VideoAttach VideoAttach::to_core() const {
  return core::VideoAttach{.line = line,
                           .position_x_factor = position_x_factor,
                           .position_y_factor = position_y_factor,
                           .rotation_factor = rotation_factor,
                           .alpha_factor = alpha_factor,
                           .tint_factor = tint_factor,
                           .scale_x_mode = scale_x_mode,
                           .scale_y_mode = scale_y_mode};
}

Result<Extra> read_extra(std::string_view text) {
  return support::with_context(support::json::read<Extra>(text), [] { return tl("json-parse-failed"); });
}

// Sets effect and video_task. Since build_extra prefers video_task whenever it is set, the plain
// video callback is not called with this builder.
ExtraBuilder ExtraBuilder::real() {
  ExtraBuilder b;
  b.effect = [](EffectSpec spec, core::ChartExtra& out) -> Result<void> {
    // Only the variables are moved out of the spec, so spec.global can still choose the list
    // below.
    auto effect = TRY(
        core::Effect::create(spec.start, spec.end, spec.fragment, std::move(spec.variables), spec.global));
    (spec.global ? out.global_effects : out.effects).push_back(std::move(effect));
    return {};
  };
  b.video_task = [](VideoSpec spec, core::ChartExtra& out) -> support::FrameTask<Result<void>> {
    // The temporary file and the decoder on the blocking pool, the GL objects here.
    const int side = static_cast<int>(framework::atlas_side_limit());
    // The job owns the bytes and a copy of the side limit, so it depends on nothing in this frame
    // while it runs on the pool.
    auto open = [bytes = std::move(spec.bytes), side] { return core::Video::open(bytes, side); };
    auto opened = co_await support::run_blocking(std::move(open));
    if (!opened) co_return std::unexpected(std::move(opened).error());
    auto video = core::Video::finish(std::move(*opened), spec.start, spec.scale, std::move(spec.alpha),
                                     std::move(spec.dim));
    if (!video) co_return std::unexpected(std::move(video).error());
    out.videos.emplace_back(std::make_unique<core::Video>(std::move(*video)), spec.attach,
                            std::move(spec.path));
    co_return Result<void>();
  };
  return b;
}

namespace {

// The effect's start, end, variables and shader text; every failure is the effect's.
support::FrameTask<Result<EffectSpec>> effect_spec(const ExtEffect& e, std::size_t id, core::BpmList& bpm,
                                                   engine::fs::FileSystem& fs) {
  EffectSpec spec;
  spec.id = id;
  spec.global = e.global;
  spec.start = CO_TRY(beat_seconds(bpm, e.start));
  spec.end = CO_TRY(beat_seconds(bpm, e.end));
  // The first variable that fails to convert ends the effect, before any shader is looked up or
  // loaded.
  for (const auto& [name, var] : e.vars) spec.variables.push_back(CO_TRY(var.to_uniform(name, bpm)));
  // A leading slash means a file of the chart: "/fx/a.glsl" loads "fx/a.glsl". Any other name, the
  // empty one too, is looked up among the presets.
  if (!e.shader.empty() && e.shader.front() == '/') {
    std::string path = e.shader.substr(1);
    CO_TRY(check_chart_path(path));
    auto load = fs.load_file(path);
    auto bytes = co_await std::move(load);
    if (!bytes) co_return std::unexpected(std::move(bytes).error());
    std::string text(bytes->begin(), bytes->end());
    // The file is plain bytes until this check; npos means the whole text is valid UTF-8,
    // otherwise the error names the offset of the first bad byte.
    if (const std::size_t bad = support::invalid_utf8_at(text); bad != std::string::npos) {
      co_return std::unexpected(
          support::Error(fmt::format("invalid UTF-8 at byte {}", bad), support::ErrorKind::InvalidData)
              .context(tl("shader-load-failed", chart::parse::path_arg(path))));
    }
    spec.fragment = std::move(text);
  } else if (auto preset = core::preset_shader(e.shader)) {
    spec.fragment = std::string(*preset);
  } else {
    co_return fail_tl("shader-not-found", l10n::L10nArgs().set("shader", support::escaped_excerpt(e.shader)));
  }
  co_return spec;
}

// The path is checked before the file system sees it, and the file is loaded before the times are
// converted, so a missing file is reported ahead of a bad beat.
support::FrameTask<Result<VideoSpec>> video_spec(const ExtVideo& v, core::BpmList& bpm,
                                                 engine::fs::FileSystem& fs) {
  VideoSpec spec;
  spec.path = v.path;
  CO_TRY(check_chart_path(v.path));
  auto load = fs.load_file(v.path);
  auto bytes = co_await std::move(load);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  spec.bytes = std::move(*bytes);
  spec.start = CO_TRY(beat_seconds(bpm, v.time));
  spec.scale = v.scale;
  // When the first alpha or dim segment starts later than beat 0, the video is shown with alpha 1
  // and dim 0 until then.
  spec.alpha = CO_TRY(v.alpha.to_anim(bpm, 1.0f));
  spec.dim = CO_TRY(v.dim.to_anim(bpm, 0.0f));
  if (v.attach) spec.attach = v.attach->to_core();
  co_return spec;
}

}  // namespace

// The text is taken by value so that the coroutine's own frame keeps it alive.
support::FrameTask<Result<core::ChartExtra>> parse_extra(std::string text, engine::fs::FileSystem& fs,
                                                         ExtraBuilder builder) {
  Extra extra = CO_TRY(read_extra(text));
  auto build = build_extra(std::move(extra), fs, std::move(builder));
  co_return co_await std::move(build);
}

// Effects come first, then videos, one at a time and in chart order, because all of them share the
// one mutable bpm. A failure drops everything collected in out so far.
support::FrameTask<Result<core::ChartExtra>> build_extra(Extra extra, engine::fs::FileSystem& fs,
                                                         ExtraBuilder builder) {
  core::BpmList bpm = CO_TRY(bpm_form_to_list(extra.bpm));
  core::ChartExtra out;
  for (std::size_t id = 0; id < extra.effects.size(); ++id) {
    auto at = [id] { return tl("effect-location", l10n::L10nArgs().set("id", id)); };
    auto task = effect_spec(extra.effects[id], id, bpm, fs);
    auto made = co_await std::move(task);
    // The builder runs only on a finished spec; errors of either step meet in built, so both get
    // the same location, with ids counted from 0.
    Result<void> built =
        made ? builder.effect(std::move(*made), out) : Result<void>(std::unexpected(made.error()));
    if (!built) co_return std::unexpected(std::move(built.error()).context(at()));
  }
  for (const auto& v : extra.videos) {
    auto at = [&v] { return tl("video-load-failed", chart::parse::path_arg(v.path)); };
    auto task = video_spec(v, bpm, fs);
    auto made = co_await std::move(task);
    if (!made) co_return std::unexpected(std::move(made.error()).context(at()));
    Result<void> built;
    // With video_task the build is awaited before the next video starts, so out is touched by one
    // task at a time.
    if (builder.video_task) {
      auto build = builder.video_task(std::move(*made), out);
      built = co_await std::move(build);
    } else {
      built = builder.video(std::move(*made), out);
    }
    if (!built) co_return std::unexpected(std::move(built.error()).context(at()));
  }
  co_return out;
}

}  // namespace chart::parse

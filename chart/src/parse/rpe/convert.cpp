/*
 * Converts a chart record into the core chart model and loads the images, gifs and sounds it names
 * on the way. parse_rpe reads the text and hands over to convert_rpe, which works in a fixed
 * order: tempo list, end time, each judge line in turn, then the checks that need all lines. One
 * RpeChartState goes from line to line with the tempo list, the end time and the caches, so a file
 * used by several lines can be decoded once. Errors travel up as Results and gain context on the
 * way, first the event list, then the line. rpe_feature_flags stands apart: it reads the text and
 * inspects only the records.
 */
#include "chart/parse/rpe/convert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "log/log.h"
#include "chart/parse/l10n.h"
#include "parse/process_lines.h"
#include "support/utf8_text.h"

namespace chart::parse {

namespace {

constexpr std::string_view kTarget = "quil::parse::rpe";
constexpr std::string_view kLinePng = "line.png";

using core::AnimFloat;
using support::Error;
using support::FrameTask;
using support::Result;

std::unexpected<Error> fail_with(Error error) { return std::unexpected(std::move(error)); }

// The value may come from the chart (a line's name, a file it names): it is quoted escaped.
std::string tl_arg(std::string_view key, std::string_view name, std::string_view value) {
  l10n::L10nArgs args;
  args.set(name, support::escaped_excerpt(value));
  return tl(key, args);
}

// The context of a failed event list: "type-events-parse-failed" names the list's type.
template <class T>
Result<T> in_events(Result<T> r, std::string_view type) {
  // A good result passes through untouched; the context text is built only for a failure.
  if (r) return r;
  return fail_with(std::move(r).error().context(tl_arg("type-events-parse-failed", "type", type)));
}
template <class T>
Result<T> in_list(Result<T> r, std::string_view key) {
  // Like in_events, but the key itself already says which list failed, so no type is filled in.
  if (r) return r;
  return fail_with(std::move(r).error().context(tl(key)));
}

// A chart's file names reach files only below the chart's root: a name that would leave
// it fails as a file that is not there, before anything is read.
Result<void> check_chart_path(std::string_view path) {
  // The root "/chart" serves only for this test. The joined path is dropped, and load_chart_file
  // passes the name on as the chart wrote it.
  auto joined = engine::fs::join_inside("/chart", path);
  if (!joined) return fail_with(std::move(joined).error());
  return {};
}

// A file of the chart, or the load's error.
FrameTask<Result<engine::fs::Bytes>> load_chart_file(engine::fs::FileSystem& fs, std::string path) {
  // The check comes first because it views path, which is moved away in the call to load_file.
  auto inside = check_chart_path(path);
  if (!inside) co_return fail_with(std::move(inside).error());
  auto job = fs.load_file(std::move(path));
  auto bytes = co_await std::move(job);
  co_return bytes;
}

// Seconds of a beat through the chart's tempo list, checked.
Result<double> seconds_of(core::BpmList& bpm, const core::Triple& t) { return beat_seconds(bpm, t); }

template <class Events>
Result<void> latest_end(core::BpmList& bpm, const std::optional<Events>& list, double& latest) {
  if (!list) return {};
  // latest only ever grows, so one variable can run through many lists. A missing list leaves it
  // alone, and a failing beat stops the walk.
  for (const auto& e : *list) latest = std::max(latest, TRY(seconds_of(bpm, e.end_time)));
  return {};
}

// --- notes ------------------------------------------------------------------------------

double height_at(AnimFloat& height, double t) {
  // Sets the anim's time on each call, which is why height is not const and why calls may come in
  // any order of t.
  height.set_time(t);
  return static_cast<double>(height.now_opt().value_or(0.0f));
}

// Channels go from 0..255 to 0..1, so 51 becomes 0.2; the colour is fully opaque.
framework::Color tint_of(const RGBColor& c) {
  return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
          static_cast<float>(c.b) / 255.0f, 1.0f};
}

std::unexpected<Error> note_not_finite(std::string_view what) {
  return fail_with(Error(tl_arg("note-value-not-finite", "value", what)));
}

// The hit sound a note names; a custom one is loaded later (load_custom_sound).
core::HitSound named_hitsound(const RPENote& note, core::NoteType type) {
  // The three stock names are matched exactly, and a chart's own file called "tap.mp3" is
  // therefore not loaded. A name that differs only in case counts as custom.
  if (!note.hitsound) return core::HitSound::default_for(type);
  const std::string& name = *note.hitsound;
  if (name == "flick.mp3") return core::HitSound::flick();
  if (name == "tap.mp3") return core::HitSound::click();
  if (name == "drag.mp3") return core::HitSound::drag();
  return core::HitSound::custom(name);
}

// A custom hit sound, loaded and decoded once per chart.
FrameTask<Result<void>> load_custom_sound(const std::string& name, RpeChartState& state) {
  auto load = load_chart_file(*state.fs, name);
  auto bytes = co_await std::move(load);
  if (!bytes) co_return fail_with(std::move(bytes).error().context(tl_arg("hitsound-missing", "name", name)));
  // The job takes its own copy of the decoder and the bytes themselves, so it needs nothing from
  // state while it runs.
  auto decode = [fn = state.media->decode_sound, data = std::move(*bytes)]() mutable {
    return fn(std::move(data));
  };
  auto clip = co_await support::run_blocking(std::move(decode));
  if (!clip) co_return fail_with(std::move(clip).error());
  // Stored only after a successful decode. The caller looks in state.hitsounds before calling,
  // which is what keeps a name from being loaded twice.
  state.hitsounds.emplace(name, std::move(*clip));
  co_return Result<void>();
}

// Everything of a note but the loading of a custom sound, which the caller does next
// (a missing sound is the note's last possible fault).
Result<core::Note> convert_note(const RPENote& note, AnimFloat& height, core::BpmList& bpm) {
  const double t = TRY(seconds_of(bpm, note.start_time));
  const float speed = note.speed;
  // The offset is scaled by the note's own speed: a yOffset of 90 at speed 1.5 gives 90 * 2 / 900
  // * 1.5 = 0.3. Large inputs can overflow a float, hence the test below.
  const float offset_y = note.y_offset * 2.0f / 900.0f * speed;
  if (!std::isfinite(offset_y)) return note_not_finite("yOffset");

  core::Note out;
  switch (note.type) {
    case 1:
      out.kind = core::NoteKind::click();
      break;
    case 2: {
      // Of the four types only a hold has its end time read here, so a bad end beat on another
      // type does not fail in this function.
      const double end = TRY(seconds_of(bpm, note.end_time));
      const double end_height = height_at(height, end);
      if (!std::isfinite(end_height)) return note_not_finite("height");
      out.kind = core::NoteKind::hold(end, end_height);
      break;
    }
    case 3:
      out.kind = core::NoteKind::flick();
      break;
    case 4:
      out.kind = core::NoteKind::drag();
      break;
    default: {
      l10n::L10nArgs args;
      args.set("type", note.type);
      return fail_tl("unknown-note-type", args);
    }
  }
  // Sets the height anim back to the start time, since a hold has just moved it to its end.
  out.height = height_at(height, t);
  if (!std::isfinite(out.height)) return note_not_finite("height");
  out.hitsound = named_hitsound(note, out.kind.type);

  // Alpha above 255 counts as fully opaque.
  const std::uint16_t a = std::min<std::uint16_t>(note.alpha, 255);
  // The note stays hidden until visible_time seconds before its hit: with t = 10 and visible_time
  // = 2 it appears at 8. With visible_time at or beyond t it is never hidden, and only its plain
  // alpha matters.
  if (note.visible_time < t) {
    out.object.alpha =
        AnimFloat({{0.0, 0.0f, core::Easing::Stay},
                   {t - note.visible_time, static_cast<float>(a) / 255.0f, core::Easing::Stay}});
  } else if (note.alpha <= 254) {
    // An alpha of 255 or more sets nothing and leaves the anim as a new Object has it.
    out.object.alpha = AnimFloat::fixed(static_cast<float>(note.alpha) / 255.0f);
  }
  out.object.scale_x = AnimFloat::fixed(note.size);
  out.object.scale_y = AnimFloat::fixed(note.size);
  // 675 units from the centre become 1, so -337.5 becomes -0.5.
  out.object.translation_x = AnimFloat::fixed(note.position_x / 675.0f);
  out.object.translation_y = AnimFloat::fixed(offset_y);
  out.time = t;
  out.speed = static_cast<double>(speed);
  out.tint = note.tint ? tint_of(*note.tint) : framework::WHITE;
  if (note.tint_hit_effects) out.hit_fx_color = tint_of(*note.tint_hit_effects);
  out.judge_area = note.judge_area ? static_cast<float>(*note.judge_area) : 1.0f;
  // Only the value 1 means above; any other number puts the note below.
  out.above = note.above == 1;
  out.fake = note.is_fake != 0;
  return out;
}

// --- what a line draws --------------------------------------------------------------------

FrameTask<Result<core::JudgeLineKind>> gif_kind(const RPEJudgeLine& line, RpeChartState& state) {
  // line_kind calls this only when gif_events is present, and the code below dereferences both
  // optionals on that ground. The decoded frames are shared by path, while the progress is built
  // anew for each line from its own events.
  const std::string& path = line.texture;
  auto cached = state.gifs.find(path);
  if (cached == state.gifs.end()) {
    auto load = load_chart_file(*state.fs, path);
    auto bytes = co_await std::move(load);
    if (!bytes)
      co_return fail_with(std::move(bytes).error().context(tl_arg("gif-load-failed", "path", path)));
    auto decode = decode_gif_frames(std::move(*bytes), &state.images, path);
    auto frames = co_await std::move(decode);
    if (!frames) co_return fail_with(std::move(frames).error());
    std::vector<std::pair<core::GifMillis, engine::SharedTexture>> textures;
    textures.reserve(frames->size());
    for (const GifFrame& f : *frames)
      textures.emplace_back(core::GifMillis(f.delay_ms), state.media->make_texture(f.image, false));
    // Stored once all frames have textures, so a failed gif leaves no entry. cached now points at
    // the new entry, and the code below treats a fresh gif and a reused one alike.
    cached = state.gifs.emplace(path, core::GifFrames(std::move(textures))).first;
    QUIL_DEBUG(kTarget, "gif decoded");
  }
  auto progress =
      in_list(gif_progress_anim(state.bpm, &*line.extended->gif_events, cached->second.total, state.bezier),
              "gif-events-parse-failed");
  if (!progress) co_return fail_with(std::move(progress).error());
  co_return core::GifLine{std::move(*progress), cached->second, path};
}

FrameTask<Result<core::JudgeLineKind>> texture_kind(const RPEJudgeLine& line, RpeChartState& state) {
  const std::string& path = line.texture;
  // A hit returns before any file is read, so a texture shared by many lines is loaded, decoded
  // and charged once.
  if (auto it = state.textures.find(path); it != state.textures.end()) {
    QUIL_DEBUG(kTarget, "texture {} reused, id: {}", path, it->second.id());
    co_return core::TextureLine{it->second, path};
  }
  auto load = load_chart_file(*state.fs, path);
  auto bytes = co_await std::move(load);
  if (!bytes)
    co_return fail_with(std::move(bytes).error().context(tl_arg("illustration-load-failed", "path", path)));
  auto decode = [data = std::move(*bytes)] {
    return framework::Image::from_file_with_format(data, std::nullopt);
  };
  auto image = co_await support::run_blocking(std::move(decode));
  if (!image) co_return fail_with(std::move(image).error());
  // Charged at four bytes a pixel before the texture is made, so an image that is refused gets no
  // texture: 1920 by 1080 counts as 8294400 bytes. The first factor is widened so that the product
  // is taken in 64 bits.
  auto charged = state.images.charge(std::uint64_t(image->width) * image->height * 4, path);
  if (!charged) co_return fail_with(std::move(charged).error());
  engine::SharedTexture texture = state.media->make_texture(*image, true);
  // The cache keeps a copy of the handle, and the line then takes the local one.
  state.textures.emplace(path, texture);
  co_return core::TextureLine{std::move(texture), path};
}

FrameTask<Result<core::JudgeLineKind>> line_kind(const RPEJudgeLine& line, RpeChartState& state) {
  const RPEExtendedEvents* ext = line.extended ? &*line.extended : nullptr;
  // The texture name decides which events count. With "line.png", paint events win over text
  // events, and gif events are not looked at. With another texture, gif events choose an animated
  // image, and paint and text events are not looked at.
  if (line.texture == kLinePng) {
    if (ext && ext->paint_events) {
      auto brush = in_list(rpe_list_anim<float>(state.bpm, *ext->paint_events, state.bezier, -1.0f),
                           "paint-events-parse-failed");
      if (!brush) co_return fail_with(std::move(brush).error());
      core::PaintLine paint;
      paint.brush = std::move(*brush);
      co_return core::JudgeLineKind(std::move(paint));
    }
    if (ext && ext->text_events) {
      auto text =
          in_list(rpe_list_anim<std::string>(state.bpm, *ext->text_events, state.bezier, std::string()),
                  "text-events-parse-failed");
      if (!text) co_return fail_with(std::move(text).error());
      co_return core::TextLine{std::move(*text)};
    }
    co_return core::NormalLine{};
  }
  if (ext && ext->gif_events) {
    auto gif = gif_kind(line, state);
    auto kind = co_await std::move(gif);
    co_return kind;
  }
  auto still = texture_kind(line, state);
  auto kind = co_await std::move(still);
  co_return kind;
}

// One scale list with the other left out, so that a failure names the list it is in.
struct OneScale {
  const std::vector<RPEFloatEvent>* scale_x_events = nullptr;
  const std::vector<RPEFloatEvent>* scale_y_events = nullptr;
};

// The pointer leads into the line's own record, so it is good only as long as that record stays in
// place. A missing list gives null.
const std::vector<RPEFloatEvent>* list_ptr(const std::optional<std::vector<RPEFloatEvent>>& l) {
  return l ? &*l : nullptr;
}

}  // namespace

// The two functions are the points where pixels become textures and bytes become clips, and a
// caller can pass others in RpeMedia. Mipmaps are requested by texture_kind for still images but
// not by gif_kind for frames.
RpeMedia RpeMedia::standard() {
  RpeMedia m;
  m.make_texture = [](const framework::Image& image, bool mipmap) {
    engine::SharedTexture t = engine::SharedTexture::from_image(image);
    if (mipmap) t.with_mipmap();
    return t;
  };
  m.decode_sound = [](engine::fs::Bytes bytes) { return audio::AudioClip::create(std::move(bytes)); };
  return m;
}

core::ChartSettings rpe_chart_settings() {
  // Given by its bits, the float is exact, with no decimal literal to round.
  return {std::bit_cast<float>(std::uint32_t{0x3efcd6e9}), false, false, false};
}

// A missing layer gives no value, while a layer without events gives 0. Speed events do not count
// towards the end.
Result<std::optional<double>> max_event_end_time(core::BpmList& bpm, const RPEEventLayer* layer) {
  if (!layer) return std::optional<double>();
  double latest = 0.0;
  TRY(latest_end(bpm, layer->alpha_events, latest));
  TRY(latest_end(bpm, layer->move_x_events, latest));
  TRY(latest_end(bpm, layer->move_y_events, latest));
  TRY(latest_end(bpm, layer->rotate_events, latest));
  return std::optional<double>(latest);
}

namespace {

std::unexpected<Error> in_line(Error error, std::size_t index, std::string_view name) {
  l10n::L10nArgs args;
  args.set("jlid", index);
  args.set("name", support::escaped_excerpt(name));
  return fail_with(std::move(error).context(tl("judge-line-location-name", args)));
}

Result<void> line_latest_end(core::BpmList& bpm, const RPEJudgeLine& line, double& latest) {
  // The end time is read for notes of every type, so a bad end beat on a tap fails here even
  // though convert_note would not look at it.
  if (line.notes)
    for (const RPENote& n : *line.notes) latest = std::max(latest, TRY(seconds_of(bpm, n.end_time)));
  // Null entries are allowed in event_layers; they yield no value and are passed over.
  for (const auto& layer : line.event_layers) {
    if (auto end = TRY(max_event_end_time(bpm, layer ? &*layer : nullptr))) latest = std::max(latest, *end);
  }
  if (line.extended) {
    TRY(latest_end(bpm, line.extended->text_events, latest));
    TRY(latest_end(bpm, line.extended->scale_x_events, latest));
    TRY(latest_end(bpm, line.extended->scale_y_events, latest));
  }
  return {};
}

}  // namespace

Result<double> rpe_end_time(core::BpmList& bpm, const RPEChart& chart) {
  // Every group starts at 0, so a group without events counts as 0.
  double latest = 0.0;
  for (std::size_t i = 0; i < chart.judge_line_list.size(); ++i) {
    const RPEJudgeLine& line = chart.judge_line_list[i];
    auto r = line_latest_end(bpm, line, latest);
    // The index is the line's place in the list, counted from 0, the same number that father uses.
    if (!r) return in_line(std::move(r).error(), i, line.name);
  }
  // One second is added after the last end: 12.5 gives 13.5, and a chart without notes or events
  // ends at 1.
  return 1.0 + latest;
}

// The floor comes first because each note's height is read from it. The other anims follow, then
// what the line draws, and the first fault in that order is the one reported. line and state are
// references, so both must stay alive until the task is done.
FrameTask<Result<core::JudgeLine>> parse_rpe_judge_line(const RPEJudgeLine& line, RpeChartState& state) {
  std::vector<const RPEEventLayer*> layers;
  // Null layers are dropped here, so the limit below counts only the layers that exist.
  for (const auto& l : line.event_layers)
    if (l) layers.push_back(&*l);
  if (layers.size() > MAX_EVENT_LAYERS) {
    l10n::L10nArgs args;
    args.set("count", layers.size());
    args.set("limit", MAX_EVENT_LAYERS);
    co_return fail_tl("too-many-event-layers", args);
  }

  // rpe_170_speed picks the builder. version_170 matters only to the per-event one, where it
  // decides what an eased speed event means. Both need end_time, so it must already be set in
  // state.
  auto floor = in_events(state.rpe_170_speed ? floor_position_per_event(state.bpm, layers, state.bezier,
                                                                        state.end_time, state.version_170)
                                             : floor_position_sampled(state.bpm, layers, state.end_time),
                         "speed");
  if (!floor) co_return fail_with(std::move(floor).error());
  AnimFloat height = std::move(*floor);

  std::vector<core::Note> notes;
  if (line.notes) {
    notes.reserve(line.notes->size());
    for (const RPENote& n : *line.notes) {
      auto note = convert_note(n, height, state.bpm);
      if (!note) co_return fail_with(std::move(note).error());
      // A reference into the note, which is why the note is moved into the list only after the
      // sound has been loaded. Many notes with one custom sound load it once.
      const core::HitSound& sound = note->hitsound;
      if (sound.kind == core::HitSound::Kind::Custom && !state.hitsounds.contains(sound.name)) {
        auto load = load_custom_sound(sound.name, state);
        auto loaded = co_await std::move(load);
        if (!loaded) co_return fail_with(std::move(loaded).error());
      }
      notes.push_back(std::move(*note));
    }
  }

  core::JudgeLine out;
  // The cache is built while notes still holds the list; the next line moves it away.
  out.cache = core::JudgeLineCache::create(notes);
  out.notes = std::move(notes);

  // Each row ties a list of the event layers to its factor, its name in errors and the anim it
  // fills. The loop below treats the rows alike, so a further list needs only a new row.
  struct LayerList {
    std::optional<std::vector<RPEFloatEvent>> RPEEventLayer::* list;
    float factor;
    std::string_view type;
    AnimFloat core::Object::* into;
  };
  const LayerList lists[] = {
      {&RPEEventLayer::alpha_events, ALPHA_FACTOR, "alpha", &core::Object::alpha},
      {&RPEEventLayer::rotate_events, ROTATE_FACTOR, "rotate", &core::Object::rotation},
      {&RPEEventLayer::move_x_events, MOVE_X_FACTOR, "moveX", &core::Object::translation_x},
      {&RPEEventLayer::move_y_events, MOVE_Y_FACTOR, "moveY", &core::Object::translation_y},
  };
  for (const LayerList& l : lists) {
    auto anim = in_events(layer_anim(state.bpm, layers, l.list, l.factor, state.bezier), l.type);
    if (!anim) co_return fail_with(std::move(anim).error());
    out.object.*l.into = std::move(*anim);
  }

  const float scale = line.texture == kLinePng ? LINE_PNG_SCALE_FACTOR : TEXTURE_SCALE_FACTOR;
  const RPEExtendedEvents* ext = line.extended ? &*line.extended : nullptr;
  {
    // scale_anims gives both axes at once. It is run twice, each time with one list left out, and
    // only the axis that had its list is kept. Without extended events a null pointer is passed,
    // and both runs still supply the line's scale.
    const OneScale x{ext ? list_ptr(ext->scale_x_events) : nullptr, nullptr};
    const OneScale y{nullptr, ext ? list_ptr(ext->scale_y_events) : nullptr};
    auto sx = in_events(scale_anims(state.bpm, ext ? &x : nullptr, scale, state.bezier), "scaleX");
    if (!sx) co_return fail_with(std::move(sx).error());
    auto sy = in_events(scale_anims(state.bpm, ext ? &y : nullptr, scale, state.bezier), "scaleY");
    if (!sy) co_return fail_with(std::move(sy).error());
    out.object.scale_x = std::move(sx->first);
    out.object.scale_y = std::move(sy->second);
  }

  core::CtrlObject ctrl;
  // As with the layer lists, each row names a control list, the key handed to control_anim and the
  // anim to fill.
  struct Control {
    const std::vector<RPECtrlEvent>* points;
    std::string_view key;
    AnimFloat core::CtrlObject::* into;
  };
  const Control controls[] = {
      {&line.alpha_control, "alpha", &core::CtrlObject::alpha},
      {&line.size_control, "size", &core::CtrlObject::size},
      {&line.pos_control, "pos", &core::CtrlObject::pos},
      {&line.y_control, "y", &core::CtrlObject::y},
  };
  for (const Control& c : controls) {
    auto anim = control_anim(*c.points, c.key);
    if (!anim) co_return fail_with(std::move(anim).error());
    ctrl.*c.into = std::move(*anim);
  }
  out.ctrl = core::Exclusive<core::CtrlObject>(std::move(ctrl));

  // Without incline events the anim stays as a new JudgeLine has it; the 0 is passed only for a
  // list that exists.
  if (ext && ext->incline_events) {
    auto incline = in_list(rpe_list_anim<float>(state.bpm, *ext->incline_events, state.bezier, 0.0f),
                           "incline-events-parse-failed");
    if (!incline) co_return fail_with(std::move(incline).error());
    out.incline = std::move(*incline);
  }

  // Images are loaded only now, so a line whose floor, layer, scale, control or incline events are
  // bad fails before its picture is read.
  auto make_kind = line_kind(line, state);
  auto kind = co_await std::move(make_kind);
  if (!kind) co_return fail_with(std::move(kind).error());
  out.kind = std::move(*kind);

  if (ext && ext->color_events) {
    // The events carry no alpha, so each colour is made opaque. The default passed beside it is
    // opaque white.
    auto to_color = [](const RGBColor& c) {
      return core::Color{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                         static_cast<float>(c.b) / 255.0f, 1.0f};
    };
    auto color = in_list(rpe_list_anim<core::Color>(state.bpm, *ext->color_events, state.bezier,
                                                    core::Color{1.0f, 1.0f, 1.0f, 1.0f}, to_color),
                         "color-events-parse-failed");
    if (!color) co_return fail_with(std::move(color).error());
    out.color = std::move(*color);
  }

  // Parents are checked against the whole chart once every line is converted.
  if (line.father && *line.father >= 0 && *line.father <= std::int64_t(UINT32_MAX))
    out.parent = static_cast<std::uint32_t>(*line.father);
  // Moved only now, since converting the notes needed it.
  out.height = std::move(height);
  out.rotate_with_parent = line.rotate_with_father.value_or(false);
  // Only the value 1 hides what lies below the line.
  out.show_below = line.is_cover != 1;
  out.z_order = line.z_order;
  out.attach_ui = line.attach_ui;
  co_return out;
}

namespace {

// A father that names no line (other than -1 for none), then parent links that lead back
// to a line already on their way.
Result<void> check_parents(const RPEChart& chart) {
  const std::size_t n = chart.judge_line_list.size();
  // This pass must come first: once it succeeds, each father is missing, -1 or a valid index, and
  // the walk below can use it to index without further tests.
  for (std::size_t i = 0; i < n; ++i) {
    const auto& father = chart.judge_line_list[i].father;
    if (father && *father != -1 && (*father < 0 || std::uint64_t(*father) >= n))
      return support::fail(fmt::format("line {} has parent {}, but the chart has {} lines", i, *father, n),
                           support::ErrorKind::InvalidData);
  }
  auto parent_of = [&](std::size_t i) -> std::optional<std::size_t> {
    const auto& f = chart.judge_line_list[i].father;
    if (!f || *f == -1) return std::nullopt;
    // Relies on the range check above; a negative number other than -1 would turn into a huge
    // index.
    return static_cast<std::size_t>(*f);
  };
  // One walk per chain: a line is left once its ancestry is known to end, so a chain of
  // many lines costs its length, not its square.
  enum : std::uint8_t { Unseen, OnPath, Done };
  std::vector<std::uint8_t> state(n, Unseen);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < n; ++start) {
    path.clear();
    std::optional<std::size_t> cur = start;
    // Follows parents until a line without one or a line seen before. For 0 -> 1 -> 2 the walk
    // from 0 settles all three, and the walks from 1 and 2 stop at once.
    while (cur && state[*cur] == Unseen) {
      state[*cur] = OnPath;
      path.push_back(*cur);
      cur = parent_of(*cur);
    }
    // Earlier walks have turned all their lines to Done, so OnPath can only mean this walk met
    // itself. 0 -> 1 -> 0 ends here, and so does a line that is its own father.
    if (cur && state[*cur] == OnPath) return support::fail("found infinite recursive parent relations");
    for (std::size_t l : path) state[l] = Done;
  }
  return {};
}

}  // namespace

// text is taken by value and so lives in the coroutine until it is read. fs is only a reference
// and must outlive the task.
FrameTask<Result<core::ChartModel>> parse_rpe(std::string text, engine::fs::FileSystem& fs,
                                              core::ChartExtra extra, bool rpe_170_speed, RpeMedia media) {
  auto read = with_context(read_rpe_chart(text), [] { return tl("json-parse-failed"); });
  if (!read) co_return fail_with(std::move(read).error());
  auto convert = convert_rpe(std::move(*read), fs, std::move(extra), rpe_170_speed, std::move(media));
  co_return co_await std::move(convert);
}

FrameTask<Result<core::ChartModel>> convert_rpe(RPEChart chart, engine::fs::FileSystem& fs,
                                                core::ChartExtra extra, bool rpe_170_speed, RpeMedia media) {
  // Lives for one conversion, so the caches are shared between the lines of this chart and not
  // with another chart.
  RpeChartState state(fs, media);
  state.version_170 = chart.meta.rpe_version.value >= 170;
  state.rpe_170_speed = rpe_170_speed;
  state.bezier = build_bezier_cache(chart.judge_line_list);
  {
    std::vector<std::pair<double, double>> changes;
    changes.reserve(chart.bpm_list.size());
    for (const RPEBpmItem& b : chart.bpm_list) {
      // The denominator is tested here, where the fraction is still at hand; checked_bpm_list sees
      // plain numbers and tests that they are finite and the tempos positive.
      auto beat = checked_beats(b.start_time);
      if (!beat) co_return fail_with(std::move(beat).error());
      changes.emplace_back(*beat, b.bpm);
    }
    auto bpm = checked_bpm_list(std::move(changes));
    if (!bpm) co_return fail_with(std::move(bpm).error());
    state.bpm = std::move(*bpm);
  }
  // Needs the finished tempo list, and must come before the lines because their floor runs up to
  // this time.
  auto end = rpe_end_time(state.bpm, chart);
  if (!end) co_return fail_with(std::move(end).error());
  state.end_time = *end;

  std::vector<core::JudgeLine> lines;
  lines.reserve(chart.judge_line_list.size());
  // Lines are converted one after another and appended in the chart's order, so the index in a
  // father field also fits the converted list.
  for (std::size_t i = 0; i < chart.judge_line_list.size(); ++i) {
    const RPEJudgeLine& record = chart.judge_line_list[i];
    auto convert = parse_rpe_judge_line(record, state);
    auto line = co_await std::move(convert);
    // The line's index and name are added here once, for every fault found inside
    // parse_rpe_judge_line.
    if (!line) co_return in_line(std::move(line).error(), i, record.name);
    lines.push_back(std::move(*line));
  }

  auto parents = check_parents(chart);
  if (!parents) co_return fail_with(std::move(parents).error());
  // Runs after the loop because notes of different lines can share a time, so every line must be
  // there. The links are checked on the finished lines together with extra, before extra is moved
  // into the model.
  process_lines(lines);
  auto links = core::check_chart_links(lines, extra);
  if (!links) co_return fail_with(std::move(links).error());
  // The offset is stored in thousandths: 250 becomes 0.25.
  const float offset = static_cast<float>(chart.meta.offset) / 1000.0f;
  // The tempo list and the hit sounds leave state here, so state must not be used afterwards.
  co_return core::ChartModel(offset, std::move(lines), std::move(state.bpm), rpe_chart_settings(),
                             std::move(extra), std::move(state.hitsounds));
}

// Parses the whole text but loads no file and converts no line, so a chart that passes here can
// still fail in convert_rpe.
Result<RpeFeatureFlags> rpe_feature_flags(std::string_view text) {
  const RPEChart chart = TRY(with_context(read_rpe_chart(text), [] { return tl("json-parse-failed"); }));
  RpeFeatureFlags flags;
  for (const RPEJudgeLine& line : chart.judge_line_list) {
    flags.attached_ui = flags.attached_ui || line.attach_ui.has_value();
    for (const auto& layer : line.event_layers) {
      // A layer that is null or has no speed list has nothing to add. Types 0 and 1 do not set the
      // flag: floor_per_event_from treats them as held and linear speed, and only higher types use
      // a tween.
      if (!layer || !layer->speed_events) continue;
      for (const RPEFloatEvent& e : *layer->speed_events)
        flags.eased_speed = flags.eased_speed || e.easing_type > 1;
    }
  }
  return flags;
}

}  // namespace chart::parse

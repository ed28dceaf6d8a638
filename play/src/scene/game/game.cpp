// Building the play screen: the chart from its folder, the play modifiers, the built-in
// screen effects, the resources, the custom hit sounds, the judge and the music player.
// Everything heavy (file reads, parsing, image decoding) runs on the runtime or its
// blocking pool; the polls on the window thread only make GL objects.

#include "play/scene/game.h"

#include <cmath>
#include <string>
#include <utility>

#include "chart/core/video.h"
#include "log/log.h"
#include "chart/parse/load.h"
#include "support/frame_task.h"
#include "support/json/write.h"
#include "support/sha256.h"

namespace play::scene {

namespace {
constexpr const char* kTarget = "quil::scene::game";
}

// Finds edges from the brightness of the pixel and its four diagonal neighbours, then blends along
// the edge by up to 8 pixels. The wider four-sample blend is used unless its brightness leaves the
// range of those five samples, in which case the two-sample one replaces it. screenSize must be in
// pixels, as its inverse is the sampling step; alpha is kept.
const std::string_view FXAA_SHADER = R"(#version 100
precision mediump float;
varying lowp vec2 uv;
uniform vec2 screenSize;
uniform sampler2D screenTexture;

void main() {
  vec2 inv = 1.0 / screenSize;
  vec2 p = uv;
  vec4 centre = texture2D(screenTexture, p);
  vec3 rgbNW = texture2D(screenTexture, p + vec2(-1.0, -1.0) * inv).rgb;
  vec3 rgbNE = texture2D(screenTexture, p + vec2(1.0, -1.0) * inv).rgb;
  vec3 rgbSW = texture2D(screenTexture, p + vec2(-1.0, 1.0) * inv).rgb;
  vec3 rgbSE = texture2D(screenTexture, p + vec2(1.0, 1.0) * inv).rgb;
  vec3 weight = vec3(0.299, 0.587, 0.114);
  float lumaNW = dot(rgbNW, weight);
  float lumaNE = dot(rgbNE, weight);
  float lumaSW = dot(rgbSW, weight);
  float lumaSE = dot(rgbSE, weight);
  float lumaM = dot(centre.rgb, weight);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
  vec2 dir;
  dir.x = -((lumaNW + lumaNE) - (lumaSW + lumaSE));
  dir.y = ((lumaNW + lumaSW) - (lumaNE + lumaSE));
  float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 * (1.0 / 8.0)), 1.0 / 128.0);
  float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rcpDirMin, vec2(-8.0), vec2(8.0)) * inv;
  vec3 rgbA = 0.5 * (texture2D(screenTexture, p + dir * (1.0 / 3.0 - 0.5)).rgb +
                     texture2D(screenTexture, p + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 rgbB = rgbA * 0.5 + 0.25 * (texture2D(screenTexture, p + dir * -0.5).rgb +
                                   texture2D(screenTexture, p + dir * 0.5).rgb);
  float lumaB = dot(rgbB, weight);
  if (lumaB < lumaMin || lumaB > lumaMax) {
    gl_FragColor = vec4(rgbA, centre.a);
  } else {
    gl_FragColor = vec4(rgbB, centre.a);
  }
}
)";

// Turns the hue by half a circle per unit of time, so the colours repeat after 2. Greys have no
// saturation and stay as they are. The small e keeps the conversion from dividing by zero on grey
// and black.
const std::string_view RAINBOW_SHADER = R"(#version 100
precision mediump float;
varying lowp vec2 uv;
uniform sampler2D screenTexture;
uniform float time;

vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsv2rgb(vec3 c) {
  vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
  vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
  return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}

void main() {
  vec4 colour = texture2D(screenTexture, uv);
  vec3 hsv = rgb2hsv(colour.rgb);
  hsv.x = fract(hsv.x + time * 0.5);
  gl_FragColor = vec4(hsv2rgb(hsv), colour.a);
}
)";

// Slowing down disqualifies a play, speeding up does not. The limit of 0.999 leaves room for float
// rounding: 0.9995 counts, 0.95 does not.
bool counted_play(GameMode mode, const engine::config::Config& config) {
  return mode != GameMode::Watch && !config.mods.intersects(engine::config::Mods::UNRATED) &&
         !(config.speed < 0.999f);
}

// Returns nullopt for a play that does not count or a chart without an id. Score and accuracy come
// from play_record(), and the hash ties the record to the exact chart bytes that were loaded.
std::optional<std::string> upload_payload(GameMode mode, const engine::config::Config& config,
                                          const chart::ChartInfo& info, const judge::PlayResult& result,
                                          std::span<const std::uint8_t> chart_bytes) {
  if (!counted_play(mode, config) || !info.id) return std::nullopt;
  const PlayRecord best = play_record(result);
  UploadRecord record{
      best.score,  best.accuracy,    best.full_combo,  result.counts, result.early,
      result.late, result.max_combo, config.mods.bits, config.speed,  support::sha256_hex(chart_bytes)};
  // Numbers, flags and hex digits: nothing the writer could refuse.
  return support::must(support::json::write(record), "upload payload");
}

PlayRecord play_record(const judge::PlayResult& r) {
  // Held as doubles so that the divisions below are not integer divisions.
  const double p = r.counts[0], g = r.counts[1], n = r.num_of_notes, c = r.max_combo;
  PlayRecord out;
  // All perfect is a case of its own, so the score is exactly 1000000 and does not depend on
  // rounding; rank_of() tests for that very number.
  if (r.counts[0] == r.num_of_notes) {
    out.score = 1000000;
    out.accuracy = static_cast<float>((p + 0.65 * g) / p);
  } else {
    // A good counts 0.65 of a perfect, and the score is 90% accuracy and 10% combo. With 1000
    // notes, 900 perfect, 50 good and a combo of 600, a = 0.9325 and the score is 60000 + 839250 =
    // 899250.
    const double a = (p + 0.65 * g) / n;
    const double s = std::round((0.1 * c / n + 0.9 * a) * 1000000.0);
    // Clamped first, because converting a double outside the target's range is undefined.
    out.score = s <= 0 ? 0u : s >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(s);
    out.accuracy = static_cast<float>(a);
  }
  out.full_combo = r.max_combo == r.num_of_notes;
  return out;
}

// Takes the four parts that must exist from the start; create() fills in the remaining fields.
GameScene::GameScene(chart::core::ChartModel chart_in, chart::core::Resource res_in, audio::Music music_in,
                     judge::Judge judge_in)
    : chart(std::move(chart_in)),
      res(std::move(res_in)),
      music(std::move(music_in)),
      judge(std::move(judge_in)) {}

// Sum of the chart's, the player configuration's and the chart info's offsets. info_offset must be
// set before this is called.
float GameScene::offset() const { return chart.offset + res.config.offset + info_offset; }

// Changes both arguments and returns the chart's global effects, which are moved out of it. Call
// it once per configuration: a second call with NIGHTCORE would multiply the speed by 1.5 again.
std::vector<chart::core::Effect> apply_mods(chart::core::ChartModel& chart, engine::config::Config& config) {
  // Cleared before the built-in effects are added, so NO_SHADER removes the chart's own effects
  // but leaves FXAA and rainbow working.
  if (config.mods.contains(engine::config::Mods::NO_SHADER)) {
    chart.extra.effects.clear();
    chart.extra.global_effects.clear();
  }
  std::vector<chart::core::Effect> effects = std::exchange(chart.extra.global_effects, {});

  // The built-in effects have fixed sources, but a driver may still refuse them: the play
  // goes on without.
  auto add_builtin = [&chart](std::string_view source, const char* name) {
    // The span from 0 to infinity keeps the effect on for the whole play.
    auto effect =
        chart::core::Effect::create(0.0, std::numeric_limits<double>::infinity(), source, {}, false);
    if (effect) {
      chart.extra.effects.push_back(std::move(*effect));
    } else {
      QUIL_ERROR(kTarget, "the {} effect does not build, playing without it: {}", name, effect.error());
    }
  };
  if (config.fxaa) add_builtin(FXAA_SHADER, "FXAA");
  if (config.mods.contains(engine::config::Mods::NIGHTCORE)) config.speed *= 1.5f;
  if (config.mods.contains(engine::config::Mods::RAINBOW)) add_builtin(RAINBOW_SHADER, "rainbow");
  return effects;
}

// Loads the chart, applies the modifiers, then builds resources, judge and music, returning the
// first error met. Later steps move out of the request, so values needed afterwards are copied
// beforehand.
support::FrameTask<support::Result<std::unique_ptr<GameScene>>> GameScene::create(
    PlayRequest request, engine::SharedTexture background, engine::SharedTexture illustration) {
  auto& [player, info, config, fs, mode, upload_fn, update_fn, record_fn, preloaded, env, started] = request;
  // Offset tweaking plays itself and an exercise must be played by hand, whatever the player had
  // chosen. This has to happen before config is handed on.
  if (mode == GameMode::TweakOffset) config.mods.insert(engine::config::Mods::AUTOPLAY);
  if (mode == GameMode::Exercise) config.mods.remove(engine::config::Mods::AUTOPLAY);

  auto load = chart::parse::load_chart(*fs, info);
  auto loaded = co_await std::move(load);
  if (!loaded) co_return std::unexpected(std::move(loaded).error());
  chart::core::ChartModel chart = std::move(loaded->chart);
  // Started by the loading scene, the decodes have run while the illustration and the chart
  // were read; the chart folder is read in its order otherwise.
  const bool default_player = !(player && player->avatar);
  chart::core::ResourceDecodes decodes =
      started ? std::move(*std::exchange(started, std::nullopt))
              : chart::core::ResourceDecodes::start(config, info, fs, default_player);

  // Must run before config is moved into the resources, which carry the adjusted speed from then
  // on.
  std::vector<chart::core::Effect> effects = apply_mods(chart, config);
  // Both lists are checked, because built-in effects land in the chart and the global ones in
  // effects.
  const bool no_effect = chart.extra.effects.empty() && effects.empty();

  std::optional<engine::SharedTexture> avatar;
  if (player && player->avatar) avatar = *player->avatar;
  // Copied now, since info is moved away in the next statement.
  const float info_offset = info.offset;
  auto make_res = chart::core::Resource::create(std::move(decodes), std::move(config), std::move(info),
                                                std::move(avatar), std::move(background),
                                                std::move(illustration), no_effect, env.audio_host);
  fs.reset();
  auto made = co_await std::move(make_res);
  if (!made) co_return std::unexpected(std::move(made).error().context("Failed to load resources"));
  chart::core::Resource res = std::move(*made);

  for (auto& [name, clip] : std::exchange(chart.hitsounds, {})) {
    // A sound that cannot be created is skipped and the play goes on without it.
    auto sfx = res.audio.create_sfx(std::move(clip), 1024);
    if (sfx) res.extra_sfx.insert_or_assign(name, std::move(*sfx));
  }

  // Built while chart still has its contents; the scene's constructor moves them away.
  judge::Judge judge = env.judge_poller ? judge::Judge(chart) : judge::Judge::without_poller(chart);
  auto music = res.create_music();
  if (!music) co_return std::unexpected(std::move(music).error());

  std::unique_ptr<GameScene> scene(
      new GameScene(std::move(chart), std::move(res), std::move(*music), std::move(judge)));
  scene->player = std::move(player);
  scene->chart_bytes = std::move(loaded->chart_bytes);
  scene->effects = std::move(effects);
  scene->exercise_end = scene->res.track_length;
  scene->upload_fn = std::move(upload_fn);
  scene->update_fn = std::move(update_fn);
  scene->record_fn = std::move(record_fn);
  scene->info_offset = info_offset;
  // Relies on info_offset from the line above. With exercise_end, it makes the initial exercise
  // range run from the offset to the end of the track.
  scene->exercise_start = scene->offset();
  scene->format = loaded->format;
  scene->mode = mode;
  scene->make_ending = std::move(env.make_ending);
  scene->audio_host = std::move(env.audio_host);
  co_return std::move(scene);
}

}  // namespace play::scene

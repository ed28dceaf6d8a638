/*
 * Runs the results screen shown after a play: looping music, a score upload when one is supplied,
 * an animated score sheet and the way out to another scene. Intro animations are clamped ramps
 * over the scene clock's time t, so they need no state of their own between frames. create()
 * starts the upload, update() polls it, and its outcome feeds the new-best line and the rating
 * drawn by render(). Leaving takes three steps: touch() stores a choice and a time, render()
 * slides a cover in and clears the time once it lands, and next_scene() then reports the move.
 */
#include "play/scene/ending.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio.h"
#include "engine/ext/viewport.h"
#include "ui/colors.h"
#include "ui/dialog.h"
#include "ui/tessellator.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "framework/shapes.h"
#include "framework/texture.h"
#include "l10n/local.h"
#include "support/saturate.h"

QUIL_L10N_MODULE(play::scene::ending_texts, play_scene_ending)

namespace play::scene {

namespace {

// Looks up a text that takes no arguments; the ghost warning needs a count, so status_line()
// formats it separately.
std::string tr(const char* key) { return ending_texts::module_l10n().format(key).str(); }

// Set by the upload-failed dialog's retry button; the window thread's own.
thread_local bool upload_retry_requested = false;

// Horizontal lean per unit of height, about 0.2105. Rows, plates and panels share this one slope,
// so a step of dy down the screen has to go with a step of dy * kSlant to the left.
constexpr float kSlant = 0.4f / 1.9f;
// Gives the x of the slanted guide line at height y. It passes through (0, 1.2), and since y grows
// downwards a smaller y lies further right: guide(-0.7) is 0.4.
float guide(float y) { return (1.2f - y) * kSlant; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The corners must come in order round the outline, because each is joined to the next and the
// last back to the first.
ui::Path quad_path(std::array<ui::Vec2, 4> p) {
  ui::PathBuilder b;
  b.begin(p[0]);
  for (std::size_t i = 1; i < 4; ++i) b.line_to(p[i]);
  b.close();
  return b.build();
}

constexpr ui::Color kWhite{1, 1, 1, 1};
using ui::white;
// The colour channels are given as 0 to 255, but alpha stays in 0 to 1.
ui::Color rgb255(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// One moment of the intro: p1 is the eased sweep progress, theta0 and theta1 bound the
// illustration's sector in radians, and p2 is the late fade-in.
struct Angles {
  float p1, theta0, theta1, p2;
};
// The sweep runs from t = 0.1 to 1.8 with a cubic ease-out, taking theta0 from about -0.066 to
// -3.163 while the sector stays 1.8 radians wide. The fade p2 runs from 2.0 to 2.4. Clamping holds
// the start pose for the negative times that enter() begins with, and the final pose afterwards.
Angles angles(float t) {
  const float u = clamp01((t - 0.1f) / (1.8f - 0.1f));
  const float p1 = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
  const float theta0 = -3.0972404f * p1 - 0.06605949f;
  return {p1, theta0, theta0 + 1.8f, clamp01((t - 2.0f) / (2.4f - 2.0f))};
}

}  // namespace

// Chooses the part of the texture to sample so that it keeps its proportions in an rw by rh
// rectangle; nullopt means the whole texture, stretched. A 1600x900 texture in a square gives
// {350, 0, 900, 900} for Cover. Fit gives {0, -350, 1600, 1600}, which reaches past the texture
// above and below, so callers must expect a source rectangle larger than the image.
std::optional<framework::Rect> crop_source(float tw, float th, float rw, float rh, CropMode mode) {
  if (mode == CropMode::Stretch) return std::nullopt;
  const float r = rw / rh, q = tw / th;
  // Cover keeps the whole rect filled; Fit the whole texture visible.
  const bool narrower = (r <= q) == (mode == CropMode::Cover);
  // Here the height is kept and the width follows from it; r / q * tw equals r * th, the width
  // that has the rectangle's proportions.
  if (narrower) {
    const float w = r / q * tw;
    return framework::Rect{(tw - w) / 2, 0, w, th};
  }
  const float h = q / r * th;
  return framework::Rect{0, (th - h) / 2, tw, h};
}

void draw_texture_cropped(const framework::Texture2D& texture, framework::Rect rect, CropMode mode) {
  framework::DrawTextureParams params;
  params.dest_size = framework::Vec2{rect.w, rect.h};
  params.source = crop_source(texture.width(), texture.height(), rect.w, rect.h, mode);
  framework::draw_texture_ex(texture, rect.x, rect.y, framework::WHITE, params);
}

// Covers the view, which spans -1 to 1 in x and -a to a in y, then darkens it with a 30% black
// veil. A viewport without width gives a = 0 instead of a division by zero.
void draw_background(const framework::Texture2D& texture) {
  const engine::Viewport v = engine::current_viewport();
  const float a = v.width > 0 ? static_cast<float>(v.height) / static_cast<float>(v.width) : 0.0f;
  const framework::Rect area{-1, -a, 2, 2 * a};
  draw_texture_cropped(texture, area, CropMode::Cover);
  framework::draw_rectangle(area.x, area.y, area.w, area.h, framework::Color{0, 0, 0, 0.3f});
}

// Draws a soft black frame round r as a mesh whose alpha falls from the rectangle's edge to zero
// at distance spread. The inside of r is not filled, so the caller draws its own content there.
void draw_rect_shadow(framework::Rect r, float spread, float alpha) {
  // The alpha is cut down to a whole step of 1/255, so 0.5 becomes 127/255, about 0.498.
  const float inner_alpha = std::clamp(std::trunc(alpha * 255.0f), 0.0f, 255.0f) / 255.0f;
  const framework::Color solid{0, 0, 0, inner_alpha}, clear{0, 0, 0, 0};
  auto v = [](float x, float y, framework::Color c) { return framework::ColorVertex{{x, y, 0}, {0, 0}, c}; };
  const float s = spread;
  framework::Mesh mesh;
  mesh.vertices = {
      v(r.x - s, r.y - s, clear),
      v(r.x + r.w + s, r.y - s, clear),
      v(r.x, r.y, solid),
      v(r.x + r.w, r.y, solid),
      v(r.x, r.y + r.h, solid),
      v(r.x + r.w, r.y + r.h, solid),
      v(r.x - s, r.y + r.h + s, clear),
      v(r.x + r.w + s, r.y + r.h + s, clear),
  };
  // Two triangles for each side, in the order top, left, bottom, right. Vertices 2 to 5 are the
  // solid inner corners, the others the clear outer ones, so the indices depend on the vertex
  // order above.
  mesh.indices = {0, 1, 2, 1, 2, 3, 0, 2, 4, 4, 0, 6, 4, 5, 6, 5, 6, 7, 1, 3, 5, 5, 1, 7};
  framework::draw_mesh(mesh);
}

// The thresholds are tested upwards, so the first match wins. A full combo matters from 960000 on:
// at 950000 it is still an S, at 970000 it turns V into FC. Exactly 1000000 is tested before the
// combo and gives Phi.
Rank rank_of(std::uint32_t score, bool full_combo) {
  if (score < 700000) return Rank::F;
  if (score < 820000) return Rank::C;
  if (score < 880000) return Rank::B;
  if (score < 920000) return Rank::A;
  if (score < 960000) return Rank::S;
  if (score == 1000000) return Rank::Phi;
  return full_combo ? Rank::FC : Rank::V;
}

// The width of 7 counts the sign and pads with zeros: 12345 gives "+012345" and 0 gives "+000000".
std::string format_improvement(std::int64_t improvement) { return fmt::format("{:+07}", improvement); }

// Joins the parts that apply, and returns an empty string when none do, which render_info() takes
// as a cue to draw no plate. An unrated touch play at speed 1.25 gives "UNRATED 1.25x", with the
// ghost warning added after a dot if it is enabled and the count is not zero.
std::string status_line(bool autoplay, bool rated, bool use_keyboard, float speed, bool ghost_warning,
                        std::uint32_t ghost_count) {
  // The tolerance hides the speed when it differs from 1 by mere float rounding.
  const std::string speed_text = std::abs(speed - 1.0f) <= 0.0001f ? "" : fmt::format("{:.2f}x", speed);
  // A plain touch play that was not uploaded is marked: nothing vouches for it.
  std::string status;
  if (!autoplay && !rated && !use_keyboard)
    status = speed_text.empty() ? "UNRATED" : "UNRATED " + speed_text;
  else
    status = speed_text;
  if (ghost_warning && ghost_count != 0) {
    l10n::L10nArgs args;
    args.set("count", std::to_string(ghost_count));
    const std::string warning = ending_texts::module_l10n().format("ghost-warning", args).str();
    status = status.empty() ? warning : status + " · " + warning;
  }
  const auto first = status.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return "";
  const auto last = status.find_last_not_of(" \t\n\r");
  return status.substr(first, last - first + 1);
}

// Returns positions in the icon array, not bit numbers, in display order. Bit 1 is placed sixth,
// so mods = 5 (bits 1 and 4) gives {1, 5}. The order of kBits must match the order of
// in_.mod_icons.
std::vector<std::size_t> mod_icon_indices(std::uint32_t mods) {
  constexpr std::array<std::uint32_t, 7> kBits{2, 4, 8, 16, 32, 1, 64};
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < kBits.size(); ++i)
    if (mods & kBits[i]) out.push_back(i);
  return out;
}

// True once the sector's trailing edge, followed at distance 1.55 from a centre at y = 1.2, has
// risen above the bottom of the view. At a = 0.5625 that happens at about t = 0.66; until then
// render() skips the score sheet altogether.
bool info_block_visible(float t, float a) { return a > std::sin(angles(t).theta1) * 1.55f + 1.2f; }

// The dialog's listener captures no scene, so this flag carries its answer to the next update().
// Being thread-local, it must be set on the thread that runs update().
void request_upload_retry() { upload_retry_requested = true; }

// The audio manager and the music are made first, since both read inputs before it is moved into
// the scene, and a failure there returns before an upload has begun.
support::Result<std::unique_ptr<EndingScene>> EndingScene::create(EndingInputs inputs) {
  auto audio = TRY(engine::create_audio_manager(inputs.config, inputs.audio_host));
  auto music = TRY(audio.create_music(inputs.ending_music,
                                      engine::music_params(inputs.config, engine::MusicRepeat::Loop)));
  std::unique_ptr<EndingScene> scene(new EndingScene(std::move(inputs)));
  scene->audio_.emplace(std::move(audio));
  scene->music_.emplace(std::move(music));
  if (scene->in_.upload_fn && scene->in_.upload_payload) {
    scene->start_upload();
    // Set as soon as the upload starts, so the status line does not say UNRATED while it is still
    // running or after it has failed.
    scene->rated_ = true;
  } else if ((scene->in_.config.mods.bits & engine::config::Mods::AUTOPLAY) == 0) {
    // Without an upload the outcome is worked out here. The scores are unsigned, so the
    // subtraction is guarded: 950000 against a best of 940000 improves by 10000, while a lower
    // score gives 0 instead of wrapping round. An equal score is not a new best.
    const std::uint32_t score = scene->in_.result.score, best = scene->in_.previous_best;
    scene->outcome_ = UploadOutcome{std::nullopt, score >= best ? score - best : 0, 0, score > best};
  }
  // An unrated play (autoplay) records nothing, so it has no outcome: no "NEW BEST".
  return scene;
}

// The payload stays in in_ after the call, which is what lets update() start the same upload again
// on a retry.
void EndingScene::start_upload() {
  upload_task_ = in_.upload_fn(*in_.upload_payload);
  uploading_toast_ = ui::show_message(tr("uploading"), 2.0f, ui::MessageKind::Info);
}

support::Result<void> EndingScene::enter(engine::TimeManager& clock,
                                         std::optional<framework::RenderTarget> target) {
  clock.reset();
  // Starting below zero gives a lead-in of 0.4: update() holds the music back until the clock
  // reaches 0, and the sweep begins at 0.1.
  clock.seek_to(-0.4);
  target_ = target;
  return {};
}

// If the music refuses to pause, the early return leaves the clock running and play_requested_
// unchanged.
support::Result<void> EndingScene::pause(engine::TimeManager& clock) {
  TRY(music_->pause());
  play_requested_ = false;
  clock.pause();
  return {};
}

support::Result<void> EndingScene::resume(engine::TimeManager& clock) {
  TRY(music_->play());
  // Marks the request as made, so update() does not send a second one while the output still
  // reports itself paused.
  play_requested_ = true;
  clock.resume();
  return {};
}

// Feeds one touch to a button. The result tells whether it was clicked, and used whether the touch
// belonged to it at all, including the release or cancel of an earlier press.
bool EndingScene::press(ui::ShadowButton& button, const framework::Touch& touch, float t, ExitChoice choice,
                        bool& used) {
  // Must be read before button.touch(), which may end the press; otherwise a finger sliding off
  // this button would fall through to the next one.
  const bool was_pressing = button.inner.pressing.has_value();
  const bool clicked = button.touch(touch, t);
  used = clicked || was_pressing || button.inner.pressing.has_value();
  if (!clicked) return false;
  // Leaving is refused while an upload is in flight: the click is consumed and answered with a
  // message, and no exit time is stored.
  if (upload_task_) {
    ui::post_message(tr("still-uploading"), 2.0f, ui::MessageKind::Info);
    return true;
  }
  // Starts the exit animation in render(); the choice is held until next_scene() collects it.
  exit_time_ = t;
  choice_ = choice;
  return true;
}

// Offers the touch to retry, proceed and detail in that order and stops at the first that uses it.
// True means the touch was consumed.
support::Result<bool> EndingScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  const auto t = static_cast<float>(clock.now());
  bool used = false;
  if (press(retry_btn_, touch, t, ExitChoice::Retry, used) || used) return true;
  if (press(proceed_btn_, touch, t, ExitChoice::Proceed, used) || used) return true;
  if (detail_btn_.touch(touch)) {
    ui::play_button_sound();
    show_detail_ = !show_detail_;
    return true;
  }
  return detail_btn_.pressing.has_value();
}

support::Result<void> EndingScene::update(engine::TimeManager& clock) {
  TRY(audio_->recover_if_needed());
  // The paused flag is the output thread's and lags behind: ask once, or a slow output
  // would see its command queue filled by the same request every frame.
  if (clock.now() >= 0 && !target_ && music_->paused() && !play_requested_) {
    TRY(music_->play());
    play_requested_ = true;
  }
  // The flag is cleared even if no upload can start now, so an old request cannot fire in a later
  // frame.
  const bool retry = std::exchange(upload_retry_requested, false);
  if (retry && !upload_task_ && in_.upload_payload && in_.upload_fn) start_upload();
  if (!upload_task_) return {};
  auto done = upload_task_->take();
  // An empty result means the task is still running; it is asked again in the next update.
  if (!done) return {};
  // Toast and task are dropped for success and failure alike. Clearing the task unblocks the two
  // exit buttons, and after a failure allows a retry.
  uploading_toast_.reset();
  upload_task_.reset();
  if (!*done) {
    const std::string title = tr("upload-failed");
    support::Error error = std::move(done->error());
    error.context(title);
    ui::Dialog::plain(title, error.display())
        .with_buttons({tr("upload-cancel"), tr("upload-retry")})
        .with_listener([](ui::Dialog&, std::int32_t index) {
          // Index 1 is the second button in the list above, the retry.
          if (index == 1) request_upload_retry();
          return false;
        })
        .show();
  } else {
    // From here on the sheet can show the new-best line and the new rating; after a failed upload
    // outcome_ stays empty.
    outcome_ = **done;
    ui::post_message(tr("uploaded"), 2.0f, ui::MessageKind::Ok);
  }
  return {};
}

// The badge shrinks round a fixed centre while it fades in: its half size falls from 0.18 at t =
// 1.7 through 0.1675 at 2.05 to 0.13 at 2.4.
framework::Rect rank_badge_rect(float t, float aspect) {
  const float q = clamp01((t - 1.7f) / (2.4f - 1.7f));
  const float s = 0.13f + 0.05f * (1 - q * q);
  const float top = 0.12f - aspect;
  return {0.75f - s, top + 0.17f - s, 2 * s, 2 * s};
}

framework::Rect proceed_button_rect(float aspect) { return {0.71f, aspect - 0.14f, 0.25f, 0.1f}; }

// Top left of the score digits, placed relative to the guide so that it follows the slant at other
// aspects: about (-0.153, -0.353) at 0.5625.
framework::Vec2 score_origin(float aspect) {
  const float y = 0.12f - aspect + 0.09f;
  return {guide(y) - 0.48f, y};
}

// Draws the score sheet and also records state for other methods: the detail button's touch area,
// and the new-best line that render() paints later. T is the top edge of the main panel.
void EndingScene::render_info(ui::Ui& ui, float t, float a) {
  const float T = 0.12f - a;
  auto& bold = ui::bold_painter_slot();
  auto& hud = ui::hud_painter_slot();
  const ui::Color panel = rgb255(42, 50, 60);
  ui.fill_rect(
      {-1, T, 2, 0.34f},
      ui::GradientShading::create(panel, ui::Color{panel.r, panel.g, panel.b, 0.1f}, {-1, T}, {1, T + 0.3f}));
  const ui::Rect detail = ui.text(tr("detail"))
                              .pos(0.98f, T + 0.36f)
                              .anchor(1, 0)
                              .color(white(show_detail_ ? 0.4f : 1.0f))
                              .size(0.5f)
                              .draw_using(bold);
  // The touch area follows the measured label, widened by 0.02 on each side, because its width
  // changes with the language.
  detail_btn_.set(ui, {detail.x - 0.02f, detail.y - 0.02f, detail.w + 0.04f, detail.h + 0.04f});

  ui.fill_rect({-1, T - 0.07f, 2, 0.07f}, ui::Color{panel.r, panel.g, panel.b, 0.3f});
  const ui::Rect name = ui.text(in_.info.name)
                            .pos(guide(T - 0.07f) - 0.53f, T - 0.058f)
                            .anchor(0, 0)
                            .max_width(0.8f)
                            .color(white(0.6f))
                            .size(0.56f)
                            .draw();
  ui.text(in_.info.level).pos(0.97f, name.y).anchor(1, 0).color(white(0.7f)).size(0.56f).draw();

  const float q = clamp01((t - 1.7f) / (2.4f - 1.7f));
  const auto& icon = in_.rank_icons[static_cast<std::size_t>(
      rank_of(in_.result.score, in_.result.max_combo, in_.result.num_of_notes))];
  const ui::Rect badge = rank_badge_rect(t, a);
  ui.fill_rect(badge, ui::Shading(icon.texture(), badge, engine::ScaleType::Fit, white(q * q)));

  const auto [x0, y] = score_origin(a);
  const ui::Rect cell = ui.text("0").size(1.5f).measure_using(hud);
  std::array<std::uint32_t, 7> digits{};
  std::uint32_t score = in_.result.score;
  // Fills the digits from the right, keeping leading zeros: 987654 becomes 0 9 8 7 6 5 4.
  for (std::size_t k = 7; k-- > 0;) {
    digits[k] = score % 10;
    score /= 10;
  }
  const float p3 = clamp01((t - 0.9f) / (2.6f - 0.9f));
  // The clip is one digit cell high, so of the two glyphs drawn per column only the parts inside
  // that window show. With a fraction of 0.25 the current digit sits a quarter cell up and its
  // successor enters from below; 9 is followed by 0.
  ui.scissor({-1, y, 2, cell.h + 0.01f}, [&](ui::Ui&) {
    for (std::size_t k = 0; k < 7; ++k) {
      const ui::RollingDigit d = ui::rolling_digit(k, digits[k], p3);
      const float cx = x0 + static_cast<float>(k) * cell.w + cell.w / 2;
      ui.text(std::to_string(d.shown))
          .pos(cx, y - d.fraction * cell.h)
          .anchor(0.5f, 0)
          .size(1.5f)
          .draw_using(hud);
      ui.text(std::to_string((d.shown + 1) % 10))
          .pos(cx, y - d.fraction * cell.h + cell.h)
          .anchor(0.5f, 0)
          .size(1.5f)
          .draw_using(hud);
    }
  });
  const float p2 = angles(t).p2;
  // Right-aligned left of the score, the line reaches into the illustration's panel at
  // every aspect (at 16:9 the panel's edge crosses it at about x = -0.22, at 4:3 at about
  // -0.18, left of its right end); it is drawn once the panel is.
  if (outcome_ && outcome_->new_best)
    new_best_ = NewBestLine{tr("new-best") + "  " + format_improvement(outcome_->improvement), x0 - 0.01f,
                            y - 0.016f, p2};

  // Accuracy row: each item right after the previous one.
  float ax = x0 - 0.017f;
  const float y2 = y + cell.h + 0.03f;
  // Appends one piece of text and moves ax to its measured right edge, so the calls below must
  // stay in reading order.
  auto item = [&](std::string text, float gap, float alpha, bool plain) {
    ax += gap;
    auto dt = ui.text(std::move(text));
    dt.pos(ax, y2).anchor(0, 0).color(white(alpha)).size(0.5f);
    const ui::Rect r = plain ? dt.draw() : dt.draw_using(bold);
    ax = r.x + r.w;
  };
  // Seconds to milliseconds: 0.0234 shows as ±23ms. A NaN spread is shown as 0, since it has no
  // integer value to convert to.
  const float spread = in_.result.error_spread * 1000.0f;
  const std::int32_t spread_ms =
      std::isnan(spread) ? 0 : support::saturating_cast<std::int32_t>(std::round(spread));
  item(tr("accuracy"), 0, 0.6f, false);
  item(fmt::format("{:.2f}%", in_.result.accuracy * 100.0), 0.02f, 0.8f, false);
  item("|", 0.03f, 0.4f, true);
  item(tr("error"), 0.03f, 0.6f, false);
  item(fmt::format("±{}ms", spread_ms), 0.02f, 0.8f, false);
  if (in_.avg_fps) {
    item("|", 0.03f, 0.4f, true);
    item("AVG FPS", 0.03f, 0.6f, false);
    item(fmt::format("{:.1f}", *in_.avg_fps), 0.02f, 0.8f, false);
  }

  // Judgement rows, slanted along the guide.
  const float y1 = 0.4f - a + 0.3f * a;
  const float x1 = guide(y1) - 0.26f;
  float rx = x1, ry = y1;
  constexpr std::array<const char*, 4> kLabels{"PERFECT", "GOOD", "BAD", "MISS"};
  for (std::size_t j = 0; j < 4; ++j) {
    ui.text(kLabels[j]).pos(rx, ry).anchor(1, 0).color(white(0.6f)).size(0.64f).draw_using(bold);
    ui::Rect last;
    // MISS has no early and late split, so its row keeps the plain count even in detail view.
    if (j == 3 || !show_detail_) {
      last = ui.text(std::to_string(in_.result.counts[j]))
                 .pos(rx + 0.06f, ry)
                 .anchor(0, 0)
                 .size(0.64f)
                 .draw_using(bold);
    } else {
      const ui::Rect e = ui.text("-" + std::to_string(in_.result.early[j]))
                             .pos(rx + 0.03f, ry)
                             .anchor(0, 0)
                             .color(rgb255(129, 212, 250))
                             .size(0.64f)
                             .draw_using(bold);
      last = ui.text("+" + std::to_string(in_.result.late[j]))
                 .pos(e.x + e.w + 0.01f, ry)
                 .anchor(0, 0)
                 .color(rgb255(255, 171, 145))
                 .size(0.64f)
                 .draw_using(bold);
    }
    // Each row moves left by its own height times the slope, so the column stays parallel to the
    // guide: a step of 0.08 down goes with about 0.017 left.
    ry += last.h + 0.03f;
    rx -= (last.h + 0.03f) * kSlant;
  }

  const ui::Rect combo_label = ui.text(tr("max-combo"))
                                   .pos(x1 + 0.42f, y1)
                                   .anchor(1, 0)
                                   .color(white(0.6f))
                                   .size(0.64f)
                                   .draw_using(bold);
  const ui::Rect bar{combo_label.x + combo_label.w + 0.03f, combo_label.y + 0.004f, 0.45f, combo_label.h};
  // The count eases up between t = 0.8 and 1.8. With a max combo of 800 in 1000 notes, t = 1.3
  // gives c = 0.875, so 700 is shown and the bar is 0.7 full. The fraction comes from the shown
  // number to keep both in step, and a chart without notes gives 0 instead of a division by zero.
  const float cp = clamp01((t - 0.8f) / (1.8f - 0.8f));
  const float c = 1 - (1 - cp) * (1 - cp) * (1 - cp);
  const std::uint32_t shown =
      support::saturating_cast<std::uint32_t>(std::round(static_cast<float>(in_.result.max_combo) * c));
  const std::string combo_text = fmt::format("{} / {}", shown, in_.result.num_of_notes);
  const float fraction = in_.result.num_of_notes == 0
                             ? 0.0f
                             : static_cast<float>(shown) / static_cast<float>(in_.result.num_of_notes);
  // The order matters: dark track, label, white fill, then the label again clipped to the filled
  // width, because the fill has covered that part of the first one.
  ui.fill_slanted_bar(bar, 1.0f, ui::Color{0, 0, 0, 0.4f});
  const ui::Vec2 centre{bar.x + 0.225f, bar.y + bar.h / 2};
  ui.text(combo_text).pos(centre.x, centre.y).anchor(0.5f, 0.5f).size(0.4f).baseline(false).draw_using(bold);
  ui.fill_slanted_bar(bar, fraction, kWhite);
  if (auto b = bold.borrow(); b.get())
    ui::draw_clipped_label(ui, combo_text, centre, {bar.x, bar.y, fraction * 0.45f, bar.h}, *b.get());
  else
    ui::draw_clipped_label(ui, combo_text, centre, {bar.x, bar.y, fraction * 0.45f, bar.h}, *ui.text_painter);

  const float ky = y1 + combo_label.h + 0.03f;
  const float kx = x1 + 0.42f - (combo_label.h + 0.03f) * kSlant;
  const ui::Rect rks_label =
      ui.text(tr("rks-delta")).pos(kx, ky).anchor(1, 0).color(white(0.6f)).size(0.64f).draw_using(bold);
  std::string delta = "-";
  // The dash stays unless both ratings are known and differ by more than rounding noise; 15.20 to
  // 15.234 gives "+0.03".
  if (outcome_ && outcome_->new_rks && in_.old_rks && std::abs(*outcome_->new_rks - *in_.old_rks) > 0.00001f)
    delta = fmt::format("{:+.2f}", *outcome_->new_rks - *in_.old_rks);
  ui.text(delta).pos(rks_label.x + rks_label.w + 0.03f, ky).anchor(0, 0).size(0.64f).draw_using(bold);

  // Buttons.
  auto button = [&](ui::ShadowButton& btn, ui::Rect r, ui::Color fill, const engine::SharedTexture& icon_tex,
                    const char* key) {
    btn.render(ui, r, t, [&](ui::Ui& u, const ui::Path& path) {
      u.shadow(r, btn.config);
      u.fill_path(path, fill);
      const ui::Rect ir{r.x + 0.02f, r.y + r.h / 2 - 0.03f, 0.06f, 0.06f};
      u.fill_rect(ir, ui::Shading(icon_tex.texture(), ir, engine::ScaleType::CropCenter, kWhite));
      u.text(tr(key))
          .pos((r.x + r.w + ir.x + ir.w - 0.01f) / 2, r.y + r.h / 2)
          .anchor(0.5f, 0.5f)
          .size(0.44f)
          .draw_using(bold);
    });
  };
  button(proceed_btn_, proceed_button_rect(a), rgb255(63, 81, 181), in_.proceed_icon, "proceed");
  button(retry_btn_, {0.44f, a - 0.14f, 0.25f, 0.1f}, rgb255(120, 144, 156), in_.retry_icon, "retry");

  // Status line and mod icons.
  const float yc = T + 0.34f;
  const std::string status = status_line((in_.config.mods.bits & engine::config::Mods::AUTOPLAY) != 0, rated_,
                                         in_.config.use_keyboard, in_.config.speed, in_.config.ghost_warning,
                                         in_.result.ghost_count);
  float mx = guide(yc) - 0.55f;
  if (!status.empty()) {
    // Measured first, because the plate has to be sized to the text and painted beneath it.
    const ui::Rect m = ui.text(status).pos(mx + 0.02f, yc).anchor(0, 0.5f).size(0.5f).measure_using(bold);
    const float right = m.x + m.w + 0.03f;
    ui.fill_path(
        quad_path({ui::Vec2{-1, m.y}, {right, m.y}, {right - m.h * kSlant, m.y + m.h}, {-1, m.y + m.h}}),
        kWhite);
    ui.text(status).pos(mx + 0.02f, yc).anchor(0, 0.5f).size(0.5f).color({0, 0, 0, 0.6f}).draw_using(bold);
    // The mod icons start after the plate, or at its place when there is no status.
    mx = m.x + m.w + 0.04f;
  }
  for (std::size_t i : mod_icon_indices(static_cast<std::uint32_t>(in_.config.mods.bits))) {
    // A plate 0.04 high whose top edge is shifted right by 0.04 * kSlant, about 0.0084. The icon
    // square below is centred in it, and the advance of 0.08 leaves a gap of 0.02.
    ui.fill_path(quad_path({ui::Vec2{mx + 0.008421052f, yc - 0.02f},
                            {mx + 0.068421052f, yc - 0.02f},
                            {mx + 0.06f, yc + 0.02f},
                            {mx, yc + 0.02f}}),
                 kWhite);
    const ui::Rect ir{mx + 0.016210526f, yc - 0.018f, 0.036f, 0.036f};
    ui.fill_rect(
        ir, ui::Shading(in_.mod_icons[i].texture(), ir, engine::ScaleType::Fit, ui::Color{0, 0, 0, 0.6f}));
    mx += 0.08f;
  }
}

// Paints back to front: background, score sheet, illustration sectors, new-best line, player plate
// and last the exit cover.
support::Result<void> EndingScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const float a = ui.aspect;
  const auto t = static_cast<float>(clock.now());
  framework::set_camera(scene_camera(ui, target_));
  draw_background(in_.background.texture());

  const Angles an = angles(t);
  // Cleared each frame so that a line from an earlier frame is not painted when render_info() is
  // skipped or sets none.
  new_best_.reset();
  new_best_rect_.reset();
  if (info_block_visible(t, a)) render_info(ui, t, a);

  const ui::Rect screen{-1, -a, 2, 2 * a};
  ui.texture_sector(-0.55f, 1.2f, an.theta0, an.theta1, screen, in_.illustration.texture());
  // The second sector waits until p1 passes about 0.21, then moves 1.4 times as fast, overtakes
  // the first one's start angle at p1 = 0.75 and ends beyond it at pp = 1.1.
  const float pp = std::max(1.4f * an.p1 - 0.3f, 0.0f);
  const float phi0 = -3.0972404f * pp - 0.06605949f;
  ui.texture_sector_grown(-0.55f, 1.2f, phi0, phi0 + 0.9f, screen, in_.illustration.texture());
  if (new_best_) {
    auto& bold = ui::bold_painter_slot();
    new_best_rect_ = ui.text(new_best_->text)
                         .pos(new_best_->x, new_best_->y)
                         .anchor(1, 1)
                         .color(white(new_best_->alpha))
                         .size(0.5f)
                         .draw_using(bold);
  }

  const float saved_alpha = ui.alpha;
  // The player plate fades in with p2. The old alpha is put back below, or the fade would carry
  // over into whatever is drawn next.
  ui.alpha *= an.p2;
  // Capped at the same 0.4 as the drawn name, so the plate never grows wider than the text it
  // holds.
  const float wn = std::min(ui.text(in_.config.player_name).size(0.6f).measure().w, 0.4f);
  ui.fill_path(ui::rounded_rect_path({-0.97f, 0.03f - a, wn + 0.16f, 0.12f}, 0.06f),
               ui::Color{0, 0, 0, 0.6f});
  ui.avatar(-0.91f, 0.09f - a, 0.05f, t, ui::AvatarSource{.texture = in_.avatar.texture()});
  ui.text(in_.config.player_name).pos(-0.84f, 0.09f - a).anchor(0, 1).max_width(0.4f).size(0.6f).draw();
  std::string rating;
  if (outcome_ && outcome_->new_rks)
    rating = fmt::format("{:.2f}", *outcome_->new_rks);
  else if (in_.old_rks)
    rating = fmt::format("{:.2f}", *in_.old_rks);
  ui.text(rating).pos(-0.84f, 0.098f - a).anchor(0, 0).color(white(0.7f)).size(0.4f).draw();
  ui.alpha = saved_alpha;

  // NaN means that no exit animation is running.
  if (!std::isnan(exit_time_)) {
    const float e = std::min((t - exit_time_) * 2.0f, 1.0f);
    // Cleared on the frame where the cover lands, which is still drawn in full because e is
    // already known. From then on next_scene() lets the choice through.
    if (e >= 1) exit_time_ = std::numeric_limits<float>::quiet_NaN();
    // The cover drops in from above over half a second with a cubic ease-out: halfway through it
    // is an eighth of the screen height from its place.
    const float lift = (1 - e) * (1 - e) * (1 - e) * screen.h;
    const framework::Rect cover{screen.x, screen.y - lift, screen.w, screen.h};
    draw_rect_shadow(cover, 0.01f, 0.5f);
    if (choice_ == ExitChoice::Retry) {
      draw_texture_cropped(in_.background.texture(), cover, CropMode::Cover);
      framework::draw_rectangle(cover.x, cover.y, cover.w, cover.h, framework::Color{0, 0, 0, 0.3f});
    } else {
      draw_texture_cropped(in_.illustration.texture(), cover, CropMode::Cover);
      framework::draw_rectangle(cover.x, cover.y, cover.w, cover.h, framework::Color{0, 0, 0, 0.55f});
    }
  }
  return {};
}

// Reports nothing until a choice exists and its animation has ended. Retry pops one scene; proceed
// pops two and hands the record down if there is one.
NextScene EndingScene::next_scene(engine::TimeManager&) {
  if (!std::isnan(exit_time_) || choice_ == ExitChoice::None) return next::None{};
  (void)music_->pause();
  play_requested_ = false;
  // Taking the choice out makes the move a one-time answer; later calls return None.
  const ExitChoice c = std::exchange(choice_, ExitChoice::None);
  if (c == ExitChoice::Retry) return next::Pop{};
  if (!in_.record.has_value()) return next::PopN{2};
  return next::PopNWithResult{2, in_.record};
}

}  // namespace play::scene

// The song scene's frame: the dimmed illustration, the title, the best record with its
// badge, the leaderboard entry, the play button, the icon bar, the side panel's frame,
// the popups, the overlays of running jobs, the dialogs, the slide before a play and the
// fade of a scene change. Every button records where it was drawn for the next touches.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/kit/helpers.h"
#include "service/client/collection_sync.h"
#include "service/data/data.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/scene.h"
#include "framework/camera.h"
#include "framework/shapes.h"
#include "ui/colors.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace tarvo::scene {

namespace {

using engine::ScaleType;
using framework::Color;
using ui::GradientShading;
using ui::Rect;
using ui::Shading;
using ui::Ui;

// Seconds the side panel takes to slide in or out.
constexpr float kPanelSlide = 0.32f;

using ui::black;
using ui::white;

// Fills `r` with the texture laid out over that same rectangle, with `scale` deciding how it is
// fitted. The tint multiplies in an alpha, which the icon bar uses to dim entries.
void fill_texture(Ui& ui, const engine::SharedTexture& texture, Rect r, ScaleType scale,
                  Color tint = white(1)) {
  ui.fill_rect(r, Shading(texture.texture(), r, scale, tint));
}

// A band of `width` around `r`: black at alpha 0.5 along the edge, fading out away from it.
void draw_edge_shadow(Ui& ui, Rect r, float width) {
  const Color edge = black(0.5f), clear = black(0);
  // The four bands cover the sides only, so the corner squares stay undrawn. Each gradient runs
  // between the two points given last, clear on the outer side and dark at the edge of `r`.
  ui.fill_rect({r.x, r.y - width, r.w, width},
               GradientShading::create(clear, edge, {r.x, r.y - width}, {r.x, r.y}));
  ui.fill_rect({r.x, r.y + r.h, r.w, width},
               GradientShading::create(edge, clear, {r.x, r.y + r.h}, {r.x, r.y + r.h + width}));
  ui.fill_rect({r.x - width, r.y, width, r.h},
               GradientShading::create(clear, edge, {r.x - width, r.y}, {r.x, r.y}));
  ui.fill_rect({r.x + r.w, r.y, width, r.h},
               GradientShading::create(edge, clear, {r.x + r.w, r.y}, {r.x + r.w + width, r.y}));
}

}  // namespace

// The layout functions here take the aspect because the screen spans -1 to 1 across and -aspect to
// aspect down. A term with +aspect hangs from the bottom edge, one with -aspect from the top.
Rect play_button_rect(float aspect) { return {0.66f, aspect - 0.34f, 0.26f, 0.26f}; }

// Slots count from the right: slot 0 starts at x 0.89, slot 1 at 0.78, slot 2 at 0.67.
Rect icon_bar_slot(std::size_t k, float aspect) {
  return {0.89f - 0.11f * static_cast<float>(k), 0.03f - aspect, 0.08f, 0.08f};
}

Rect record_badge_rect(float aspect) { return {-0.94f, aspect - 0.31f, 0.25f, 0.25f}; }

// This is the bottom left corner of the score text, which is drawn with anchor (0, 1) and so grows
// upwards from it.
framework::Vec2 record_score_corner(float aspect) { return {-0.68f, aspect - 0.185f}; }

// Drawing order is stacking order here: what comes later covers what came before. `t` follows the
// scene's clock, which pause() stops and enter() may seek, while `rt` is real time and drives the
// panel, the dialogs and the slide.
support::Result<void> SongScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const float t = static_cast<float>(clock.now());
  const float rt = static_cast<float>(clock.real_time());
  const float a = ui.aspect;

  // Camera, backdrop and the back button.
  framework::set_camera(play::scene::scene_camera(ui, target_));
  framework::clear_background(framework::BLACK);
  const Rect whole{-1, -a, 2, 2 * a};
  illustration.notify();
  fill_texture(ui, illustration.full_texture, whole, ScaleType::CropCenter);
  ui.fill_rect(whole, black(0.55f));
  const Rect back = page::back_arrow_rect(a);
  back_button.set(ui, back);
  if (icons) fill_texture(ui, icons->back, back, ScaleType::Fit);

  // The fade back in after a play, over everything up to the side panel.
  const float saved_alpha = ui.alpha;
  // on_result sets fade_in_end 0.3 seconds ahead, so this climbs from 0 to 1 until then. At 0.1
  // seconds before the end it is 1 - 0.1 / 0.3, about 0.67; after the end the clamp holds it at 1.
  const float fade = ui::REDUCED_MOTION ? 1.0f : 1.0f + std::clamp((t - fade_in_end) / 0.3f, -1.0f, 0.0f);
  ui.alpha *= fade;

  // Title, composer, badge, score and accuracy.
  const Rect r1 =
      ui.text(info.name).pos(-0.87f, 0.04f - a).size(1.2f).max_width(1.46f).multiline(true).draw();
  ui.text(info.composer).pos(r1.x + 0.02f, r1.y + r1.h + 0.03f).size(0.5f).color(white(0.8f)).draw();
  // The rank's numeric value is the index into rank_icons, so the array must keep the order of the
  // enum.
  const auto badge = static_cast<std::size_t>(record_badge(record));
  fill_texture(ui, rank_icons[badge], record_badge_rect(a), ScaleType::Fit);
  const framework::Vec2 score_corner = record_score_corner(a);
  // Scores are padded with zeros to seven digits: 987654 shows as 0987654, and no record shows as
  // 0000000.
  const Rect r2 = ui.text(fmt::format("{:07}", record ? record->score : 0))
                      .pos(score_corner.x, score_corner.y)
                      .anchor(0, 1)
                      .size(1.2f)
                      .draw();
  // Accuracy is kept as a fraction, so 0.9876 shows as 98.76%.
  ui.text(fmt::format("{:.2f}%", record ? record->accuracy.value * 100.0f : 0.0f))
      .pos(r2.x, r2.y + r2.h + 0.01f)
      .size(0.7f)
      .color(white(0.7f))
      .draw();

  // The leaderboard entry.
  if (info.id) {
    if (icons) fill_texture(ui, icons->leaderboard, {r2.x, r2.y - 0.09f, 0.09f, 0.09f}, ScaleType::Fit);
    // No records yet means the request has not delivered, so a spinner stands where the rank goes.
    // Once they are there, the label is the player's rank or a text for having none.
    if (!ldb_records) {
      ui.loading(r2.x + 0.13f, r2.y - 0.045f, t, white(1),
                 ui::LoadingParams{.progress = std::nullopt, .radius = 0.027f, .width = 0.007f});
    } else {
      const std::string label =
          ldb_my_rank.present ? fmt::format("#{}", ldb_my_rank.rank) : song::tr("ldb-no-rank");
      ui.text(label).pos(r2.x + 0.1f, r2.y - 0.045f).anchor(0, 0.5f).size(0.7f).draw();
    }
    ldb_button.set(ui, {r2.x, r2.y - 0.09f, 0.22f, 0.09f});
  } else {
    // Without an id there is no leaderboard, and an area left from an earlier frame would still
    // take touches.
    ldb_button.quad.reset();
  }

  // The play button.
  const Rect play = play_button_rect(a);
  // The button hands its current outline to the callback, which fills it and puts the icon inside.
  // The icon is inset by 0.04 on each side, and shows whether a touch plays a local chart or
  // downloads it.
  play_button.render(ui, play, t, [&](Ui& inner, const ui::Path& path) {
    inner.fill_path(path, white(0.3f));
    if (!icons) return;
    const Rect icon{play.x + 0.04f, play.y + 0.04f, play.w - 0.08f, play.h - 0.08f};
    fill_texture(inner, local_path ? icons->resume : icons->download, icon, ScaleType::Fit);
  });

  // The icon bar.
  render_icon_bar(ui, t);

  // The download.
  if (downloading) render_download_overlay(*downloading, ui, t);

  // The side panel's frame.
  render_side_panel(ui, rt);

  // The fade ends here.
  ui.alpha = saved_alpha;

  // Popups, overlays, dialogs, the slide before a play and the scene fade.
  menu.render(ui, t, 1.0f);
  // Popups come after the alpha is restored, so the fade after a play does not dim them.
  fav_menu.render(ui, t, 1.0f);
  render_overlays(ui, t, rt);
  delayed_scene.render(ui, t);
  return {};
}

// Lays out the icons from right to left and opens the popups that hang from them. A button's area
// is set even when the icon set is not there, so touches work without the pictures.
void SongScene::render_icon_bar(Ui& ui, float t) {
  std::size_t k = 0;
  // Each icon takes the next slot leftwards.
  const auto icon = [&](const engine::SharedTexture* texture, float alpha, ui::RectButton& button) {
    const Rect slot = icon_bar_slot(k++, ui.aspect);
    if (texture) fill_texture(ui, *texture, slot, ScaleType::Fit, white(alpha));
    button.set(ui, slot);
  };
  // Places a popup under the icon drawn last, hence k - 1, with their right edges aligned. It must
  // therefore be called right after its own icon. Height is 0.1 per option up to five: three
  // options give 0.3, eight give 0.5.
  const auto popup_rect = [&](std::size_t n) {
    const Rect slot = icon_bar_slot(k - 1, ui.aspect);
    return Rect{slot.x + slot.w - 0.36f, slot.y + 0.1f, 0.36f,
                static_cast<float>(std::min<std::size_t>(n, 5)) * 0.1f};
  };
  const icons::Icons* set = icons.get();

  icon(set ? &set->menu : nullptr, menu_options.empty() ? 0.4f : 1.0f, menu_button);
  // The show flags are requests for one frame: touch handling cannot know the popup's place, so it
  // is opened here and the flag cleared.
  if (show_menu) {
    show_menu = false;
    menu.show(ui, t, popup_rect(menu.options.size()));
  }
  icon(set ? &set->info : nullptr, 1.0f, info_button);

  // A path starting with ':' marks a built-in chart. It gets no favourite and edit icons, and as
  // these take no slot, the mods icon moves up to slot 2.
  const bool builtin = local_path && local_path->starts_with(':');
  if (!builtin) {
    // The answer is worked out once and kept, so the collections are not searched on each frame.
    // Whoever changes them must set the state anew or back to Unknown.
    if (in_default_fav == FavState::Unknown && !info.id && !local_path) {
      in_default_fav = FavState::No;
    } else if (in_default_fav == FavState::Unknown) {
      const std::string path = client::collection_chart_path(info.id, local_path).path;
      // Copied so that the object get_data() returned is gone at the end of this statement, before
      // the loop calls get_data() again.
      std::vector<support::Uuid> uuids = data::get_data()->collection_uuids;
      bool found = false;
      for (const support::Uuid& uuid : uuids) {
        auto entry = data::get_data()->collection(uuid);
        if (!entry) continue;
        if (std::ranges::any_of((*entry)->charts, [&](const data::ChartRef& r) { return r.path == path; })) {
          found = true;
          break;
        }
      }
      in_default_fav = found ? FavState::Yes : FavState::No;
    }
    icon(set ? (in_default_fav == FavState::Yes ? &set->star : &set->star_outline) : nullptr, 1.0f,
         fav_button);
    if (show_fav_menu) {
      show_fav_menu = false;
      fav_menu.show(ui, t, popup_rect(fav_menu.options.size()));
    }
    icon(set ? &set->edit : nullptr, local_path ? 1.0f : 0.4f, edit_button);
  } else {
    fav_button.quad.reset();
    edit_button.quad.reset();
  }
  icon(set ? &set->mod : nullptr, local_path ? 1.0f : 0.4f, mods_button);
}

void SongScene::render_side_panel(Ui& ui, float rt) {
  // An infinite panel_time means closed with nothing to animate.
  if (!std::isfinite(panel_time)) return;
  // panel_time holds two things: its size is the real time at which the motion began, its sign the
  // direction, positive for opening and negative for closing.
  const float since = std::abs(panel_time);
  const float q = ui::REDUCED_MOTION ? 1.0f : std::min((rt - since) / kPanelSlide, 1.0f);
  // Cubic ease-out: halfway through the time, e is 1 - 0.5^3 = 0.875. Closing uses 1 - e, so it
  // too starts fast and ends slowly.
  const float e = 1.0f - std::pow(1.0f - std::max(q, 0.0f), 3.0f);
  const float v = panel_time >= 0 ? e : 1.0f - e;
  const float a = ui.aspect;
  ui.fill_rect({-1, -a, 2, 2 * a}, black(0.6f * v));
  const float w = panel_width(panel);
  const ui::Mat3 saved = ui.transform;
  // At v = 0 the panel starts at x 1.04, just beyond the right edge. At v = 1 it starts at 1 - w,
  // so a panel 0.9 wide covers 0.1 to 1. Contents are drawn in panel coordinates, and the old
  // transform must be put back afterwards.
  ui.transform = ui.transform * ui::Mat3::translation(1.04f - v * (w + 0.04f), -a);
  ui.fill_rect({-0.2f, 0, w + 0.2f, 2 * a},
               GradientShading::create(black(0), black(0.7f * v), {-0.2f, 0}, {w, 0}));
  render_panel_contents(ui, rt);
  ui.transform = saved;
}

void SongScene::render_overlays(Ui& ui, float t, float rt) {
  if (save_task) ui.loading_overlay_text(song::tr("edit-saving"), t);
  if (upload_task) ui.loading_overlay_text(song::tr("uploading"), t);
  if (review_task) ui.loading_overlay_text(song::tr("review-doing"), t);
  if (export_thread) ui.loading_overlay_text(song::tr("exporting"), t);
  if (edit_tags_task || rate_task || overwrite_task || verify_task || fav_sync_task || collab_task)
    ui.loading_overlay(t);

  if (tags_dialog && tags_dialog->shown()) tags_dialog->render(ui, rt);
  if (rate_dialog && rate_dialog->shown()) rate_dialog->render(ui, rt);

  // NaN stands for no slide in progress.
  if (std::isnan(transit_start)) return;
  // The picture waits 0.2 seconds and then moves for 0.4. At 0.4 seconds p is 0.5 and s is 0.125,
  // which puts its top at -0.75 of the aspect, most of the way up.
  const float p = std::clamp((rt - transit_start - 0.2f) / 0.4f, 0.0f, 1.0f);
  // Ending the slide is what lets next_scene hand out a change again; this last frame is still
  // drawn in full.
  if (p >= 1.0f) transit_start = std::numeric_limits<float>::quiet_NaN();
  const float s = std::pow(1.0f - p, 3.0f);
  const float a = ui.aspect;
  const Rect r{-1, 2 * a * s - a, 2, 2 * a};
  draw_edge_shadow(ui, r, 0.01f);
  {
    // next_scene clears this texture under the same mutex.
    std::lock_guard lock(transit_image->mutex);
    if (transit_image->texture) fill_texture(ui, *transit_image->texture, r, ScaleType::CropCenter);
  }
  ui.fill_rect(r, black(0.3f));
}

}  // namespace tarvo::scene

// The profile scene's drawing: the background, the panel with the user's lines, the
// buttons and the record cards, and the overlays and fades over them.

#include <time.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "service/client/user_cache.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/deeplink.h"
#include "app/scene/profile.h"
#include "framework/camera.h"
#include "play/scene/ending.h"
#include "l10n/local.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/ui.h"

// Draws the profile afresh from the jobs' current state, in units where x runs from -1 to 1 and y
// from minus to plus the aspect. Background and panel come first, then the scrolled content, then
// spinners, the opening chart, the fade and the upload overlay, so later parts cover earlier ones.
// The content is laid out from top to bottom, each line placed under the rectangle the previous
// one returned, and its final height is what the scroll area works with. Buttons get their
// rectangles while being drawn.
QUIL_L10N_MODULE(tarvo::scene::profile, app_scene_profile)

namespace tarvo::scene {

namespace {

using engine::ScaleType;
using ui::Color;
using ui::Mat3;
using ui::Rect;
using ui::Shading;
using ui::Ui;

constexpr float kPanelWidth = 1.0f;
constexpr float kTextWidth = kPanelWidth - 0.04f;
// Two columns share the panel less 0.02 at each side: (1 - 0.04) / 2 = 0.48.
constexpr float kColumn = (kPanelWidth - 0.04f) / 2;
constexpr float kGap = 0.005f;

using ui::white;

void fill_texture(Ui& ui, const engine::SharedTexture& texture, Rect r, ScaleType scale) {
  ui.fill_rect(r, Shading(texture.texture(), r, scale));
}

float bottom(Rect r) { return r.y + r.h; }

// A dark or light flat button with its centred label.
void flat_button(Ui& ui, ui::ShadowButton& button, Rect r, float t, std::string label, bool light,
                 float size) {
  button.render_flat(ui, r, t, ui::ShadowButton::text_label(std::move(label), r, light, size, r.h));
}

}  // namespace

// Shows the time in the device's time zone. If the conversion fails, the text stays empty and the
// line is still built.
std::string last_login_text(const client::User& user) {
  const time_t seconds = static_cast<time_t>(user.last_login.seconds);
  tm local{};
  char text[32] = "";
  if (localtime_r(&seconds, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  l10n::L10nArgs args;
  args.set("time", std::string(text));
  return profile::module_l10n().format("last-login", args).str();
}

std::size_t rank_icon_index(std::int32_t score, bool full_combo) {
  // The icons are in the order of the ranks.
  if (score < 0) return static_cast<std::size_t>(play::scene::Rank::F);
  return static_cast<std::size_t>(play::scene::rank_of(static_cast<std::uint32_t>(score), full_combo));
}

// Pads the score with zeros to seven characters: 987654 with a full combo gives "0987654 [FC]".
std::string record_score_text(std::int32_t score, bool full_combo) {
  return fmt::format("{:07} {}", score, full_combo ? "[FC]" : "");
}

// The order decides when a user has both badges: admin is tested first and wins over sponsor.
framework::Color profile_name_color(const client::User& user) {
  const auto has = [&](std::string_view badge) {
    return std::find(user.badges.begin(), user.badges.end(), badge) != user.badges.end();
  };
  if (has("admin")) return Color{0x67 / 255.0f, 0x3A / 255.0f, 0xB7 / 255.0f, 1};
  if (has("sponsor")) return Color{0xFF / 255.0f, 0x70 / 255.0f, 0x43 / 255.0f, 1};
  return white(1);
}

support::Result<void> ProfileScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const float t = static_cast<float>(clock.now());
  const float a = ui.aspect;
  const float top = 0.06f - a;
  framework::set_camera(play::scene::scene_camera(ui, target_));

  const Rect whole{-1, -a, 2, 2 * a};
  // The user's own background replaces the default as soon as its texture exists; until then, or
  // if loading it failed, the default remains.
  if (jobs.background)
    fill_texture(ui, *jobs.background, whole, ScaleType::CropCenter);
  else if (default_background)
    fill_texture(ui, *default_background, whole, ScaleType::CropCenter);

  const Rect back{-0.97f, 0.04f - a, 0.08f, 0.08f};
  if (back_icon) fill_texture(ui, *back_icon, back, ScaleType::CropCenter);
  back_button.set(ui, back);

  // Deliberately taller than the view: at an aspect of 0.5625 it runs from -0.5025 to 1.4975 while
  // the screen ends at 0.5625, so its lower edge is out of sight.
  const Rect panel{-0.5f, top, kPanelWidth, 2.0f};
  ui.shadow(panel, ui::ShadowConfig{0.01f, 0.02f, 0.7f});
  ui.fill_path(ui::rounded_rect_path(panel, 0.02f), Color{0.32f, 0.34f, 0.38f, 0.62f});

  if (jobs.user) {
    // The visible height from the panel's top to the screen's bottom edge: a - (0.06 - a) = 2a -
    // 0.06.
    scroll.set_size(kPanelWidth, 2 * a - 0.06f);
    ui.with(Mat3::translation(panel.x, top), [&](Ui& u) {
      scroll.render(u, [&](Ui& c) { return framework::Vec2{kPanelWidth, render_content(c, t)}; });
    });
  } else {
    // Centred in the visible part of the panel, hence the min with the screen's bottom edge: for
    // an aspect of 0.5625 that is (0.5625 - 0.5025) / 2 = 0.03.
    ui.loading(0, (std::min(a, top + 2) + top) / 2, t, white(1));
  }
  // Requires a running job, so the spinner goes away after a failed load although there are still
  // no records.
  if (!jobs.records && jobs.records_job) ui.loading(0, top + 1.0f, t, white(1));

  if (chart_opening) deeplink::render_deeplink_opening(*chart_opening, ui, t);

  if (fading()) {
    float p = std::min((t - fade_start) / kProfileFade, 1.0f);
    // Reduced motion jumps to the end of the fade: a fade-in is finished at once, and a fade-out
    // is fully black from its first frame.
    if (data::get_data()->prefer_reduced_motion) p = 1;
    // Only a fade-in ends here, by setting its start to NaN. With a scene waiting, the black cover
    // stays at full strength so that the profile doesn't reappear before the change.
    if (p >= 1 && !delayed_scene) {
      fade_start = std::numeric_limits<float>::quiet_NaN();
    } else {
      ui.fill_rect(whole, Color{0, 0, 0, delayed_scene ? p : 1 - p});
    }
  }
  if (jobs.avatar_uploading())
    ui.loading_overlay_text(profile::module_l10n().format("uploading-avatar").str(), t);
  return {};
}

// Drawn in the panel's own units: x from 0 to its width, y down from its top.
float ProfileScene::render_content(ui::Ui& ui, float t) {
  const client::User& user = *jobs.user;
  const float cx = kPanelWidth / 2;
  const bool own = own_profile();

  // Avatar: the cache's picture, the user icon once it is known to have none, the spinner
  // until the cache knows.
  std::optional<framework::Texture2D> picture;
  if (auto avatar = client::user_cache().avatar(jobs.user_id)) {
    if (*avatar)
      picture = (*avatar)->texture();
    else if (icons)
      picture = icons->user.texture();
  }
  const Rect avatar = ui.avatar(cx, 0.13f, 0.09f, t, {ui::AvatarSource::Kind::Plain, picture});
  avatar_button.set(ui, avatar);

  // Draws one centred line and returns its rectangle. The next line starts at that rectangle's
  // bottom, so a bio that wraps over several lines pushes down all that follows.
  const auto line = [&](std::string text, float y, float size, Color color, bool wrap = false) {
    auto draw = ui.text(std::move(text)).pos(cx, y).anchor(0.5f, 0).size(size).color(color);
    if (wrap) draw.max_width(kTextWidth).multiline(true);
    return draw.draw();
  };

  const Rect name = ui.text(user.name)
                        .pos(cx, bottom(avatar) + 0.03f)
                        .anchor(0.5f, 0)
                        .size(0.6f)
                        .max_width(kTextWidth)
                        .color(profile_name_color(user))
                        .draw();
  name_button.set(ui, name);
  Rect last = line(fmt::format("#{}", jobs.user_id), bottom(name) + kGap, 0.35f, white(0.5f));
  last = line(fmt::format("RKS {:.2f}", static_cast<float>(user.rks)), bottom(last) + kGap, 0.5f, white(1));
  last = line(user.bio.value_or(""), bottom(last) + kGap, 0.4f, white(1), true);
  if (!badge_texts.empty()) {
    std::string joined;
    // The separator goes in front of every text but the first, so there is no space at either end.
    for (const std::string& text : badge_texts) joined += (joined.empty() ? "" : " ") + text;
    last = line(std::move(joined), bottom(last) + kGap, 0.5f, white(1));
  }
  last = line(last_login_text(user), bottom(last) + kGap, 0.4f, white(0.6f));
  if (user.status && !user.status->empty())
    last = line(fmt::format("\"{}\"", *user.status), bottom(last) + kGap, 0.4f, white(0.8f));
  // Until the presence is known there is no line at all, and the buttons sit higher by that much.
  if (jobs.presence) {
    if (jobs.presence->online)
      last =
          line("● Online", bottom(last) + kGap, 0.4f, Color{0x69 / 255.0f, 0xF0 / 255.0f, 0xAE / 255.0f, 1});
    else
      last = line("○ Offline", bottom(last) + kGap, 0.4f, white(0.5f));
  }

  const float y1 = bottom(last) + 0.015f;
  float y3 = 0;
  if (own) {
    flat_button(ui, edit_bio_button, {cx - 0.35f, y1, 0.34f, 0.085f}, t, "Edit Bio", false, 0.5f);
    flat_button(ui, edit_status_button, {cx + 0.01f, y1, 0.34f, 0.085f}, t, "Custom Status", false, 0.5f);
    const float y2 = y1 + 0.095f;
    flat_button(ui, background_button, {cx - 0.35f, y2, 0.34f, 0.085f}, t, "Profile Background", false, 0.5f);
    // Without badges there is nothing to cycle through, so the button is left out; its place stays
    // empty and the rows below don't move.
    if (!user.badges.empty()) {
      std::string label = user.badge ? fmt::format("Badge: {}", *user.badge) : std::string("None");
      flat_button(ui, badge_button, {cx + 0.01f, y2, 0.34f, 0.085f}, t, std::move(label), false, 0.5f);
    }
    y3 = y2 + 0.2f;
  } else {
    flat_button(ui, friend_button, {cx - 0.2f, y1, 0.4f, 0.085f}, t, jobs.friend_button_label(), false,
                0.55f);
    flat_button(ui, message_button, {cx - 0.2f, y1 + 0.095f, 0.4f, 0.085f}, t, "Message", false, 0.55f);
    flat_button(ui, challenge_button, {cx - 0.2f, y1 + 0.19f, 0.4f, 0.085f}, t, "Challenge 1v1", false,
                0.55f);
    y3 = y1 + 0.19f + 0.2f;
  }
  flat_button(ui, open_web_button, {cx - 0.2f, y3, 0.4f, 0.1f}, t,
              common::module_l10n().format("open-in-web").str(), true, 0.6f);
  // From here y is the top of the next button row. For the own profile it moves down 0.11 per
  // button (0.1 high plus a gap of 0.01) and ends at the delete button's top.
  float y = y3 + 0.11f;
  if (own) {
    flat_button(ui, web_login_button, {cx - 0.2f, y, 0.4f, 0.1f}, t,
                profile::module_l10n().format("web-login").str(), true, 0.6f);
    y += 0.11f;
    flat_button(ui, logout_button, {cx - 0.2f, y, 0.4f, 0.1f}, t,
                profile::module_l10n().format("logout").str(), true, 0.6f);
    y += 0.11f;
    const Rect del{cx - 0.2f, y, 0.4f, 0.1f};
    const std::string label = profile::module_l10n().format("delete").str();
    // Drawn by hand and not through flat_button because its label needs a red colour.
    delete_button.render_flat(ui, del, t, [&](Ui& u, const ui::Path& path) {
      u.fill_path(path, white(1));
      u.text(label)
          .pos(del.x + del.w / 2, del.y + del.h / 2)
          .anchor(0.5f, 0.5f)
          .max_width(del.w)
          .size(0.6f)
          .color(Color{0.9f, 0.16f, 0.22f, 1})
          .baseline(false)
          .draw();
    });
  }

  // Without records the content ends one button height below y, plus the bottom margin.
  if (!jobs.records) return (y + 0.1f) + 0.04f;

  const Rect title =
      ui.text("Records").pos(cx, y + 0.13f).anchor(0.5f, 0).size(0.55f).color(white(0.8f)).draw();
  const auto& records = *jobs.records;
  if (records.empty()) {
    ui.text("No records yet")
        .pos(cx, bottom(title) + 0.01f)
        .anchor(0.5f, 0)
        .size(0.45f)
        .color(white(0.6f))
        .draw();
  }
  const float grid = bottom(title) + 0.02f;
  // Kept in step with the records, because render_record_card uses the same index for both.
  // Resizing only when the count differs leaves the buttons' state alone between frames.
  if (card_buttons.size() != records.size()) card_buttons.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Cards fill the rows from left to right: index 3 gives row 1, column 1. With kColumn 0.48 the
    // columns start at 0.035 and 0.515, each 0.45 wide, which leaves 0.03 between them.
    const float row = static_cast<float>(i / 2), column = static_cast<float>(i % 2);
    const Rect card{cx - kColumn + column * kColumn + 0.015f, grid + 0.2f * row, kColumn - 0.03f, 0.17f};
    render_record_card(ui, i, card, t);
  }
  // Rounded up so that a last row with a single card counts in full: 3 records give (3 + 1) / 2 =
  // 2 rows.
  const float rows = static_cast<float>((records.size() + 1) / 2);
  return (grid + 0.2f * rows + 0.01f) + 0.04f;
}

void ProfileScene::render_record_card(ui::Ui& ui, std::size_t index, framework::Rect card, float t) {
  RecordCard& item = (*jobs.records)[index];
  // The picture loads once the card is first drawn.
  item.illustration.notify();
  item.illustration.settle(t);
  card_buttons[index].render(ui, card, t, [&](Ui& u, const ui::Path& path) {
    // The picture and the dark layer over it use the path the button supplies, so both follow its
    // shape; the layer keeps the text readable on bright pictures.
    u.fill_path(path, Shading(item.illustration.texture.texture(), card, ScaleType::CropCenter));
    u.fill_path(path, Color{0, 0, 0, 0.6f});
  });
  // A square with a 0.015 margin on each side: 0.015 + 0.14 + 0.015 is the card's height of 0.17.
  const Rect icon{card.x + 0.015f, card.y + 0.015f, 0.14f, 0.14f};
  const std::size_t rank = rank_icon_index(item.record.score, item.record.full_combo);
  fill_texture(ui, rank_icons[rank], icon, ScaleType::Fit);
  // The name is absent while its job runs and after it failed. Its width limit keeps 0.03 free at
  // the right: 0.175 + (w - 0.205) = w - 0.03.
  if (item.chart_name) {
    ui.text(*item.chart_name)
        .pos(card.x + 0.175f, card.y + 0.015f)
        .size(0.56f)
        .max_width(card.w - 0.205f)
        .draw();
  }
  ui.text(record_score_text(item.record.score, item.record.full_combo))
      .pos(card.x + 0.175f, card.y + 0.135f)
      .anchor(0, 1)
      .size(0.6f)
      .color(white(0.6f))
      .draw();
}

}  // namespace tarvo::scene

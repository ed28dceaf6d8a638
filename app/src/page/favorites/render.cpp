// The favourites page's drawing: the folder panel with the selected collection's button
// row, the grid of folder cards, the info panel, the menus, the busy overlay and the fade
// of a scene hand-off.

#include <algorithm>
#include <cmath>
#include <string>

#include "service/client/user_cache.h"
#include "service/data/data.h"
#include "app/page/favorites.h"
#include "app/kit/helpers.h"
#include "engine/ext/texture_fill.h"
#include "internal.h"
#include "ui/colors.h"
#include "ui/text.h"

namespace tarvo::page::favorites {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::Mat3;
using ui::Ui;

// Orange shared by the badge of the default folder and the filled heart of a liked collection.
constexpr Color kBadge{1, 0.63f, 0, 1};
constexpr float kCardW = 0.41f, kCardH = 0.3f;
// The steps exceed the card size by 0.033 both ways, which is the gap between cards. Four columns
// fit the 2.0 wide view: the last card starts at 0.12 + 3 * 0.443 = 1.449 and ends at 1.859.
constexpr float kCardStepX = 0.443f, kCardStepY = 0.333f;
constexpr std::size_t kColumns = 4;

using ui::black;
using ui::white;

void draw_icon(Ui& ui, const engine::SharedTexture& icon, Rect r, Color tint) {
  ui.fill_rect(r, ui::Shading(icon.texture(), r, engine::ScaleType::Fit, tint));
}

// The rect of the icon whose anchor is at x (top-right corner).
Rect icon_rect(float x, float y) { return {x - 0.08f, y, 0.08f, 0.08f}; }

// Opens a menu that was asked for earlier, now that its button's place is known. The flag is
// cleared first, so one request opens the menu once. The menu's right edge lines up with the
// icon's, and its height stops growing at five rows: 2 options give 0.2, 7 give 0.5.
void show_requested(Ui& ui, float t, popup::Popup& popup, bool& requested, std::size_t count, float x,
                    float y) {
  if (!requested) return;
  requested = false;
  const float h = 0.1f * float(std::min<std::size_t>(count, 5));
  popup.show(ui, t, Rect{x - 0.36f, y + 0.1f, 0.36f, h});
}

}  // namespace

support::Result<void> FavoritesPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  for (const FolderCard& card : folders)
    if (!card.load_error) card.illustration.notify();
  render_folder_list(ui, state);
  // A non-finite info_time means there is no panel to draw. The layer gets state.rt rather than t
  // because its animation is measured against that clock.
  if (std::isfinite(info_time)) render_info_layer(ui, state.rt);
  edit_popup.render(ui, t, 1);
  more_popup.render(ui, t, 1);
  cloud_popup.render(ui, t, 1);
  // Drawn last, so it lies over the grid, the panel and the menus.
  if (busy()) ui.loading_overlay(t);
  return {};
}

support::Result<void> FavoritesPage::render_top(Ui& ui, SharedState& state) {
  if (std::isfinite(info_time)) render_info_layer(ui, state.rt);
  // Comes after the info layer so that the hand-off covers it.
  scene_slot.render(ui, state.t);
  return {};
}

void FavoritesPage::render_folder_list(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float top = ui.aspect;
  // Buttons not drawn this frame must not answer taps where they were last drawn.
  for (ui::RectButton* b : {&more_btn, &edit_btn, &cloud_btn, &info_btn, &like_btn}) b->quad.reset();
  state.fader.apply(ui, t, [&](Ui& u) {
    if (selected) {
      // The lookup can fail for a selected index. The whole button row is then left out, and the
      // quads reset above keep it from taking taps.
      if (auto entry = data::get_data()->collection_at(*selected)) {
        const data::LocalCollection& c = **entry;
        const bool mine = is_mine(c);
        const float y = -top + 0.03f;
        // The right edge of the next icon. The row is laid out from right to left in steps of
        // 0.11, so 0.08 wide icons stand 0.03 apart. A collection that is not the user's own has
        // no edit icon, and the cloud icon moves up from 0.75 to 0.86.
        float x = 0.97f;
        Rect r = icon_rect(x, y);
        draw_icon(u, icons->menu, r, white(1));
        more_btn.set(u, r);
        show_requested(u, t, more_popup, more_menu_requested, more_options.size(), x, y);
        x -= 0.11f;
        if (mine) {
          r = icon_rect(x, y);
          draw_icon(u, icons->edit, r, white(1));
          edit_btn.set(u, r);
          show_requested(u, t, edit_popup, edit_menu_requested, edit_options.size(), x, y);
          x -= 0.11f;
        }
        r = icon_rect(x, y);
        draw_icon(u, c.id ? icons->cloud_check : icons->cloud_none, r, white(1));
        cloud_btn.set(u, r);
        show_requested(u, t, cloud_popup, cloud_menu_requested, cloud_options.size(), x, y);
        x -= 0.11f;
        r = icon_rect(x, y);
        draw_icon(u, icons->info, r, white(1));
        info_btn.set(u, r);
        x -= 0.11f;
        r = icon_rect(x, y);
        // While the like status is being fetched, a dimmed heart with a spinner at its centre is
        // shown and like_btn gets no rect, so it cannot be tapped. A collection without an id gets
        // no heart at all.
        if (like_status_task) {
          draw_icon(u, icons->heart_outline, r, white(0.4f));
          u.loading(x - 0.04f, y + 0.04f, t, white(1),
                    {.progress = std::nullopt, .smoothing = nullptr, .radius = 0.028f, .width = 0.008f});
        } else if (c.id) {
          draw_icon(u, liked ? icons->heart : icons->heart_outline, r, liked ? kBadge : white(1));
          like_btn.set(u, r);
        }
      }
    }
    // The y axis runs from -top to top, so the grid fills the page below a 0.13 strip kept for the
    // button row.
    folder_scroll.set_size(2.0f, 2 * top - 0.13f);
    u.with(Mat3::translation(-1, -top + 0.13f),
           [&](Ui& v) { folder_scroll.render(v, [&](Ui& c) { return render_collections(c, t); }); });
    // These two are drawn after the grid and lie over its lower end. The labels below are placed
    // by hand at the centres of these rects, e.g. 0.68 + 0.28 / 2 = 0.82, so moving a rect means
    // moving its label.
    const Rect create{0.68f, top - 0.12f, 0.28f, 0.1f};
    const Rect import{0.38f, top - 0.12f, 0.28f, 0.1f};
    const auto shadow_face = [](Ui& c, const ui::Path& path) { c.fill_path(path, black(0.4f)); };
    create_btn.render(u, create, t, shadow_face);
    import_btn.render(u, import, t, shadow_face);
    u.text(tr("create")).pos(0.82f, top - 0.07f).anchor(0.5f, 0.5f).size(0.45f).color(white(0.9f)).draw();
    u.text(tr("import")).pos(0.52f, top - 0.07f).anchor(0.5f, 0.5f).size(0.45f).color(white(0.9f)).draw();
  });
}

// Draws the cards in the scroll view's content coordinates and returns the content size for
// scrolling. Card 5 falls in column 1 of row 1, at x = 0.12 + 0.443 = 0.563 and y = 0.02 + 0.333 =
// 0.353.
Vec2 FavoritesPage::render_collections(Ui& ui, float t) {
  const std::string default_text = tr("default");
  const float view_top = folder_scroll.y_scroller.offset;
  const float view_bottom = view_top + folder_scroll.size.y;
  float bottom = 0;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    FolderCard& card = folders[i];
    const float x = 0.12f + kCardStepX * float(i % kColumns);
    const float y = 0.02f + kCardStepY * float(i / kColumns);
    // Set before the visibility test, so cards that are skipped still count towards the content
    // height.
    bottom = y + kCardH;
    const Rect rect{x, y, kCardW, kCardH};
    // A card out of view is not drawn and takes no tap.
    if (y + kCardH + 0.005f < view_top || y - 0.005f > view_bottom) {
      card.button.quad.reset();
      continue;
    }
    card.button.set(ui, rect);
    // A white rect 0.005 larger on each side goes under the card; what shows past the card's edge
    // is the selection frame.
    if (card.index == selected) ui.fill_rect({x - 0.005f, y - 0.005f, 0.42f, 0.31f}, white(1));
    if (!card.load_error) {
      // An alpha of 0 stands for a picture that has not loaded, so its texture is not used before
      // then.
      const float a = card.illustration.loaded() ? card.illustration.alpha(t) : 0;
      if (a > 0)
        ui.fill_rect(rect, ui::Shading(card.illustration.texture.texture(), rect,
                                       engine::ScaleType::CropCenter, white(a)));
    }
    // Darkens the picture behind the white text, and is the card's whole face while there is no
    // picture.
    ui.fill_rect(rect, black(0.3f));
    // Stays empty for a card without an index, with a load error or whose lookup fails. Such a
    // card shows neither count nor badge.
    std::optional<std::size_t> count;
    bool is_default = false;
    if (card.index && !card.load_error) {
      if (auto entry = data::get_data()->collection_at(*card.index)) {
        count = (*entry)->charts.size();
        is_default = (*entry)->is_default;
      }
    }
    float title_width = kCardW;
    if (is_default) {
      auto badge = ui.text(default_text).size(0.5f).color(white(1));
      // The badge is placed from the bottom right corner, so its text must be measured before it
      // is drawn. For text 0.1 by 0.04 the box starts at x + 0.27, y + 0.24 and ends flush with
      // the card's corner at x + 0.41, y + 0.3.
      const Rect m = badge.measure();
      const float bx = x + kCardW - m.w - 0.02f, by = y + kCardH - m.h - 0.01f;
      ui.fill_rect({bx - 0.02f, by - 0.01f, m.w + 0.04f, m.h + 0.02f}, kBadge);
      badge.pos(bx, by).draw();
      title_width = 0.37f - m.w;
    }
    // Anchored at its bottom left, so a title of several lines grows upwards from y + 0.27.
    ui.text(card.title)
        .pos(x + 0.03f, y + 0.27f)
        .anchor(0, 1)
        .size(0.42f)
        .color(white(0.9f))
        .max_width(title_width)
        .multiline(true)
        .draw();
    if (count)
      ui.text(std::to_string(*count))
          .pos(x + 0.39f, y + 0.02f)
          .anchor(1, 0)
          .size(0.35f)
          .color(white(0.6f))
          .draw();
  }
  // The extra 0.133 lets the last row scroll clear of the create and import buttons. With no
  // folders the height is that of a single row, 0.02 + 0.3 = 0.32, plus the same margin.
  return {2.0f, (folders.empty() ? 0.32f : bottom) + 0.133f};
}

// The sign of info_time holds the direction and its magnitude the start time: positive slides the
// panel in, otherwise it slides out. Progress q is clamped to 0..1 and eased by a cubic that
// starts fast. Halfway, g = 1 - 0.5^3 = 0.875, so e is 0.875 when opening and 0.125 when closing.
void FavoritesPage::render_info_layer(Ui& ui, float rt) {
  const float top = ui.aspect;
  const float q = std::min((rt - std::abs(info_time)) / kInfoPanelTime, 1.0f);
  const float g = 1 - std::pow(1 - std::max(q, 0.0f), 3.0f);
  const float e = info_time > 0 ? g : 1 - g;
  ui.fill_rect({-1, -top, 2, 2 * top}, black(0.6f * e));
  // At e = 1 the origin sits at x = 0.25 and the background spans 0.05 to 1.0. At e = 0 the origin
  // is at 1.04, past the right edge, and the shade is fully transparent.
  ui.with(Mat3::translation(1.04f - 0.79f * e, -top), [&](Ui& u) {
    u.fill_rect({-0.2f, 0, 0.95f, 2 * top},
                ui::GradientShading::create(black(0), black(0.7f * e), Vec2{-0.2f, 0}, Vec2{0.75f, 0}));
    // This leaves the closure only: the dimming and the background stay, without contents.
    if (!selected) return;
    auto entry = data::get_data()->collection_at(*selected);
    if (!entry) return;
    const data::CollectionCache::Entry collection = *entry;
    u.with(Mat3::translation(0.03f, 0.03f), [&](Ui& v) {
      info_scroll.set_size(0.69f, 2 * top - 0.06f);
      info_scroll.render(v, [&](Ui& c) { return render_info(c, *collection, rt); });
    });
  });
}

// Stacks the panel's blocks from the top and returns their total size for scrolling. ui.dy moves
// the origin down past a finished block while h sums the height, so the two must advance by the
// same amount.
Vec2 FavoritesPage::render_info(Ui& ui, const data::LocalCollection& c, float rt) {
  constexpr float kWidth = 0.72f, kInset = 0.03f;
  float h = 0;
  if (c.id) {
    const Rect r{0.06f, 0.01f, kWidth - 3 * kInset - 0.06f, 0.1f};
    open_web_btn.render_flat(ui, r, rt,
                             ui::ShadowButton::text_label(common_tr("open-in-web"), r, true, 0.6f, 0.1f));
    h += 0.14f;
    ui.dy(0.14f);
  } else {
    // Forgets the rect of a collection shown earlier, so the absent button takes no taps.
    open_web_btn.inner.quad.reset();
  }
  if (c.owner) {
    // Left empty while the avatar is still unknown; the user icon is chosen once the cache knows
    // there is none.
    std::optional<framework::Texture2D> picture;
    if (auto avatar = client::user_cache().avatar(*c.owner))
      picture = *avatar ? (*avatar)->texture() : icons->user.texture();
    const Rect a = ui.avatar(0.06f, 0.06f, 0.05f, rt, {ui::AvatarSource::Kind::Plain, picture});
    // The square around the avatar's circle: centre 0.06 and radius 0.05 give 0.01 to 0.11. The
    // row keeps its height even while the name is not yet in the cache.
    owner_btn.set(ui, {0.01f, 0.01f, 0.1f, 0.1f});
    if (auto name = client::user_cache().name(*c.owner))
      ui.text(name->first)
          .pos(a.x + a.w + 0.02f, a.y + a.h / 2)
          .anchor(0, 0.5f)
          .size(0.6f)
          .color(white(1))
          .max_width(kWidth - 0.15f)
          .multiline(true)
          .draw();
    h += 0.14f;
    ui.dy(0.14f);
  } else {
    owner_btn.quad.reset();
  }
  const float wrap = kWidth - 3 * kInset;
  render_caption_block(ui, h, tr("info-name"), c.name, kInset, wrap);
  render_caption_block(ui, h, tr("info-description"), c.description, kInset, wrap);
  render_caption_block(ui, h, tr("info-count"), std::to_string(c.charts.size()), kInset, wrap);
  if (c.id) render_caption_block(ui, h, "ID", std::to_string(*c.id), kInset, wrap);
  return {kWidth, h};
}

}  // namespace tarvo::page::favorites

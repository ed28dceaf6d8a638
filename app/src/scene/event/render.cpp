// The event scene's drawing: the picture, the title screen and the page below it, the main
// button, the leaderboard panel and the fades.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <fmt/format.h>

#include "service/data/data.h"
#include "app/kit/helpers.h"
#include "app/scene/event.h"
#include "app/kit/terms.h"
#include "app/uml/ui_canvas.h"
#include "framework/camera.h"
#include "ui/colors.h"
#include "ui/text.h"

namespace tarvo::scene {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::Ui;

using ui::black;
using ui::white;
// The colour channels come in as 0 to 255 and are scaled to 0 to 1, while `a` is passed through as
// it is. rgb(245, 124, 0, 1) gives about 0.96, 0.49, 0 and an alpha of 1.
Color rgb(int r, int g, int b, float a) { return {float(r) / 255, float(g) / 255, float(b) / 255, a}; }

}  // namespace

// Draws in coordinates whose origin is the screen's top left corner, set by the translation in
// render. The title sits at the foot of the first screen height and the page begins right below
// it. The returned size is what the scroll works with, so `height` must grow with whatever is
// drawn here.
Vec2 EventScene::render_content(Ui& ui, float t, float rt) {
  const float top = ui.aspect;
  ui.text(event.name).pos(0.05f, 2 * top - 0.05f).anchor(0, 1).size(1.5f).color(white(1)).draw();
  float height = 2 * top;
  ui.with(ui::Mat3::translation(0, 2 * top), [&](Ui& u) {
    // While the page loads, the spinner claims 0.22 of height. With an aspect of 0.5 the content
    // is then 1.22 high against a screen of 1.
    if (uml_task) {
      u.loading(1, 0.11f, t, white(1));
      height += 0.22f;
      return;
    }
    // The page sees three states: -1 while the status is not known, 0 for not joined and 1 for
    // joined.
    const float joined = !status ? -1.0f : status->joined ? 1.0f : 0.0f;
    const std::array<uml::PageVar, 4> vars{uml::PageVar{"t", t}, uml::PageVar{"o", content_scroll.offset()},
                                           uml::PageVar{"top", top}, uml::PageVar{"joined", joined}};
    uml::UiCanvas canvas(u);
    auto size = uml.render(canvas, t, rt, vars);
    float page_height = 0;
    // A page that fails to render counts as zero height and its error goes to stderr; the rest of
    // the frame is still drawn.
    if (size)
      page_height = size->height;
    else
      std::fprintf(stderr, "%s\n", size.error().display().c_str());
    height += page_height + 0.02f;
  });
  return {2, height};
}

// `w` is the fade that render derives from the scroll offset. It is multiplied with a fade-in over
// the first 0.3 seconds after enter, so at 0.15 seconds and w = 1 the button has half its alpha.
// The old alpha is put back at the end, since later drawing shares the same ui.
void EventScene::render_main_button(Ui& ui, float t, float w) {
  const float top = ui.aspect;
  const Rect rect{0.57f, top - 0.19f, 0.38f, 0.14f};
  const float cx = 0.76f, cy = top - 0.12f;
  const float saved = ui.alpha;
  ui.alpha *= std::min((t - enter_time) / 0.3f, 1.0f) * w;
  const auto label = [&](Ui& u, const ui::Path& path, Color fill, std::string_view key) {
    u.fill_path(path, fill);
    u.text(event_text(key)).pos(cx, cy).anchor(0.5f, 0.5f).size(0.8f).max_width(0.38f).color(white(1)).draw();
  };
  main_btn.render(ui, rect, t, [&](Ui& u, const ui::Path& path) {
    if (!status) {
      u.fill_path(path, black(0.4f));
      u.loading(cx, cy, t, white(1),
                ui::LoadingParams{
                    .progress = std::nullopt, .smoothing = nullptr, .radius = 0.03f, .width = 0.008f});
      return;
    }
    // The order of these checks decides the label: joining comes first, so the event's times
    // matter only for a player who has joined.
    if (!status->joined) return label(u, path, rgb(42, 50, 60, w), "btn-join");
    const support::UtcTime now = support::UtcTime::now();
    if (now < static_cast<const support::UtcTime&>(event.time_start))
      return label(u, path, rgb(227, 242, 253, w), "btn-not-started");
    // The start was ruled out just above, so a false answer here can only mean that the end has
    // been reached.
    if (!event_running(event, now)) return label(u, path, black(w), "btn-ended");
    u.fill_path(path, rgb(245, 124, 0, 1));
    // A player the service counts as joined but has not ranked yet has no place to show.
    const std::string text = status->rank ? fmt::format("#{}", *status->rank) : std::string("#-");
    const float tw = u.text(text).size(0.7f).measure().w;
    // Centres icon and text together on cx. Their joint width is 0.1 + 0.01 + tw, so the left edge
    // is 0.76 - (0.11 + tw) / 2. With tw = 0.1 the icon starts at 0.655 and the text ends at
    // 0.865, both 0.105 from 0.76.
    const float ix = 0.705f - tw / 2;
    const Rect icon{ix, top - 0.17f, 0.1f, 0.1f};
    u.fill_rect(icon, ui::Shading(icons->leaderboard.texture(), icon, engine::ScaleType::Fit));
    u.text(text).pos(ix + 0.11f, cy).anchor(0, 0.5f).size(0.7f).color(white(1)).draw();
  });
  ui.alpha = saved;
}

// Needs a loaded `ldb`; render_panel returns before the scroll is drawn when there is none. The
// returned height is 0.14 for each row, so ten rows scroll over 1.4.
Vec2 EventScene::render_leaderboard(Ui& ui, float rt, float w) {
  render_release_to_refresh(ui, 0.455f, ldb_scroll.offset());
  std::optional<std::int32_t> me;
  if (auto data = data::get_data(); data->me) me = data->me->id;
  ldb_rows.counter = 0;
  float y = 0;
  // The rows keep pointers into this vector, so it gets its full size before the loop and must not
  // change during it. Update clears it when a new list arrives, which gives even a list of equal
  // length new buttons.
  if (ldb_buttons.size() != ldb->size()) ldb_buttons.assign(ldb->size(), ui::RectButton{});
  for (std::size_t i = 0; i < ldb->size(); ++i) {
    const client::LdbItem& item = (*ldb)[i];
    page::LdbRow row;
    row.score = fmt::format("{}", item.score);
    row.me = me;
    row.player = item.player;
    // A negative rank is raised to 0 before the cast, as -1 would otherwise wrap to 4294967295.
    row.rank = static_cast<std::uint32_t>(std::max(item.rank, 0));
    row.row_button = &ldb_buttons[i];
    row.w = w;
    row.h = 0.14f;
    row.spinner_t = rt;
    row.default_avatar = icons->user;
    ui.with(ui::Mat3::translation(0.02f, y), [&](Ui& u) { page::render_ldb_row(ldb_rows, u, rt, row); });
    y += 0.14f;
  }
  return {w, y};
}

void EventScene::render_panel(Ui& ui, float rt) {
  const float top = ui.aspect;
  ui.dy(0.01f);
  const Rect title =
      ui.text(event_text("ldb")).pos(0, 0).size(0.9f).color(white(1)).draw_using(ui::bold_painter_slot());
  ui.dy(title.h + 0.05f);
  // The two shifts use up title.h + 0.06 of the screen height 2 * top, so this height leaves a
  // margin of 0.02 below the list.
  const float w = 0.91f, h = 2 * top - title.h - 0.08f;
  // The list is empty before its first load and again during a reload, because reload_list drops
  // the old rows at once.
  if (!ldb) {
    ui.loading(w / 2, h / 2, rt, white(1));
    return;
  }
  ldb_scroll.set_size(w, h);
  ldb_scroll.render(ui, [&](Ui& u) { return render_leaderboard(u, rt, w); });
}

// Draws from back to front, so the order of the calls is the order of the layers. `t` and `rt` are
// two different clocks: enter_time is measured in the first and ldb_time in the second, and they
// must not be mixed.
support::Result<void> EventScene::render(engine::TimeManager& clock, Ui& ui) {
  const float t = static_cast<float>(clock.now());
  const float rt = static_cast<float>(clock.real_time());
  const float top = ui.aspect;
  framework::set_camera(play::scene::scene_camera(ui, target_));
  const Rect screen{-1, -top, 2, 2 * top};
  const float o = content_scroll.offset();

  ui.fill_rect(screen, ui::Shading(illustration.texture.texture(), screen, engine::ScaleType::CropCenter,
                                   white(illustration.alpha(t))));
  ui.fill_rect(screen, black(0.4f));

  // Fades the back button and the main button as the page scrolls up: 1 at rest, 0.5 at an offset
  // of 0.2, and 0 from 0.4 on.
  const float w = 1 - std::clamp(o / 0.4f, 0.0f, 1.0f);
  const Rect back{-0.97f, 0.04f - top, 0.08f, 0.08f};
  ui.fill_rect(back, ui::Shading(icons->back.texture(), back, engine::ScaleType::Fit, white(w)));
  back_btn.set(ui, back);

  ui.fill_rect(screen, black(0.7f * std::min(o / 0.3f, 1.0f)));

  content_scroll.set_size(2, 2 * top);
  ui.with(ui::Mat3::translation(-1, -top),
          [&](Ui& u) { content_scroll.render(u, [&](Ui& c) { return render_content(c, t, rt); }); });

  // The hint starts two seconds after entering and ends for good once the content has been
  // scrolled. The phase of minus half pi makes the sine start at its lowest point, so the text
  // fades in from alpha 0 and is full after about 2.1 seconds.
  if (t - enter_time > 2 && !scrolled) {
    const float a = (std::sin((t - enter_time - 2) * 1.5f - std::numbers::pi_v<float> / 2) + 1) / 2;
    ui.text(event_text("scroll-down-for-more"))
        .pos(0, top - 0.03f)
        .anchor(0.5f, 1)
        .size(0.4f)
        .color(white(a))
        .draw();
  }

  render_main_button(ui, t, w);

  // `ldb_time` holds the panel's whole state: NaN is closed, a positive value is the time it began
  // to open, and a negative one is the negated time it began to close.
  if (!std::isnan(ldb_time)) {
    const float p = std::min((rt - std::abs(ldb_time)) / 0.4f, 1.0f);
    // An ease-out curve: halfway through the 0.4 seconds, p = 0.5 gives 1 - 0.125 = 0.875, so the
    // panel has most of its way behind it.
    float W = 1 - std::pow(1 - p, 3.0f);
    // Closing runs the same curve backwards. The end is tested before W is flipped, and the last
    // frame is still drawn, with W = 0.
    if (ldb_time < 0) {
      if (W >= 1) ldb_time = std::numeric_limits<float>::quiet_NaN();
      W = 1 - W;
    }
    ui.fill_rect(screen, black(0.6f * W));
    // The panel's left edge moves from 1.04, just outside the right side of the screen, to 0.06.
    // The touch that closes the panel compares with the same 0.06, so the two must change
    // together.
    ui.with(ui::Mat3::translation(1.04f - 0.98f * W, -top), [&](Ui& u) {
      u.fill_rect({-0.2f, 0, 1.14f, 2 * top},
                  ui::GradientShading::create(black(0), black(0.7f * W), {-0.2f, 0}, {0.94f, 0}));
      render_panel(u, rt);
    });
  }

  uml::UiCanvas canvas(ui);
  // This part of the page is drawn after the panel and so lies over it. An error here ends the
  // frame before the scene slot and the join overlay are drawn.
  if (auto drawn = uml.render_top(canvas, t, rt); !drawn) return drawn;

  scene_slot.render(ui, t);
  if (join_task) ui.loading_overlay(t);
  return {};
}

}  // namespace tarvo::scene

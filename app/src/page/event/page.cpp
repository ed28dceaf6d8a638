// The events page: the list job, the pager and its arrows, the cards and the zoom into an
// event scene.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "service/client/cache.h"
#include "app/common_l10n.h"
#include "app/page/event.h"
#include "app/kit/helpers.h"
#include "ui/colors.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace tarvo::page::event {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::Mat3;
using ui::Ui;

using ui::black;
using ui::white;

// Turns by `angle` (radians; y points down, so positive turns clockwise) about (cx, cy).
Mat3 turn_about(float cx, float cy, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // The translation terms keep (cx, cy) in place. At 90 degrees, c is 0 and s is 1, so x becomes
  // cx + cy - y and y becomes cy + x - cx: the centre maps to itself, and a point one unit to its
  // right moves to one unit below it.
  return Mat3{{c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy, 0, 0, 1}};
}

// Grows by the same amount on each side: a width of 1.52 grown by 0.4 becomes 2.32, and the centre
// stays.
Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// The card's picture over `r` grown by `grow`, cropped to it and clipped to `shape`, then
// the veil.
void draw_card_face(Ui& ui, const ui::Path& shape, const EventCard& card, Rect r, float grow, float f,
                    float veil) {
  // The shading is laid out over the grown rectangle but fills only the shape, so a larger grow
  // shows the picture enlarged, with its edges cut off.
  ui.fill_path(shape, ui::Shading(card.illustration.texture.texture(), grown(r, grow),
                                  engine::ScaleType::CropCenter, white(f)));
  ui.fill_path(shape, black(veil));
}

float card_fade(const Illustration& ill, float t) { return ill.alpha(t); }

}  // namespace

asio::awaitable<support::Result<std::vector<client::Event>>> load_events() {
  const client::Query<client::Event> query{};
  auto page = co_await query.send();
  if (!page) co_return std::unexpected(std::move(page).error());
  // The list is what this single query returns; no further one is sent.
  co_return std::move(page->results);
}

// Gives the page nearest to the offset. With a step of 1, an offset of 1.4 is page 1 and 1.5 is
// page 2. No upper limit is applied.
std::size_t pager_page(float offset, float step) {
  // Written as a negation so that NaN is caught together with zero and negative steps, before the
  // division.
  if (!(step > 0)) return 0;
  const float p = std::round(offset / step);  // halves away from zero
  // Pulling the list above its start gives a negative p, which must not reach the cast to an
  // unsigned type. NaN ends here too.
  if (!(p > 0)) return 0;
  return static_cast<std::size_t>(p);
}

// The illustration reads the member event and not the parameter, which has been moved from. This
// relies on event being declared before illustration in the class.
EventCard::EventCard(client::Event e)
    : event(std::move(e)),
      illustration(Illustration::from_url_full(client::RemoteFile{event.illustration})) {}

EventPage::EventPage(icons::SharedIcons icon_set, std::array<engine::SharedTexture, 8> ranks,
                     scene::EventSceneEnv scene_env)
    : icons(std::move(icon_set)), rank_icons(std::move(ranks)), scene_env_(std::move(scene_env)) {
  // The list job starts with the page itself, before the first enter.
  load_task.emplace(load_events());
}

Label EventPage::label() { return scene::event_text("label"); }

support::Result<void> EventPage::enter(SharedState& state) {
  // The first enter comes from opening the page, so there is no event scene to shrink back from.
  if (first_enter) {
    first_enter = false;
    return {};
  }
  // The card shrinks back only into a card that this page opened and that is still there.
  if (opened_card && events && *opened_card < events->size()) {
    zoom_card = opened_card;
    // transit holds the start time of the zoom with its direction as the sign: positive opens,
    // negative shrinks back, and NaN means that no zoom runs.
    transit = -state.rt;
  }
  opened_card.reset();
  return {};
}

support::Result<void> EventPage::update(SharedState& state) {
  const float t = state.t;
  scroll.update(state.rt);
  if (events)
    for (EventCard& card : *events) card.illustration.settle(t);
  if (load_task) {
    // take gives nothing while the job is still running; the task is dropped once it has given a
    // result, good or bad.
    if (auto result = load_task->take()) {
      load_task.reset();
      if (*result) {
        std::vector<EventCard> cards;
        cards.reserve((*result)->size());
        for (client::Event& e : **result) cards.emplace_back(std::move(e));
        // The cards are built aside and put in place together, so events is either unset or the
        // complete list.
        events = std::move(cards);
      } else {
        // events stays unset after a failure, so render draws neither cards nor arrows, nor the
        // text for an empty list.
        support::Error error = std::move(*result).error();
        error.context(scene::event_text("load-list-failed"));
        show_error(error);
      }
    }
  }
  return {};
}

support::Result<bool> EventPage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // render sets this size to twice the aspect, so the steps below match the height of a page as
  // drawn.
  const float top = scroll.size.y / 2;
  // Touches are swallowed while the list loads, the same time for which render_top shows the
  // loading overlay.
  if (load_task) return true;
  if (scroll.touch(touch, state.rt)) return true;
  if (!events) return false;
  // Cards can't be tapped during a zoom, so zoom_card and transit are not replaced halfway. The
  // arrows still work.
  if (std::isnan(transit)) {
    for (std::size_t k = 0; k < events->size(); ++k) {
      EventCard& card = (*events)[k];
      if (!card.btn.touch(touch, t)) continue;
      ui::play_button_large_sound();
      scroll.cancel_drag();
      transit = state.rt;
      zoom_card = k;
      if (card.btn.inner.quad) {
        const auto& q = *card.btn.inner.quad;
        // Corners 0 and 2 are taken as opposite ones, which turns the quad into a rectangle.
        // render_list replaces it with the card's drawn place on the next frame.
        zoom_rect_ = {q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y};
      }
      return true;
    }
  }
  if (prev_btn.touch(touch)) {
    if (page > 0) --page;
    // The target is the page number times the page height. page is worked out anew from the scroll
    // offset in each render with a loaded list, so this value is only a step from the nearest
    // page.
    scroll.set_goto(float(page) * 2 * top);
    return true;
  }
  if (next_btn.touch(touch)) {
    // With an empty list, size() - 1 would wrap round to a huge number.
    if (!events->empty()) {
      page = std::min(page + 1, events->size() - 1);
      scroll.set_goto(float(page) * 2 * top);
    }
    return true;
  }
  return false;
}

// Needs events to be set; render checks that first. Returns the size of the content for the
// scroll, one screen height per event.
Vec2 EventPage::render_list(Ui& ui, float t) {
  const float top = ui.aspect;
  std::size_t k = 0;
  ui.with(Mat3::translation(1, top), [&](Ui& u) {
    for (EventCard& card : *events) {
      // The card leaves 0.144 free above and below, where the arrows lie.
      const Rect r{-0.76f, 0.144f - top, 1.52f, 2 * top - 0.288f};
      const float y = float(k) * 2 * top;
      u.with(Mat3::translation(0, y), [&](Ui& c) {
        card.illustration.notify();
        const float f = card_fade(card.illustration, t);
        const float veil = card.illustration.task ? 0.4f : 0.4f * f;
        card.btn.render(c, r, t, [&](Ui& face, const ui::Path& path) {
          const float saved = face.alpha;
          face.alpha *= f;
          draw_card_face(face, path, card, r, 0.4f, f, veil);
          // The alpha is put back before the name is drawn, so the name does not fade in with the
          // picture.
          face.alpha = saved;
          face.text(card.event.name)
              .pos(r.x + 0.05f, r.y + r.h - 0.05f)
              .anchor(0, 1)
              .size(1.3f)
              .color(white(1))
              .draw();
        });
        if (k == page) card_rect = c.rect_to_global(r);
        // The rectangle is renewed each frame, so the zoom starts from or returns to where the
        // card is now, even if the list has moved.
        if (zoom_card && k == *zoom_card) zoom_rect_ = c.rect_to_global(r);
      });
      ++k;
    }
  });
  return {2, float(events->size()) * 2 * top};
}

void EventPage::render_zoom(Ui& ui, float t, float rt) {
  // Without a card to zoom, transit is cleared, so render stops calling this and new taps are
  // accepted.
  if (!zoom_card || !events || *zoom_card >= events->size()) {
    transit = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  const float top = ui.aspect;
  const EventCard& card = (*events)[*zoom_card];
  // The zoom lasts half a second. After 0.25 s p is 0.5, so g is 1 - 0.0625 = 0.9375 when opening
  // and 0.0625 when shrinking; 0 is the card and 1 the full screen.
  const float p = std::min((rt - std::abs(transit)) * 2, 1.0f);
  const bool opening = transit > 0;
  float g = opening ? 1 - std::pow(1 - p, 4.0f) : std::pow(1 - p, 4.0f);
  if (p >= 1) {
    if (opening) {
      // Reached once per zoom, because transit becomes NaN below in the same frame. The scene then
      // waits in pending_scene for next_scene.
      auto built = scene::make_event_scene(card.event, card.illustration, icons, rank_icons, scene_env_);
      pending_scene = play::scene::NextScene{play::scene::next::Push{std::move(built)}};
      // Kept apart from zoom_card, which is cleared at the end of this zoom; enter reads it to
      // find the card to shrink into.
      opened_card = zoom_card;
      g = 1;
    } else {
      g = 0;
    }
    transit = std::numeric_limits<float>::quiet_NaN();
  }
  const Rect screen{-1, -top, 2, 2 * top};
  const Rect& from = zoom_rect_;
  const Rect r{from.x + (screen.x - from.x) * g, from.y + (screen.y - from.y) * g,
               from.w + (screen.w - from.w) * g, from.h + (screen.h - from.h) * g};
  const auto shape = ui::rounded_rect_path(r, 0.02f * (1 - g));
  const Mat3 saved = ui.transform;
  // The start rectangle is in global coordinates, so the current transform must not be applied a
  // second time. It is restored after the name is drawn.
  ui.transform = Mat3::identity();
  // At g = 0 the enlargement is 0.4, as in the list, and it falls to 0 as the picture fills the
  // screen. The name likewise starts at the list's size of 1.3 and ends at 1.5.
  draw_card_face(ui, shape, card, r, 0.4f * (1 - g), card_fade(card.illustration, t), 0.4f);
  ui.text(card.event.name)
      .pos(r.x + 0.05f, r.y + r.h - 0.05f)
      .anchor(0, 1)
      .size(1.3f + 0.2f * g)
      .color(white(1))
      .draw();
  ui.transform = saved;
  // transit is NaN here only if the zoom ended in this frame; its last frame has been drawn by
  // now.
  if (std::isnan(transit)) zoom_card.reset();
}

support::Result<void> EventPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float top = ui.aspect;
  scroll.set_page(2 * top);
  state.fader.apply(ui, t, [&](Ui& u) {
    if (!events) return;
    scroll.set_size(2, 2 * top);
    u.with(Mat3::translation(-1, -top),
           [&](Ui& v) { scroll.render(v, [&](Ui& c) { return render_list(c, t); }); });
  });
  if (events) {
    // The arrows are drawn outside the scroll, so they keep their place while the list moves
    // beneath them.
    state.fader.apply(ui, t, [&](Ui& u) {
      const Rect prev{-0.04f, 0.017f - top, 0.08f, 0.08f};
      // Mirrors the upper arrow: the box ends at top - 0.017, as far from the lower edge as the
      // other is from the upper.
      const Rect next{-0.04f, top - 0.097f, 0.08f, 0.08f};
      prev_btn.set(u, prev);
      next_btn.set(u, next);
      // Read from the offset each frame, so dragging changes the page just as the arrows do.
      page = pager_page(scroll.offset(), 2 * top);
      const auto arrow = [&](Rect r, float angle, bool can_move) {
        u.with(turn_about(r.x + r.w / 2, r.y + r.h / 2, angle), [&](Ui& a) {
          a.fill_rect(r, ui::Shading(icons->back.texture(), r, engine::ScaleType::Fit,
                                     white(can_move ? 1.0f : 0.3f)));
        });
      };
      // One icon serves both arrows, turned a quarter clockwise here and a quarter the other way
      // for the next page.
      arrow(prev, std::numbers::pi_v<float> / 2, page > 0);
      // Adding to page instead of subtracting from the size keeps the test right for an empty
      // list.
      arrow(next, -std::numbers::pi_v<float> / 2, page + 1 < events->size());
      if (events->empty())
        u.text(common::module_l10n().format("list-empty").str())
            .pos(0, 0)
            .anchor(0.5f, 0.5f)
            .size(1.4f)
            .color(white(1))
            .draw();
    });
  }
  if (!std::isnan(transit)) {
    // Comes after the list, whose drawing has just renewed the zoom rectangle, and covers the list
    // and arrows.
    render_zoom(ui, t, state.rt);
  }
  return {};
}

support::Result<void> EventPage::render_top(Ui& ui, SharedState& state) {
  if (load_task) ui.loading_overlay(state.t);
  return {};
}

play::scene::NextScene EventPage::next_scene(SharedState&) {
  if (!pending_scene) return play::scene::next::None{};
  auto next = std::move(*pending_scene);
  // The moved-from optional is still engaged; without the reset the scene would be pushed again.
  pending_scene.reset();
  return next;
}

// True exactly while a zoom runs in either direction, since transit is NaN at other times.
bool EventPage::on_back_pressed(SharedState&) { return !std::isnan(transit); }

}  // namespace tarvo::page::event

namespace tarvo::page::home {

PageMaker events_page_destination(icons::SharedIcons icons, SceneMaker profile,
                                  std::shared_ptr<scene::SongSceneOpener> songs) {
  return [icons = std::move(icons), profile = std::move(profile),
          songs = std::move(songs)](SharedState& state) -> support::Result<std::unique_ptr<Page>> {
    scene::EventSceneEnv env;
    env.songs = songs;
    // An empty maker leaves env.profile unset instead of wrapping a function that would throw when
    // called.
    if (profile) {
      // The main scene's state outlives every scene above it, the event scene included.
      SharedState* shared = &state;
      env.profile = [profile, shared](std::int32_t id) { return profile(id, *shared); };
    }
    // env is built anew on each call and can be moved, while the captured icons are copied for the
    // next page.
    return std::make_unique<event::EventPage>(icons, state.rank_icons, std::move(env));
  };
}

}  // namespace tarvo::page::home

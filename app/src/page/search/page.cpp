// The search page: construction, touches, the per-frame update and drawing.

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "service/client/user_cache.h"
#include "app/page/search.h"
#include "app/kit/openers.h"
#include "log/log.h"
#include "ui/colors.h"
#include "ui/input.h"
#include "ui/text.h"

namespace tarvo::page::search {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::Path;
using ui::Ui;

constexpr std::string_view kTarget = "tarvo::page::search";
constexpr const char* kHint = "Tap here to search players and charts…";
constexpr const char* kFailed = "Search failed";

using ui::black;
using ui::white;

// The second line of a player card: "#<id>", and " · <status>" when there is one.
std::string user_line(const client::User& user) {
  std::string line = fmt::format("#{}", user.id);
  // A missing status and an empty one are treated alike, so no separator is left dangling: id 7
  // with status "hi" gives "#7 · hi", and without one just "#7".
  if (user.status && !user.status->empty()) line += " · " + *user.status;
  return line;
}

std::string chart_line(const client::Chart& chart) {
  return fmt::format("{} · {} · {}", chart.level, chart.charter, chart.composer);
}

}  // namespace

SearchPage::SearchPage(icons::SharedIcons icon_set, SearchDestinations destinations)
    : icons(std::move(icon_set)), destinations_(std::move(destinations)) {}

support::Result<void> SearchPage::enter(SharedState& state) {
  pending.entered(state.t);
  return {};
}

play::scene::NextScene SearchPage::next_scene(SharedState& state) { return pending.take(state); }

support::Result<bool> SearchPage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // While a scene change is timed, or a search or import runs, the touch is swallowed. This keeps
  // a second tap from starting another job or replacing the scene about to open.
  if (!std::isnan(pending.time) || search_task || import_task) return true;
  if (search_btn.touch(touch, t)) {
    // The text does not come back here. update() picks it up later under the same kQueryRequest id
    // and starts the search then.
    ui::request_input(kQueryRequest, {.text = query});
    return true;
  }
  // The scroll view is asked before the cards, so a touch it claims as a drag does not reach the
  // card under the finger.
  if (scroll.touch(touch, state.rt)) return true;
  for (UserResult& u : users) {
    if (!u.button.touch(touch, t)) continue;
    if (!destinations_.profile) {
      QUIL_WARN(kTarget, "no profile scene can be opened for user {}", u.user.id);
      return true;
    }
    auto scene = destinations_.profile(u.user.id, state);
    if (!scene) return std::unexpected(std::move(scene).error());
    // The scene is parked in pending, whose time then blocks further touches, until next_scene()
    // takes it.
    pending.set_next_scene(t, std::move(scene).value());
    return true;
  }
  for (ChartResult& c : charts) {
    if (!c.button.touch(touch, t)) continue;
    if (!import_task) {
      // The destinations may name a data root to import into; a null one means the program's own
      // data_root(). The tap just starts the job, and update() opens the song scene once it ends.
      const DataRoot& root = destinations_.root ? *destinations_.root : data_root();
      import_task.emplace(import_found_chart(c.chart, root));
    }
    return true;
  }
  return false;
}

support::Result<void> SearchPage::update(SharedState& state) {
  const float t = state.t;
  scroll.update(state.rt);
  if (auto answer = ui::take_input()) {
    if (answer->first == kQueryRequest) {
      query = std::move(answer->second);
      search_task.emplace(search_users_and_charts(query));
    } else {
      // The input answer is shared between pages, so one asked for under another id is put back
      // for whoever requested it.
      ui::return_input(std::move(answer->first), std::move(answer->second));
    }
  }
  if (search_task) {
    // take() yields nothing until the search has ended. The task is dropped first, which lifts the
    // touch block whether the search succeeded or failed.
    if (auto result = search_task->take()) {
      search_task.reset();
      // Set again by each finished search, so the failure line disappears with the next one that
      // succeeds.
      search_failed = !*result;
      if (!*result) {
        show_error(search_failure(std::move(*result).error()));
      } else {
        auto& [found_users, found_charts] = **result;
        // Avatars are requested before the users are moved into their cards in the loop below.
        for (const client::User& u : found_users) client::user_cache().request(u.id);
        users.clear();
        for (client::User& u : found_users) users.push_back(UserResult{std::move(u), {}});
        charts.clear();
        for (client::Chart& c : found_charts) {
          // Built before c is moved into the card: braced arguments are evaluated left to right,
          // so reading c.illustration after the move would find a moved-from string.
          Illustration picture = Illustration::from_url(c.illustration);
          charts.push_back(ChartResult{{}, std::move(c), std::move(picture)});
        }
      }
    }
  }
  if (import_task) {
    if (auto result = import_task->take()) {
      import_task.reset();
      if (!*result) {
        show_error(result->error());
      } else if (!destinations_.songs) {
        QUIL_WARN(kTarget, "no song scene can be opened for chart {}", (*result)->first.id);
      } else {
        auto& [chart, local_path] = **result;
        auto scene = destinations_.songs->open(charts_view::ChartEntry::from_chart(chart),
                                               std::move(local_path), engine::config::Mods{});
        // The opener may give no scene, and then the page simply stays where it is.
        if (scene) pending.set_next_scene(t, std::move(scene));
      }
    }
  }
  return {};
}

// Lays the results out from top to bottom with y as a running position in content coordinates, and
// returns the content's full size for the scroll view. Both lists must therefore advance y for
// hidden cards too.
Vec2 SearchPage::render_results(Ui& ui, float w, float t) {
  // Cards wholly outside the view are not drawn, and cannot be touched where they were
  // last drawn.
  const float top = scroll.y_scroller.offset, bottom = top + scroll.size.y;
  const auto shown = [&](float y, float h, ui::ShadowButton& button) {
    // With an offset of 0.5 and a view 1.0 high, a card at 0.3 of height 0.14 ends at 0.44 and is
    // skipped, while one at 0.4 ends at 0.54 and is drawn.
    if (y + h >= top && y <= bottom) return true;
    button.inner.quad.reset();
    button.inner.pressing.reset();
    return false;
  };
  float y = 0.02f, top_y = 0;
  // A failed search keeps the lists it had, under the line that says it failed.
  if (search_failed) {
    const Rect line = ui.text(kFailed).pos(0, 0).size(0.5f).color(white(0.7f)).draw();
    // Both are moved, because the players' heading starts at top_y and the charts' heading at y.
    top_y = y = line.h + 0.04f;
  }
  if (!users.empty()) {
    const Rect heading = ui.text("Players").pos(0, top_y).size(0.5f).color(white(0.7f)).draw();
    y = top_y + heading.h + 0.04f;
    for (UserResult& u : users) {
      if (!shown(y, 0.14f, u.button)) {
        // The step is the card's 0.14 plus a gap of 0.015, the same as for a drawn card, so
        // scrolling does not shift the later ones.
        y += 0.155f;
        continue;
      }
      const Rect card{0, y, w, 0.14f};
      const float cy = card.y + card.h / 2;
      u.button.render(ui, card, t, [&](Ui& c, const Path& path) {
        c.fill_path(path, black(0.35f));
        auto& cache = client::user_cache();
        std::optional<framework::Texture2D> picture;
        // There are three cases: no answer from the cache leaves picture empty, an answer without
        // a picture uses the stock user icon, and otherwise the avatar's texture is drawn.
        if (auto avatar = cache.avatar(u.user.id))
          picture = *avatar ? (*avatar)->texture() : icons->user.texture();
        c.avatar(card.x + 0.09f, cy, 0.055f, t, {ui::AvatarSource::Kind::Plain, picture});
        Color name_color = client::user_name_color(u.user.badges);
        name_color.a = 1;
        c.text(u.user.name)
            .pos(card.x + 0.2f, cy - 0.045f)
            .anchor(0, 0.5f)
            .size(0.45f)
            .color(name_color)
            .draw();
        c.text(user_line(u.user))
            .pos(card.x + 0.2f, cy + 0.035f)
            .anchor(0, 0.5f)
            .size(0.35f)
            .color(white(0.6f))
            .draw();
      });
      y += 0.155f;
    }
    y += 0.03f;
  }
  if (!charts.empty()) {
    const Rect heading = ui.text("Charts").pos(0, y).size(0.5f).color(white(0.7f)).draw();
    y += heading.h + 0.02f;
    for (ChartResult& c : charts) {
      // settle() runs for hidden charts too, whereas notify() is reached just by those about to be
      // drawn.
      c.illustration.settle(t);
      if (!shown(y, 0.17f, c.button)) {
        y += 0.185f;
        continue;
      }
      c.illustration.notify();
      const Rect card{0, y, w, 0.17f};
      c.button.render(ui, card, t, [&](Ui& u, const Path& path) {
        u.fill_path(path, ui::Shading(c.illustration.texture.texture(), card));
        u.fill_path(path, black(0.55f));
      });
      const Rect name =
          ui.text(c.chart.name).pos(0.02f, y + 0.015f).size(0.5f).max_width(w - 0.04f).color(white(1)).draw();
      // Placed from the rectangle the name was drawn in, so the line follows the name's real
      // height.
      ui.text(chart_line(c.chart))
          .pos(0.02f, name.y + name.h + 0.015f)
          .size(0.35f)
          .color(white(0.75f))
          .draw();
      y += 0.185f;
    }
  }
  // An empty query, as before the first search, shows no message, and a failed search already has
  // its own line.
  if (users.empty() && charts.empty() && !query.empty() && !search_failed)
    ui.text("Nothing found").pos(0, 0).size(0.5f).color(white(0.7f)).draw();
  return {w, y + 0.02f};
}

support::Result<void> SearchPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float a = ui.aspect;
  // The bottom edge works out at aspect - 0.03: an aspect of 0.5625 gives y = -0.4125 and h =
  // 0.945, ending at 0.5325.
  const Rect p{-0.7f, 0.15f - a, 1.67f, 2 * a - 0.18f};
  state.fader.apply(ui, t, [&](Ui& u) {
    u.fill_path(ui::rounded_rect_path(p, 0.005f), black(0.4f));
    const Rect title = u.text("Search").pos(p.x + 0.03f, p.y + 0.03f).size(0.8f).color(white(1)).draw();
    const Rect bar{p.x + 0.03f, title.y + title.h + 0.03f, p.w - 0.06f, 0.1f};
    search_btn.render_flat(u, bar, t, ui::TextLabel{query.empty() ? kHint : query, bar, false, 0.55f, bar.h});
    const float w = p.w - 0.06f;
    // The list begins 0.13 under the bar's top, which is the bar's 0.1 and a gap of 0.03, and
    // stops 0.03 above the panel's bottom edge.
    const float h = (p.y + p.h) - (bar.y + 0.13f) - 0.03f;
    // Must come before the scroll view is rendered, since render_results() reads scroll.size to
    // decide which cards are in view.
    scroll.set_size(w, h);
    u.with(ui::Mat3::translation(p.x + 0.03f, bar.y + 0.13f),
           [&](Ui& v) { scroll.render(v, [&](Ui& c) { return render_results(c, w, t); }); });
  });
  pending.render(ui, t);
  // Drawn last, over everything else, under the same two tasks that make touch() swallow input.
  if (search_task || import_task) ui.loading_overlay(t);
  return {};
}

}  // namespace tarvo::page::search

namespace tarvo::page::home {

PageMaker search_page_destination(icons::SharedIcons icons, SceneMaker profile,
                                  std::shared_ptr<scene::SongSceneOpener> songs) {
  // The maker can be called more than once, so each page gets copies of the captures. The null
  // root makes the page import into data_root().
  return [icons = std::move(icons), profile = std::move(profile),
          songs = std::move(songs)](SharedState&) -> support::Result<std::unique_ptr<Page>> {
    return std::make_unique<search::SearchPage>(icons, search::SearchDestinations{profile, songs, nullptr});
  };
}

}  // namespace tarvo::page::home

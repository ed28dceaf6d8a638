// The library page: construction, the page operations, the layout of the tab strip and
// the bar above the grid, the menus and the touch dispatch.

#include "app/page/library/page.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "service/client/model/permissions.h"
#include "service/data/data.h"
#include "app/page/home.h"
#include "page/library/internal.h"
#include "ui/colors.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "support/thread.h"

namespace tarvo::page::library {

namespace {

using framework::Color;
using framework::Rect;
using ui::Path;
using ui::Ui;

using ui::black;
using ui::white;
// The filled star of a shown collection.
constexpr Color kStarTint{1.0f, 0.757f, 0.027f, 1.0f};

Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

void fill_icon(Ui& ui, Rect r, const engine::SharedTexture& icon, Color tint = white(1)) {
  ui.fill_rect(r, ui::Shading(icon.texture(), r, engine::ScaleType::Fit, tint));
}

std::string local_label() { return tr("local"); }
std::string ranked_label() { return tarvo::common::module_l10n().format("chart-ranked").str(); }
std::string special_label() { return tarvo::common::module_l10n().format("chart-special").str(); }
std::string unstable_label() { return tarvo::common::module_l10n().format("chart-unstable").str(); }
std::string popular_label() { return tr("popular"); }

tabs::Tabs<LibraryTab> make_tabs(const icons::SharedIcons& icons,
                                 const std::array<engine::SharedTexture, 8>& ranks, const LibraryEnv& env) {
  using Label = std::string (*)();
  const std::array<std::pair<Label, LibraryTabKind>, 5> kinds{{{local_label, LibraryTabKind::Local},
                                                               {ranked_label, LibraryTabKind::Ranked},
                                                               {special_label, LibraryTabKind::Special},
                                                               {unstable_label, LibraryTabKind::Unstable},
                                                               {popular_label, LibraryTabKind::Popular}}};
  std::vector<std::pair<Label, LibraryTab>> entries;
  for (const auto& [label, kind] : kinds) {
    LibraryTab tab{charts_view::ChartsView(icons, ranks), kind};
    tab.view.refresh_hint = kind != LibraryTabKind::Local;
    tab.view.opener = env.songs;
    tab.view.root = env.root;
    entries.emplace_back(label, std::move(tab));
  }
  return tabs::Tabs<LibraryTab>(std::move(entries));
}

// Nothing joins the thread, so body must own or keep alive all it uses. A failed start is returned
// and body does not run.
support::Result<void> start_detached(std::function<void()> body) {
  auto thread = support::spawn_thread([body = std::move(body)] {
    support::install_thread_signal_stack();
    body();
  });
  if (!thread) return std::unexpected(std::move(thread).error());
  thread->detach();
  return {};
}

}  // namespace

// Maps the enum values 1 to 3 onto 0 to 2 and the rest onto -1: value 2 gives 1, value 4 gives -1.
std::int32_t query_type(LibraryTabKind kind) {
  const auto v = static_cast<std::int32_t>(kind);
  return v >= 1 && v <= 3 ? v - 1 : -1;
}

support::Result<std::unique_ptr<LibraryPage>> LibraryPage::create(
    icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons, LibraryEnv env) {
  return std::make_unique<LibraryPage>(std::move(icons), std::move(rank_icons), std::move(env));
}

// rate and tabs read icon_set, ranks and env before these are moved into the members. Members are
// initialised in the order the class declares them, so icons, rank_icons and env_ must stay
// declared after rate and tabs.
LibraryPage::LibraryPage(icons::SharedIcons icon_set, std::array<engine::SharedTexture, 8> ranks,
                         LibraryEnv env)
    : rate(true, icon_set ? icon_set->star : engine::SharedTexture{}),
      tabs(make_tabs(icon_set, ranks, env)),
      icons(std::move(icon_set)),
      rank_icons(std::move(ranks)),
      env_(std::move(env)) {
  // Hooks the caller left empty get defaults. The terms pointer has to be filled before fetch_done
  // is read through it below.
  if (!env_.start_thread) env_.start_thread = start_detached;
  if (!env_.clock) env_.clock = support::UtcTime::now;
  if (!env_.root) env_.root = &data_root();
  if (!env_.terms) env_.terms = &scene::process_terms();
  terms_seen = env_.terms->fetch_done->load();
  fav_menu.close_on_select = false;
  select_menu.set_options({tr("multi-select-all"), tr("multi-select-invert")});
}

Label LibraryPage::label() { return tr("label"); }

// While one of these tasks is set, touch swallows input and render_top draws an overlay; a new
// task has to be added in both places.
bool LibraryPage::busy() const {
  return sync_task || export_job || create_fav_task || fav_edit_task || cloud_update_task ||
         collection_refresh_task;
}

// Zero for the Local tab, whose list has no pages, even when page_total still holds the count of
// an online list.
std::uint64_t LibraryPage::page_count() const {
  return tabs.tabs[tabs.selected].content.kind == LibraryTabKind::Local ? 0 : page_total;
}

// The type inside the any selects the case: a bool tells whether the chart was deleted and counts
// only while grid() has a transit, a ShowCollection switches the shown collection. Other types are
// ignored.
support::Result<void> LibraryPage::on_result(std::any result, SharedState& state) {
  if (const bool* deleted = std::any_cast<bool>(&result); deleted && grid().transit)
    grid().returned(*deleted, state.t);
  if (const auto* shown = std::any_cast<ShowCollection>(&result)) {
    collection = shown->index;
    check_collection(state);
    chart_list(state);
  }
  return {};
}

support::Result<void> LibraryPage::enter(SharedState& state) {
  if (collections_seen.take()) chart_list(state);
  return {};
}

NextPage LibraryPage::next_page() {
  if (!next) return next_page::None{};
  NextPage out = std::move(*next);
  // Moving out of an optional leaves it engaged; without the reset the next call would hand out a
  // moved-from page.
  next.reset();
  return out;
}

play::scene::NextScene LibraryPage::next_scene(SharedState&) {
  auto scene = grid().take_ready_scene();
  if (!scene) return play::scene::next::None{};
  return play::scene::next::Push{std::move(scene)};
}

// The labels contain the present order and direction, so this has to run again after either
// changes.
void LibraryPage::set_order_menu() {
  order_menu.set_options({tr("order-by", l10n::L10nArgs().set("order", scene::label(order))),
                          tr(order_desc ? "order-desc" : "order-asc")});
}

// A collection without an id counts as the user's own, signed in or not. One with an id needs a
// known owner equal to the signed-in user; if either is unknown the answer is no.
bool LibraryPage::collection_is_mine(std::size_t index) const {
  auto data = data::get_data();
  auto entry = data->collection_at(index, *env_.root);
  if (!entry) return false;
  const data::LocalCollection& c = **entry;
  if (!c.id) return true;
  if (!c.owner || !data->me) return false;
  return *c.owner == data->me->id;
}

// Builds the labels for fav_menu and, in step, fav_menu_targets: entry i of both describes the
// same collection, so they must be filled and skipped together. Without a selected chart it
// returns nothing and leaves the old targets alone.
std::optional<std::vector<std::string>> LibraryPage::fav_folder_options() {
  const auto& selection = grid().selection;
  if (!selection || selection->empty()) return std::nullopt;
  fav_menu_targets.clear();
  std::vector<std::string> labels;
  auto data = data::get_data();
  const std::optional<std::int32_t> me = data->me ? std::optional(data->me->id) : std::nullopt;
  for (const support::Uuid& uuid : data->collection_uuids) {
    auto entry = data->collection(uuid, *env_.root);
    if (!entry) continue;
    const data::LocalCollection& c = **entry;
    // The test for me is needed because two empty optionals compare equal: signed out, a
    // collection with an unknown owner would pass as the user's own.
    if (c.id && !(me && c.owner == me)) continue;
    // True when the collection holds all selected charts: with a and b selected, {a, b, c} is
    // ticked and {a} is not. Paths decide, not infos. An empty selection, which would also give
    // true, was turned away above.
    const bool all = std::all_of(selection->begin(), selection->end(), [&](const data::ChartRef& key) {
      return std::any_of(c.charts.begin(), c.charts.end(),
                         [&](const data::ChartRef& r) { return r.path == key.path; });
    });
    fav_menu_targets.emplace_back(uuid, all);
    labels.push_back(fmt::format("{} {}", all ? "\u2713" : " ", c.name));
  }
  return labels;
}

// ---- Drawing -----------------------------------------------------------------------

support::Result<void> LibraryPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float top = ui.aspect;
  const LibraryTabKind kind = selected_tab().kind;
  const bool online = kind != LibraryTabKind::Local;
  // The grid's place, measured from the screen edges at -top and top. With an aspect of 0.5 it
  // runs from y -0.35 to 0.47, leaving 0.15 above it for the bar; online tabs give up 0.08 at the
  // bottom for the pager.
  Rect r{-0.7f, 0.15f - top, 1.67f, 2 * top - 0.18f};
  if (online) r.h -= 0.08f;

  state.fader.apply(
      ui, t, [&](Ui& u) { tabs.render(u, t, r, [&](Ui& c, LibraryTab& tab) { tab.view.render(c, r, t); }); });
  // Popular has no bar, so touch_controls returns before trying the bar's buttons on that tab.
  if (kind != LibraryTabKind::Popular) state.fader.apply(ui, t, [&](Ui& u) { render_top_bar(u, state, r); });
  if (online) state.fader.apply(ui, t, [&](Ui& u) { render_pager(u, state, r); });

  order_key_menu.render(ui, t, 1);
  order_menu.render(ui, t, 1);
  // Placing a menu needs the Ui, so a flag asks for it and render opens it. exchange clears the
  // flag as it reads it; otherwise the menu would be shown anew on each frame.
  if (std::exchange(open_order_key_menu, false)) {
    const auto it = std::find(order_keys.begin(), order_keys.end(), order);
    // order may be missing from order_keys, for example Rating with the keys of the Local tab;
    // then no entry is marked.
    order_key_menu.selected =
        it == order_keys.end() ? popup::kNoSelection : static_cast<std::uint64_t>(it - order_keys.begin());
    std::vector<std::string> labels;
    for (scene::ChartOrder o : order_keys) labels.push_back(scene::label(o));
    order_key_menu.set_options(std::move(labels));
    // The menu's rect is turned back into local coordinates; going 0.32 to the left leaves a gap
    // of 0.02 beside a menu 0.3 wide.
    const framework::Vec2 at = ui.to_local(order_menu.rect.x - 0.32f, order_menu.rect.y);
    order_key_menu.show(ui, t, {at.x, at.y, 0.3f, 0.4f});
  }
  select_menu.render(ui, t, 1);
  multi_menu.render(ui, t, 1);
  if (std::exchange(open_fav_menu, false)) {
    fav_menu.selected = popup::kNoSelection;
    const framework::Vec2 at = ui.to_local(multi_menu.rect.x - 0.32f, multi_menu.rect.y);
    fav_menu.show(ui, t, {at.x, at.y, 0.3f, 0.4f});
  }
  fav_menu.update(t);
  fav_menu.render(ui, t, 1);
  tags.render(ui, t);
  rate.render(ui, t);
  return {};
}

// Lays the buttons out from right to left: x is the left edge of the next one and starts so that
// the first ends flush with the grid's right edge.
void LibraryPage::render_top_bar(Ui& ui, SharedState& state, Rect r) {
  const float t = state.t;
  const float top = ui.aspect;
  // With r.y at 0.15 - top this comes to 0.09 whatever the aspect, and the bar ends 0.02 above the
  // grid.
  const float s = top + r.y - 0.06f;
  const float y0 = 0.04f - top;
  const LibraryTabKind kind = selected_tab().kind;
  const bool multi = grid().selection.has_value();
  const Rect menu_bounds{-0.97f, 0.05f - top, 1.94f, 2 * top - 0.1f};
  float x = r.x + r.w - s;

  // Light buttons are white with a black icon unless another tint is given; the others
  // translucent black with the icon untinted.
  const auto icon_button = [&](ui::ShadowButton& b, const engine::SharedTexture& icon, bool light,
                               std::optional<Color> tint = std::nullopt) {
    const Rect br{x, y0, s, s};
    b.render(ui, br, t, [&](Ui& u, const Path& p) {
      u.fill_path(p, light ? white(1) : black(0.4f));
      fill_icon(u, grown(br, -0.01f), icon, tint ? *tint : light ? black(1) : white(1));
    });
    // Returns this button's own left edge, read before x moves on, so a menu can be aligned under
    // it.
    const float at = x;
    x -= s + 0.02f;
    return at;
  };

  if (multi) {
    const float menu_x = icon_button(multi_menu_btn, icons->mod, true);
    if (std::exchange(open_multi_menu, false)) {
      multi_menu.bounds = ui.rect_to_global(menu_bounds);
      multi_menu.close_on_select = false;
      multi_menu.selected = popup::kNoSelection;
      multi_menu.show(ui, t, {menu_x, y0 + s + 0.02f, 0.35f, 0.4f});
    }
    const std::string status =
        tr("multi-select-status", l10n::L10nArgs().set("count", grid().selection->size()));
    const float w = ui.text(status).size(0.5f).measure().w + 0.1f;
    // x allowed for a button s wide. Moving it left by the extra width keeps the right edge in
    // place: with w 0.3 and s 0.09 it shifts by 0.21.
    x -= w - s;
    const Rect br{x, y0, w, s};
    multi_status_btn.render(ui, br, t, [&](Ui& u, const Path& p) {
      u.fill_path(p, white(1));
      fill_icon(u, {br.x + 0.01f, br.y + (s - 0.05f) / 2, 0.05f, 0.05f}, icons->select, black(1));
      u.text(status)
          .pos(br.x + 0.06f + (br.w - 0.06f) / 2, br.y + s / 2)
          .anchor(0.5f, 0.5f)
          .size(0.5f)
          .color(black(1))
          .draw();
    });
    if (std::exchange(open_select_menu, false)) {
      select_menu.bounds = ui.rect_to_global(menu_bounds);
      select_menu.selected = popup::kNoSelection;
      select_menu.show(ui, t, {menu_x, y0 + s + 0.02f, 0.3f, 0.2f});
    }
    x -= 0.02f + s;
    icon_button(multi_exit_btn, icons->close, true);
  }
  if (kind == LibraryTabKind::Ranked || kind == LibraryTabKind::Special || kind == LibraryTabKind::Unstable) {
    icon_button(filter_btn, icons->filter, false);
  } else if (kind == LibraryTabKind::Local && !multi) {
    icon_button(import_btn, icons->plus, false);
    if (collection)
      icon_button(favorites_btn, icons->star, true, kStarTint);
    else
      icon_button(favorites_btn, icons->star_outline, false);
  }
  const float order_x = icon_button(order_btn, icons->order, false);
  if (std::exchange(open_order_menu, false)) {
    // Kept in a member because the key menu, opened later, lists these same keys. The Local tab is
    // not offered Rating.
    order_keys =
        kind == LibraryTabKind::Local
            ? std::vector{scene::ChartOrder::Time, scene::ChartOrder::Name, scene::ChartOrder::Difficulty}
            : std::vector{scene::ChartOrder::Time, scene::ChartOrder::Rating, scene::ChartOrder::Name,
                          scene::ChartOrder::Difficulty};
    order_menu.close_on_select = false;
    set_order_menu();
    order_menu.bounds = ui.rect_to_global(menu_bounds);
    order_menu.selected = popup::kNoSelection;
    order_menu.show(ui, t, {order_x, y0 + s + 0.02f, 0.35f, 0.2f});
  }

  Rect box{order_x - 0.55f, y0, 0.53f, s};
  // Without text there is no clear button, so the box gives up that width on the left and keeps
  // its right edge, 0.02 from the order button.
  if (search.empty()) {
    box.x += s;
    box.w -= s;
  }
  const float icon = s - 0.02f;
  search_btn.render(ui, box, t, [&](Ui& u, const Path& p) {
    u.fill_path(p, black(0.4f));
    float ix = box.x + 0.01f;
    if (!search.empty()) {
      const Rect clear{ix, y0 + 0.01f, icon, icon};
      fill_icon(u, clear, icons->close);
      search_clear_btn.set(u, clear);
      ix += icon;
    }
    fill_icon(u, {ix, y0 + 0.01f, icon, icon}, icons->search);
    const float text_x = ix + icon + 0.01f;
    u.text(search)
        .pos(text_x, y0 + 0.01f + icon / 2)
        .anchor(0, 0.5f)
        .size(0.6f)
        .color(white(1))
        .max_width(box.x + box.w - (ix + icon) - 0.02f)
        .draw();
  });
  // Drops the area of a clear button that is no longer drawn, so that touches cannot hit it.
  if (search.empty()) search_clear_btn.quad.reset();
}

// page counts from 0 and is shown plus one, so page 0 of 3 is named as 1 of 3. The row sits in the
// 0.08 that render took from the grid.
void LibraryPage::render_pager(Ui& ui, SharedState& state, Rect r) {
  const float t = state.t;
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h + 0.034f;
  // Before the first page has come, or when the list has none, there is no page to name.
  if (page_count() > 0)
    ui.text(tr("page", l10n::L10nArgs().set("current", page + 1).set("total", page_count())))
        .pos(cx, cy)
        .anchor(0.5f, 0)
        .size(0.5f)
        .color(white(1))
        .draw();
  const auto pager_button = [&](ui::ShadowButton& b, const char* key, float x) {
    const std::string text = tr(key);
    Rect m = ui.text(text).pos(x, cy).anchor(0.5f, 0).size(0.5f).measure();
    const Rect br = grown(m, 0.024f);
    b.render_flat(ui, br, t, [&](Ui& u, const Path&) {
      u.text(text).pos(x, cy).anchor(0.5f, 0).size(0.5f).color(white(1)).draw();
    });
  };
  pager_button(prev_page_btn, "prev-page", cx - 0.3f);
  pager_button(next_page_btn, "next-page", cx + 0.3f);
}

support::Result<void> LibraryPage::render_top(Ui& ui, SharedState& state) {
  const float t = state.t;
  charts_view::render_transit(grid(), ui, t);
  if (sync_task) ui.loading_overlay(t);
  if (export_job)
    ui.loading_overlay_text(
        tr("multi-exporting",
           l10n::L10nArgs().set("current", export_progress->load()).set("total", export_total)),
        t);
  if (create_fav_task || fav_edit_task || cloud_update_task || collection_refresh_task) ui.loading_overlay(t);
  return {};
}

// ---- Touches -------------------------------------------------------------------------

support::Result<bool> LibraryPage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  if (busy()) return true;
  if (charts_view::pick_mode) {
    auto used = grid().touch(touch, t);
    if (!used) return std::unexpected(std::move(used).error());
    return true;
  }
  // Submenus come before the menus they open beside, so with both on screen the submenu gets the
  // touch. A menu being dismissed still catches it, and nothing behind it reacts.
  for (popup::Popup* menu : {&order_key_menu, &order_menu, &fav_menu, &multi_menu, &select_menu})
    if (menu->shown || menu->dismissing) {
      (void)menu->touch(touch, t);
      return true;
    }
  if (tags.touch(touch, t)) return true;
  if (rate.touch(touch, t)) return true;
  // While a chart is in transit, touches are swallowed so that neither the grid nor the bar starts
  // something else.
  if (grid().transit) return true;
  auto used = grid().touch(touch, t);
  if (!used) return std::unexpected(std::move(used).error());
  if (*used) return true;
  // On the clock the strip is drawn with: the real time runs on while another scene covers
  // this one, so a switch stamped with it would never finish on screen.
  if (tabs.touch(touch, t)) return true;
  return touch_controls(touch, state);
}

support::Result<bool> LibraryPage::touch_controls(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  const LibraryTabKind kind = selected_tab().kind;
  const bool multi = grid().selection.has_value();
  if (kind != LibraryTabKind::Local) {
    if (prev_page_btn.touch(touch, t)) {
      if (page > 0) {
        --page;
        load_online(state);
      }
      return true;
    }
    if (next_page_btn.touch(touch, t)) {
      // Pages run from 0 up to one less than the count, so with 3 pages the last step is from 1 to
      // 2. Adding to page avoids subtracting from an unsigned count that may be 0, which would
      // wrap.
      if (page + 1 < page_count()) {
        ++page;
        load_online(state);
      }
      return true;
    }
  }
  // The clear button lies inside the search box, so it is tried first, and a touch over it that
  // has not yet triggered it must not press the box either.
  const auto search_controls = [&]() -> bool {
    if (!search.empty() && search_clear_btn.touch(touch)) {
      ui::play_button_sound();
      search.clear();
      reload_list(state);
      return true;
    }
    const bool on_clear = search_clear_btn.contains(touch.position) && !search.empty();
    if (!on_clear && search_btn.touch(touch, t)) {
      ui::request_input("search", {.text = search});
      return true;
    }
    return false;
  };
  if (kind == LibraryTabKind::Ranked || kind == LibraryTabKind::Special || kind == LibraryTabKind::Unstable) {
    if (search_controls()) return true;
    if (filter_btn.touch(touch, t)) {
      if (filter_uses_tags)
        tags.open(t);
      else
        rate.open(t);
      return true;
    }
  } else if (kind == LibraryTabKind::Local) {
    // render_top_bar does not draw the import and favorites buttons during selection, so their old
    // areas must not be tried then.
    if (!multi && import_btn.touch(touch, t)) {
      ui::request_file("_import");
      return true;
    }
    if (!multi && favorites_btn.touch(touch, t)) {
      if (!env_.favorites) {
        ui::post_message(tarvo::page::home::module_l10n().format("not-opened").str(), 2,
                         ui::MessageKind::Info);
        return true;
      }
      auto made = env_.favorites(icons, rank_icons, collection, std::nullopt);
      if (!made) return std::unexpected(std::move(made).error());
      next = NextPage(next_page::Push{std::move(*made)});
      return true;
    }
    if (search_controls()) return true;
  }
  if (kind == LibraryTabKind::Popular) return false;
  if (multi) {
    if (multi_menu_btn.touch(touch, t)) {
      // Kept in step with the labels, so a chosen index finds its key here. multi-delete goes
      // last, which leaves the other indices the same whether or not it is offered.
      multi_menu_keys = {"multi-export", "multi-create-fav", "multi-manage-fav"};
      if (grid().can_reorder) multi_menu_keys.push_back("multi-delete");
      std::vector<std::string> labels;
      for (const std::string& key : multi_menu_keys) labels.push_back(tr(key));
      multi_menu.set_options(std::move(labels));
      open_multi_menu = true;
      return true;
    }
    if (multi_status_btn.touch(touch, t)) {
      open_select_menu = true;
      return true;
    }
    if (multi_exit_btn.touch(touch, t)) {
      // Selection mode is the optional having a value, not the selection being non-empty, so
      // leaving it takes reset, not clear.
      grid().selection.reset();
      return true;
    }
  }
  if (order_btn.touch(touch, t)) {
    open_order_menu = true;
    return true;
  }
  return false;
}

}  // namespace tarvo::page::library

namespace tarvo::page::home {

// The returned maker can run more than once: its captures are const in the call, so icons and env
// are copied for each new page.
PageMaker library_page_destination(icons::SharedIcons icons, library::LibraryEnv env) {
  return [icons = std::move(icons),
          env = std::move(env)](SharedState& state) -> support::Result<std::unique_ptr<Page>> {
    auto made = library::LibraryPage::create(icons, state.rank_icons, env);
    if (!made) return std::unexpected(std::move(made).error());
    return std::unique_ptr<Page>(std::move(*made));
  };
}

}  // namespace tarvo::page::home

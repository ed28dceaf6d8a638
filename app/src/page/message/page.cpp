// The messages page: its jobs, touches, per-frame update and drawing.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include <fmt/format.h>

#include "app/charts_view.h"
#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/read.h"
#include "service/data/data.h"
#include "app/kit/helpers.h"
#include "app/page/message.h"
#include "app/kit/openers.h"
#include "engine/ext/links.h"
#include "l10n/local.h"
#include "log/log.h"
#include "ui/colors.h"
#include "ui/text.h"

// Shows a column of messages beside the text and action buttons of the chosen one. enter starts
// the first load, and pulling the list past its end asks for the next page; update takes the
// finished jobs and appends to the messages. touch selects a message or runs one of its actions,
// which may open a link, go to a profile or fetch a chart first. New scenes pass through
// scene_slot, from which next_scene hands them on. render also sizes the action buttons and places
// the touch areas, so touch works with what was last drawn.
QUIL_L10N_MODULE(tarvo::page::message, app_page_message)

namespace tarvo::page::message {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using support::Result;
using ui::Path;
using ui::Ui;

constexpr std::string_view kTarget = "tarvo::page::message";
constexpr float kRowH = 0.09f, kRowGap = 0.014f, kListW = 0.47f;
constexpr float kContentW = 1.31f;

using ui::black;
using ui::white;

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

}  // namespace

asio::awaitable<Result<std::vector<client::Message>>> load_messages(std::optional<support::UtcTime> before) {
  auto builder = client::request(http::Method::Get, "/message/list");
  if (before) builder.query("before", before->to_text());
  auto answer = co_await client::send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return client::read_list<client::Message>(answer->body);
}

asio::awaitable<Result<client::Chart>> fetch_action_chart(std::int32_t id) {
  // fetch yields a handle to the chart inside its Result, hence the double dereference: the caller
  // gets a Chart value of its own.
  auto chart = co_await client::fetch<client::Chart>(id);
  if (!chart) co_return std::unexpected(std::move(chart).error());
  co_return **chart;
}

// Gives for example "2024-03-05 14:07", 16 characters, well within the buffer. When the time can't
// be converted to local time, the time's own text form is shown instead.
std::string local_time_text(const support::UtcTime& time) {
  const std::time_t seconds = static_cast<std::time_t>(time.seconds);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return time.to_text();
  char out[64];
  const std::size_t n = std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &local);
  return std::string(out, n);
}

MessagePage::MessagePage(icons::SharedIcons icon_set, home::SceneMaker profile,
                         std::shared_ptr<scene::SongSceneOpener> songs)
    : icons(std::move(icon_set)), profile_(std::move(profile)), songs_(std::move(songs)) {}

Label MessagePage::label() { return tr("label"); }

// The time of the last message held is the cursor for the next page; with none held, no "before"
// is sent. Callers check load_task first, since emplace would replace a load that is still
// running.
void MessagePage::start_load() {
  std::optional<support::UtcTime> before;
  if (messages && !messages->empty()) before = messages->back().message.time;
  load_task.emplace(load_messages(before));
}

support::Result<void> MessagePage::enter(SharedState&) {
  if (!load_task) start_load();
  return {};
}

play::scene::NextScene MessagePage::next_scene(SharedState& state) { return scene_slot.take(state); }

support::Result<void> MessagePage::update(SharedState& state) {
  const float t = state.t;
  // Read before the scroll views' update, which clears the pull.
  if (list_scroll.pulled_end() && !load_task) start_load();
  list_scroll.update(t);
  content_scroll.update(t);
  if (load_task) {
    if (auto result = load_task->take()) {
      load_task.reset();
      if (!*result) {
        // A failed load leaves the messages as they were, so a later pull asks for the same page
        // again.
        show_error(support::Error(result->error()).context(tr("load-msg-fail")));
      } else {
        // messages stays null until a load succeeds. render relies on this to tell "not loaded
        // yet" from "no messages".
        if (!messages) messages.emplace();
        // New items go at the end, so the index in selected still names the same message.
        for (client::Message& m : **result) messages->push_back(MessageItem{std::move(m)});
      }
    }
  }
  if (chart_task) {
    if (auto result = chart_task->take()) {
      chart_task.reset();
      if (!*result)
        show_error(result->error());
      else
        take_chart(std::move(**result), state);
    }
  }
  return {};
}

// Looks for a local chart with the same id and passes its folder and mods to the song scene.
// Without one, the scene is opened with no path and default mods.
void MessagePage::take_chart(client::Chart chart, SharedState& state) {
  std::optional<std::string> path;
  engine::config::Mods mods{};
  {
    auto data = data::get_data();
    for (const data::LocalChart& local : data->charts) {
      if (local.info.id != chart.id) continue;
      path = local.local_path;
      mods = local.mods;
      break;
    }
  }
  if (!songs_) {
    QUIL_WARN(kTarget, "no song scene can be opened for chart {}", chart.id);
    return;
  }
  auto scene = songs_->open(charts_view::ChartEntry::from_chart(chart), std::move(path), mods);
  // With no scene returned, the slot is left alone and the page stays.
  if (scene) scene_slot.set_next_scene(state.t, std::move(scene));
}

// Tries the kinds of command in turn. Opening a link or a profile is finished here, while a chart
// has to be fetched first and goes on in take_chart.
support::Result<void> MessagePage::handle_action(std::string_view action, SharedState& state) {
  const client::MessageCommand command = client::parse_message_action(action);
  if (const auto* url = std::get_if<client::OpenUrl>(&command)) return engine::open_url(url->url, *opener);
  if (const auto* user = std::get_if<client::OpenUser>(&command)) {
    if (!profile_) {
      QUIL_WARN(kTarget, "no profile scene can be opened for user {}", user->id);
      return {};
    }
    auto scene = profile_(user->id, state);
    if (!scene) return std::unexpected(std::move(scene).error());
    scene_slot.set_next_scene(state.t, std::move(scene).value());
    return {};
  }
  if (const auto* chart = std::get_if<client::OpenChart>(&command)) {
    chart_task.emplace(fetch_action_chart(chart->id));
    return {};
  }
  // The remaining alternative must be ActionWarning, as std::get throws for any other. A new kind
  // of command needs its own branch above this line.
  const auto& warning = std::get<client::ActionWarning>(command);
  std::fprintf(stderr, "%s\n", warning.text.c_str());
  return {};
}

// Tapping the open message closes it. Opening one may raise the stored check time to the message's
// time; the record is written only if it was raised, so opening an older message costs no save.
// The index must be within messages, which must not be null.
support::Result<bool> MessagePage::select(std::size_t index) {
  if (selected == index) {
    selected.reset();
    return true;
  }
  const support::UtcTime opened = (*messages)[index].message.time;
  std::optional<support::UtcTime> raised;
  {
    auto data = data::get_data_mut();
    raised = client::raise_check_time(data->message_check_time, opened);
    if (raised) data->message_check_time = raised;
  }
  if (raised) {
    auto saved = data::save_data();
    // Returns before selected is set, so a failed save leaves the previous choice on show.
    if (!saved) return std::unexpected(std::move(saved).error());
  }
  selected = index;
  return true;
}

// The order decides who gets the touch. While a chart is being fetched nothing does, which also
// keeps a second fetch from replacing the first; while messages load, only the text scrolls. The
// list's scroller comes before its rows, so a touch it takes doesn't select a message as well.
support::Result<bool> MessagePage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  if (chart_task) return false;
  if (load_task) return content_scroll.touch(touch, t);
  if (list_scroll.touch(touch, t)) return true;
  if (messages) {
    for (std::size_t i = 0; i < messages->size(); ++i)
      if ((*messages)[i].button.touch(touch, t)) return select(i);
    if (selected) {
      const auto& actions = (*messages)[*selected].message.actions;
      // The buttons were sized by the last render, perhaps for another message. With 3 actions but
      // 1 button drawn so far, only the first is tested.
      const std::size_t n = std::min(actions.size(), action_buttons.size());
      for (std::size_t k = 0; k < n; ++k) {
        if (!action_buttons[k].touch(touch, t)) continue;
        auto done = handle_action(actions[k].action, state);
        if (!done) return std::unexpected(std::move(done).error());
        return true;
      }
    }
  }
  return content_scroll.touch(touch, t);
}

// Draws in the scroller's own coordinates and returns the full content size, so the scroller knows
// how far it can go.
Vec2 MessagePage::render_list(Ui& ui, float t) {
  const float view_top = list_scroll.y_scroller.offset;
  const float view_bottom = view_top + list_scroll.size.y;
  const float w = kListW - 2 * kRowGap;
  for (std::size_t i = 0; i < messages->size(); ++i) {
    MessageItem& item = (*messages)[i];
    // Rows are 0.09 high and start 0.104 apart: row 2 covers 0.208 to 0.298.
    const Rect r{kRowGap, float(i) * (kRowH + kRowGap), w, kRowH};
    // Rows out of view are not drawn and take no tap.
    if (r.y + r.h < view_top || r.y > view_bottom) {
      item.button.inner.quad.reset();
      continue;
    }
    const bool chosen = selected == i;
    item.button.render_flat(ui, r, t, [&](Ui& u, const Path& path) {
      u.fill_path(path, chosen ? white(1) : black(0.4f));
      u.text(one_line_text(u, item.message.title, 0.5f, r.w - 0.04f))
          .pos(r.x + 0.02f, r.y + r.h / 2)
          .anchor(0, 0.5f)
          .size(0.5f)
          .color(chosen ? Color{0.3f, 0.3f, 0.3f, 1} : white(1))
          .draw();
    });
  }
  // Counts hidden rows too: 10 messages give 0.014 + 10 * 0.104 = 1.054.
  return {w, kRowGap + float(messages->size()) * (kRowH + kRowGap)};
}

support::Result<void> MessagePage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float top = ui.aspect;
  // Both panels run from 0.15 below the top edge to 0.03 above the bottom one. With top at 0.5625
  // that is -0.4125 to 0.5325.
  const Rect list{-0.92f, -top + 0.15f, kListW, 2 * top - 0.18f};
  const Rect content{-0.41f, -top + 0.15f, 1.38f, 2 * top - 0.18f};
  state.fader.apply(ui, t, [&](Ui& u) {
    u.fill_path(ui::rounded_rect_path(list, 0.005f), black(0.4f));
    if (messages && !messages->empty()) {
      list_scroll.set_size(kListW, list.h - 0.014f);
      u.with(ui::Mat3::translation(list.x, list.y + 0.014f),
             [&](Ui& v) { list_scroll.render(v, [&](Ui& c) { return render_list(c, t); }); });
    } else if (messages) {
      u.text(tr("no-msg"))
          .pos(list.x + list.w / 2, list.y + list.h / 2)
          .anchor(0.5f, 0.5f)
          .size(0.8f)
          .color(white(1))
          .draw();
    }
    // Laid over the rows, which stay visible under it while touch ignores them.
    if (load_task) {
      u.fill_path(ui::rounded_rect_path(list, 0.005f), white(0.3f));
      u.loading(list.x + list.w / 2, list.y + list.h / 2, t, white(1));
    }
  });
  state.fader.apply(ui, t, [&](Ui& u) {
    u.fill_path(ui::rounded_rect_path(content, 0.005f), black(0.4f));
    if (!messages || !selected || *selected >= messages->size()) {
      action_buttons.clear();
      return;
    }
    const client::Message& m = (*messages)[*selected].message;
    // resize keeps the buttons already there, so a press in progress survives from frame to frame.
    action_buttons.resize(m.actions.size(), ui::ShadowButton(kButtonShadow));
    for (std::size_t k = 0; k < m.actions.size(); ++k) {
      // Buttons stack upwards from the lower right corner: the first starts at top - 0.16, the
      // second at top - 0.27.
      const Rect r{0.94f - 0.28f, top - 0.06f - 0.11f * float(k) - 0.1f, 0.28f, 0.1f};
      const std::string& name = m.actions[k].name;
      action_buttons[k].render_flat(u, r, t, [&](Ui& c, const Path& path) {
        c.fill_path(path, black(0.4f));
        c.text(name).pos(r.x + r.w / 2, r.y + r.h / 2).anchor(0.5f, 0.5f).size(0.5f).color(white(1)).draw();
      });
    }
    u.with(ui::Mat3::translation(-0.37f, content.y + 0.03f), [&](Ui& v) {
      const Rect title = v.text(m.title).pos(0, 0).size(0.9f).max_width(kContentW).multiline(true).draw();
      // Each part is placed by the measured height of the one before, so a title that wraps pushes
      // the rest down.
      float y = title.h + 0.017f;
      l10n::L10nArgs args;
      args.set("author", m.author);
      args.set("time", local_time_text(m.time));
      const Rect sub = v.text(module_l10n().format("subtitle", args).str())
                           .pos(0.01f, y)
                           .size(0.4f)
                           .color(white(0.7f))
                           .draw();
      y += sub.h + 0.016f;
      v.fill_rect({0, y, kContentW, 0.006f}, white(0.8f));
      y += 0.006f + 0.015f;
      // What is left of the panel after the 0.03 inset and the header; a taller header gives a
      // shorter scroll area.
      content_scroll.set_size(kContentW, content.h - 0.03f - y);
      v.with(ui::Mat3::translation(0, y), [&](Ui& s) {
        content_scroll.render(s, [&](Ui& c) {
          const Rect text =
              c.text(m.content).pos(0, 0).size(0.46f).max_width(kContentW).multiline(true).draw();
          return Vec2{kContentW, text.h + 0.04f};
        });
      });
    });
  });
  // Drawn after the panels and outside their fader, so the scene change and then the loading
  // overlay lie on top.
  scene_slot.render(ui, t);
  if (chart_task) ui.loading_overlay(t);
  return {};
}

}  // namespace tarvo::page::message

namespace tarvo::page::home {

PageMaker message_page_destination(icons::SharedIcons icons, SceneMaker profile,
                                   std::shared_ptr<scene::SongSceneOpener> songs) {
  return [icons = std::move(icons), profile = std::move(profile),
          songs = std::move(songs)](SharedState&) -> support::Result<std::unique_ptr<Page>> {
    // The captures are copied and not moved, so the maker can build the page any number of times.
    return std::make_unique<message::MessagePage>(icons, profile, songs);
  };
}

}  // namespace tarvo::page::home

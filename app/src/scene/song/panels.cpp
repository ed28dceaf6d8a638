// The contents of the song scene's side panels: the chart description editor with its
// bottom buttons, the leaderboard, the chart's information with its uploader and
// collaborators, and the mod switches. Each draws into its own scroll view.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "service/client/user_cache.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/kit/helpers.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/scene.h"
#include "app/kit/terms.h"
#include "support/saturate.h"
#include "ui/input.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace tarvo::scene {

namespace {

using framework::Color;
using framework::Vec2;
using ui::Rect;
using ui::Ui;

constexpr Color kDarkText{0.3f, 0.3f, 0.3f, 1};
constexpr Color kSwitchOff{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1};
// The mods panel: its inset from the panel's corner, its width, the gap under its title,
// the height of a row and the switch within a row.
constexpr float kModsInset = 0.03f, kModsWidth = 0.77f, kModsTitleGap = 0.02f, kModRow = 0.15f;
// Centred in the row's height: 0.03 above, 0.09 of switch and 0.03 below make the 0.15 of kModRow.
// Its right edge is 0.04 short of the panel width.
constexpr Rect kModSwitch{kModsWidth - 0.24f, 0.03f, 0.2f, 0.09f};

// Looks the key up in the common texts, not in the song scene's own as song::tr does.
std::string common_text(std::string_view key) { return common::module_l10n().format(key).str(); }

// A flat white button with a dark label.
void flat_label(ui::ShadowButton& button, Ui& ui, Rect r, float t, std::string text) {
  const ui::TextLabel label = ui::ShadowButton::text_label(std::move(text), r, true, 0.6f, r.h);
  button.render_flat(ui, r, t, label);
}

// The avatar of `user` centred at (0.06, 0.06) with its button over it; the spinner while
// the user is not fetched, the default picture when they have none.
void user_avatar(Ui& ui, std::int32_t user, float rt, const engine::SharedTexture& fallback,
                 ui::RectButton& button) {
  ui::AvatarSource source;
  // Absence has two levels here: an empty outer optional means not fetched and leaves the source
  // without a texture, while an empty inner value takes the fallback.
  if (auto avatar = client::user_cache().avatar(user))
    source.texture = *avatar ? (*avatar)->texture() : fallback.texture();
  (void)ui.avatar(0.06f, 0.06f, 0.05f, rt, source);
  button.set(ui, {0.01f, 0.01f, 0.1f, 0.1f});
}

}  // namespace

// The tags a and b give "#a #b"; an empty list gives an empty string.
std::string join_tags(const std::vector<std::string>& tags) {
  std::string out;
  for (const std::string& tag : tags) {
    if (!out.empty()) out += ' ';
    out += '#';
    out += tag;
  }
  return out;
}

void keep_uncaptured_touches(Ui& ui, const ui::Scroll& scroll) {
  // Only touches that start outside the scroll view are dropped. Those in a later phase stay, so a
  // drag that began inside goes on when the finger leaves the view.
  std::erase_if(ui.ensure_touches(), [&](const framework::Touch& touch) {
    return touch.phase == framework::TouchPhase::Started && !scroll.contains(touch.position);
  });
}

engine::config::Mods toggle_mod(engine::config::Mods mods, std::size_t row) {
  // at() throws for a row outside the table, so `row` must be an index into kModRows.
  const ModRow& m = kModRows.at(row);
  if (mods.contains(m.bit)) {
    mods.remove(m.bit);
  } else {
    mods.insert(m.bit);
    // Switching a mod on takes out the ones it excludes. Switching it off again does not bring
    // them back.
    mods.remove(m.clears);
  }
  return mods;
}

// Makes the main and the side text of a row. The score board shows 98765 as 0098765 and an
// accuracy of 0.5 as 50.00%; the other board shows a deviation of 0.025 as 25ms.
std::pair<std::string, std::string> ldb_row_texts(const client::Record& record, bool std_board) {
  if (!std_board)
    return {fmt::format("{:07}", record.score), fmt::format("{:.2f}%", record.accuracy.value * 100.0f)};
  // A record without these values is shown as 0000000 and 0ms. The saturating cast keeps a float
  // beyond the int64 range from being an undefined conversion.
  const float score = record.std_score ? record.std_score->value : 0.0f;
  const float spread = record.std_dev ? record.std_dev->value * 1000.0f : 0.0f;
  return {fmt::format("{:07}", support::saturating_cast<std::int64_t>(score)),
          fmt::format("{}ms", support::saturating_cast<std::int64_t>(spread))};
}

// The stored rating is a fraction of the full five: 0.5 is shown as 2.50 / 5.00. No rating gives
// the text NaN.
std::string rating_text(const std::optional<F32>& rating) {
  if (!rating) return "NaN";
  return fmt::format("{:.2f} / 5.00", rating->value * 5.0f);
}

// ---- The frame's panel --------------------------------------------------------------------

void SongScene::render_panel_contents(Ui& ui, float rt) {
  // The screen is 2 * a high in these units. The views below take their height from it, less the
  // inset at top and bottom: with a = 0.5 the info view is 0.94 high.
  const float a = ui.aspect;
  switch (panel) {
    case SongPanel::Edit:
      render_edit_side(ui, rt);
      break;
    case SongPanel::Leaderboard:
      ui.with(ui::Mat3::translation(0, 0.03f), [&](Ui& u) {
        flat_label(ldb_kind_button, u, {0.67f, 0.01f, 0.23f, 0.08f}, rt,
                   song::tr(ldb_std ? "ldb-std" : "ldb-score"));
        render_leaderboard_panel(u, rt);
      });
      break;
    case SongPanel::Info:
      ui.with(ui::Mat3::translation(0.03f, 0.03f), [&](Ui& u) {
        // The size is set on each frame before rendering, so the view follows a change of the
        // window's aspect. The lambda returns the size of its content, which the scroll takes as
        // its extent.
        info_scroll.set_size(0.72f, 2 * a - 0.06f);
        info_scroll.render(u, [&](Ui& inner) { return render_info_panel(inner, rt); });
      });
      break;
    case SongPanel::Mods:
      ui.with(ui::Mat3::translation(kModsInset, kModsInset), [&](Ui& u) {
        mods_scroll.set_size(kModsWidth, 2 * a - 2 * kModsInset);
        mods_scroll.render(u, [&](Ui& inner) { return render_mods_panel(inner, rt); });
      });
      break;
  }
}

// ---- Edit ---------------------------------------------------------------------------------

void SongScene::render_edit_side(Ui& ui, float rt) {
  // The buttons are drawn before the touches are filtered: they lie outside the scroll view, and a
  // touch starting on them would be gone afterwards.
  render_edit_buttons(ui, rt);
  keep_uncaptured_touches(ui, edit_scroll);
  // The width of 0.87 is also the one render_edit_panel gives to chart_info_edit; the two have to
  // change together.
  edit_scroll.set_size(0.87f, 2 * ui.aspect - 0.11f);
  edit_scroll.render(ui, [&](Ui& inner) { return render_edit_panel(inner, rt); });
}

Vec2 SongScene::render_edit_panel(Ui& ui, float rt) {
  // Without an edit in progress the content is empty, and `editing` must not be dereferenced.
  if (!editing) return {0, 0};
  const auto [w, h] = ui::chart_info_edit(ui, *editing, 0.87f, *desktop_opener);
  // The form reports its height h, and the buttons go 0.06 below it. The returned height of h +
  // 0.16 is that gap, the 0.07 of the buttons and 0.03 of room under them.
  return ui.with(ui::Mat3::translation(0, h + 0.06f), [&](Ui& u) {
    if (u.text_button("edit_tags", {0.04f, 0, 0.23f, 0.07f}, song::tr("edit-tags"))) {
      if (tags_dialog) {
        // The dialog gets the tags of the edit in progress before it is shown, so it opens with
        // unsaved changes included.
        tags_dialog->set_tags(editing->info.tags);
        tags_dialog->show(rt);
      } else {
        warn_missing_tools("edit-tags");
      }
    }
    // The conditions come before the button call, so for a chart without an id or of someone else
    // the button is not drawn at all.
    if (info.id && own_chart() &&
        u.text_button("overwrite", {0.28f, 0, 0.23f, 0.07f}, song::tr("edit-overwrite")))
      ui::request_file("overwrite");
    return Vec2{w, h + 0.16f};
  });
}

// ---- Leaderboard --------------------------------------------------------------------------

void SongScene::render_leaderboard_panel(Ui& ui, float rt) {
  constexpr float W = 0.94f - 0.03f;
  ui.dy(0.01f);
  const Rect title = ui.text(song::tr("ldb")).pos(0, 0).size(0.9f).draw_using(ui::bold_painter_slot());
  ui.dy(title.h + 0.05f);
  const float H = 2 * ui.aspect - title.h - 0.08f;
  // Until the records are there a spinner stands in the middle of the area. The return also guards
  // render_leaderboard_rows, which dereferences `ldb_records` without a check.
  if (!ldb_records) {
    ui.loading(W / 2, H / 2, rt, Color{1, 1, 1, 1});
    return;
  }
  ldb_scroll.set_size(W, H);
  // Read ahead of the render call and passed on, so the refresh hint is drawn from the offset the
  // frame began with.
  const float pull = ldb_scroll.y_scroller.offset;
  ldb_scroll.render(ui, [&](Ui& inner) { return render_leaderboard_rows(inner, rt, pull); });
}

Vec2 SongScene::render_leaderboard_rows(Ui& ui, float rt, float pull) {
  constexpr float W = 0.94f - 0.03f;
  constexpr float kRow = 0.14f;
  render_release_to_refresh(ui, W / 2, pull);
  // The fade is staggered by this counter, so it starts from 0 on each frame and a row's turn
  // depends only on its place in the list.
  ldb_fader.counter = 0;
  std::optional<std::int32_t> me;
  // The id is copied out, so the data handle ends with this statement and is not kept while the
  // rows are drawn.
  if (auto data = data::get_data(); data->me) me = data->me->id;
  const ui::Mat3 saved = ui.transform;
  ui.dx(0.02f);
  // Rows outside the view are passed over (their buttons forgotten, their turn in the fade
  // counted), so a long board costs what its visible rows cost.
  const float top = ldb_scroll.y_scroller.offset, bottom = top + ldb_scroll.size.y;
  float y = 0;
  for (LeaderboardRow& row : *ldb_records) {
    // With the view's top at 0.5, row 2 ends at 0.42 and is hidden, while row 3 spans 0.42 to 0.56
    // and is drawn. A row only partly in view counts as visible.
    const bool hidden = y + kRow < top || y > bottom;
    y += kRow;
    if (hidden) {
      // Drops the place the button was last drawn at, so a row scrolled out of view cannot be hit
      // there.
      row.button.quad.reset();
      ++ldb_fader.counter;
      ui.dy(kRow);
      continue;
    }
    auto [score, extra] = ldb_row_texts(row.record.record, ldb_std);
    page::LdbRow drawn;
    drawn.score = std::move(score);
    drawn.extra = std::move(extra);
    drawn.me = me;
    drawn.player = row.record.record.player;
    drawn.rank = row.record.rank;
    drawn.avatar_button = &row.button;
    drawn.w = W;
    drawn.h = kRow;
    drawn.spinner_t = rt;
    if (icons) drawn.default_avatar = icons->user;
    page::render_ldb_row(ldb_fader, ui, rt, drawn);
    ui.dy(kRow);
  }
  ui.transform = saved;
  // The height counts hidden rows as well, 1.4 for ten rows, so the scroll range does not depend
  // on what is in view.
  return {W, kRow * static_cast<float>(ldb_records->size())};
}

// ---- Info ---------------------------------------------------------------------------------

Vec2 SongScene::render_info_panel(Ui& ui, float rt) {
  constexpr float W = 0.72f, m = 0.03f, T = W - 3 * m;
  const engine::SharedTexture fallback = icons ? icons->user : engine::SharedTexture();
  const ui::Mat3 saved = ui.transform;
  float height = 0;
  // Moves the drawing position and the counted height together. A bare ui.dy here would leave the
  // returned height short, and the end of the panel could not be scrolled to.
  const auto down = [&](float d) {
    ui.dy(d);
    height += d;
  };

  if (info.id) {
    flat_label(open_web_button, ui, {0.06f, 0.01f, T - 0.06f, 0.1f}, rt, common_text("open-in-web"));
    down(0.14f);
  }
  if (info.uploader) {
    const std::int32_t uploader = *info.uploader;
    user_avatar(ui, uploader, rt, fallback, uploader_button);
    if (auto name = client::user_cache().name(uploader)) {
      ui.text(name->first)
          .pos(0.13f, 0.06f)
          .anchor(0, 0.5f)
          .size(0.6f)
          .color(name->second)
          .max_width(W - 0.15f)
          .baseline(false)
          .draw();
    }
    // The step is taken whether or not the name has been fetched, so nothing below jumps when it
    // comes in.
    down(0.14f);
  }
  if (!collaborators.empty()) {
    const Rect caption =
        ui.text(song::tr("info-collaborators")).pos(0, 0).size(0.4f).color(Color{1, 1, 1, 0.7f}).draw();
    down(caption.h + 0.02f);
    for (auto& [id, row] : collaborators) {
      user_avatar(ui, id, rt, fallback, row.button);
      if (auto name = client::user_cache().name(id)) {
        // With a role the name moves up from 0.06 to 0.05 to make room, and the role is placed
        // from the rectangle the name was really drawn in.
        const Rect drawn = ui.text(name->first)
                               .pos(0.13f, row.role ? 0.05f : 0.06f)
                               .anchor(0, 0.5f)
                               .size(0.5f)
                               .color(name->second)
                               .max_width(W - 0.15f)
                               .baseline(false)
                               .draw();
        if (row.role) {
          ui.text(*row.role)
              .pos(drawn.x, drawn.y + drawn.h + 0.005f)
              .size(0.35f)
              .color(Color{1, 1, 1, 0.6f})
              .max_width(W - 0.15f)
              .draw();
        }
      }
      down(0.14f);
    }
  }

  page::render_caption_block(ui, height, song::tr("info-name"), info.name, m, T);
  page::render_caption_block(ui, height, song::tr("info-composer"), info.composer, m, T);
  page::render_caption_block(ui, height, song::tr("info-charter"), info.charter, m, T);
  page::render_caption_block(ui, height, song::tr("info-difficulty"),
                             fmt::format("{} ({:.1f})", info.level, info.difficulty.value), m, T);
  page::render_caption_block(ui, height, song::tr("info-desc"), info.intro, m, T);
  // Rating, type and tags come from the service's record of the chart, so they appear only once
  // that is loaded. The captions above use the local info.
  if (chart) {
    page::render_caption_block(ui, height, song::tr("info-rating"), rating_text(chart->rating), m, T);
    // `ranked` matters only for a stable chart; an unstable one is shown as unstable whatever its
    // value.
    const std::string stability = chart->stable
                                      ? common_text(chart->ranked ? "chart-ranked" : "chart-special")
                                      : common_text("chart-unstable");
    page::render_caption_block(ui, height, song::tr("info-type"),
                               song::tr(chart->reviewed ? "reviewed" : "unreviewed") + stability, m, T);
    page::render_caption_block(ui, height, song::tr("info-tags"), join_tags(chart->tags), m, T);
  }
  if (info.id) page::render_caption_block(ui, height, "ID", std::to_string(*info.id), m, T);
  ui.transform = saved;
  return {W, height};
}

// ---- Mods ---------------------------------------------------------------------------------

Vec2 SongScene::render_mods_panel(Ui& ui, float rt) {
  const ui::Mat3 saved = ui.transform;
  const Rect title = ui.text(song::tr("mods")).pos(0, 0).size(0.9f).draw_using(ui::bold_painter_slot());
  // The height grows by the same steps as the drawing position. The 0.2 added at the end leaves
  // empty room below the last row.
  float height = title.h + kModsTitleGap;
  ui.dy(title.h + kModsTitleGap);
  for (std::size_t i = 0; i < kModRows.size(); ++i) {
    render_mod_row(ui, i, rt);
    ui.dy(kModRow);
    height += kModRow;
  }
  ui.transform = saved;
  return {kModsWidth, height + 0.2f};
}

Rect mod_switch_rect(std::size_t row, float title_h, float aspect) {
  // The panel's left edge once slid in, the inset, the title, then the rows.
  const float x = 1.0f - panel_width(SongPanel::Mods) + kModsInset;
  const float y = -aspect + kModsInset + title_h + kModsTitleGap + kModRow * static_cast<float>(row);
  return {x + kModSwitch.x, y + kModSwitch.y, kModSwitch.w, kModSwitch.h};
}

void SongScene::render_mod_row(Ui& ui, std::size_t index, float rt) {
  constexpr float kRow = kModRow;
  const ModRow& row = kModRows.at(index);
  ui::DrawText title = ui.text(song::tr(row.title)).size(0.6f);
  ui::DrawText description = ui.text(song::tr(row.description))
                                 .size(0.35f)
                                 .color(Color{1, 1, 1, 0.6f})
                                 .max_width(0.46f)
                                 .multiline(true);
  // Both texts are measured before either is drawn, to centre them as one block. Heights 0.04 and
  // 0.03 give m = 0.08, so the title starts at 0.035 and the description at 0.085, 0.01 below the
  // title's end.
  const Rect tr = title.measure();
  const Rect dr = description.measure();
  const float m = tr.h + 0.01f + dr.h;
  title.pos(0.03f, (kRow - m) / 2).draw();
  description.pos(0.03f, (kRow + m) / 2 - dr.h).draw();

  // Switches are made the first time their row is drawn. The reference below is taken after the
  // loop, since push_back may move the elements.
  while (mod_switches.size() <= index)
    mod_switches.push_back(ModSwitch{ui::ShadowButton(ui::ShadowConfig{0.005f, 0.005f, 0.7f}, true)});
  ModSwitch& sw = mod_switches[index];
  // The click is used up here, ahead of the drawing, so it toggles once and the switch shows its
  // new state in the same frame.
  if (sw.clicked) {
    sw.clicked = false;
    mods = toggle_mod(mods, index);
  }
  render_mod_switch(ui, sw.button, kModSwitch, mods.contains(row.bit), rt);
}

void SongScene::render_mod_switch(Ui& ui, ui::ShadowButton& button, Rect r, bool on, float rt) {
  // The flat render scales the face about its centre by the press progress.
  button.render_flat(ui, r, rt, [&](Ui& u, const ui::Path& path) {
    u.fill_path(path, on ? Color{1, 1, 1, 1} : kSwitchOff);
    u.text(common_text(on ? "switch-on" : "switch-off"))
        .pos(r.x + r.w / 2, r.y + r.h / 2)
        .anchor(0.5f, 0.5f)
        .size(0.5f)
        .color(on ? kDarkText : Color{1, 1, 1, 1})
        .max_width(r.w)
        .baseline(false)
        .draw();
  });
}

}  // namespace tarvo::scene

/*
 * Keeps a scrollable grid of chart cards and turns taps and long presses into opening, picking,
 * selecting or reordering them. Each render notes in drawn_ which cards it drew, and touch and
 * update then look only at that index range. Opening a card creates a transit: update marks it
 * done when its animation has run, take_ready_scene hands out its scene, and returned plays it
 * backwards until update drops it. The long-press menu crosses frames too: open_menu_for prepares
 * it, the next render shows it, and update passes the choice to act_on_menu. render_transit is a
 * separate call that draws the growing or shrinking picture.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "app/charts_view.h"
#include "service/client/model/chart.h"
#include "app/common_l10n.h"
#include "app/kit/helpers.h"
#include "app/scene/main.h"
#include "app/kit/terms.h"
#include "l10n/local.h"
#include "log/log.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "support/saturate.h"

QUIL_L10N_MODULE(tarvo::charts_view, app_charts_view)

namespace tarvo::charts_view {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::Mat3;
using ui::Ui;

constexpr const char* kTarget = "tarvo::charts_view";
// Length of the opening and closing animation, in the unit of `t`. update ends the transit by it
// and render_transit scales its progress by it.
constexpr float kTransit = 0.4f;
constexpr Color kSelectBlue{30 / 255.0f, 136 / 255.0f, 229 / 255.0f, 1};

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

// One slot per thread: a pick set on one thread is not seen from another.
std::shared_ptr<RoomPick>& room_slot() {
  thread_local std::shared_ptr<RoomPick> slot;
  return slot;
}

bool same_ref(const data::ChartRef& a, const data::ChartRef& b) { return a.path == b.path; }

// The card's reference, or none for an entry with neither an id nor a local path (one made
// from a collection file's description that lacks its id): such a card cannot be selected.
std::optional<data::ChartRef> ref_of(const ChartEntry& entry) {
  if (!entry.info.id && !entry.local_path) return std::nullopt;
  return entry.chart_ref();
}

}  // namespace

void set_room_pick(std::shared_ptr<RoomPick> pick) { room_slot() = std::move(pick); }
// The pointer is borrowed from this thread's slot, so do not keep it across a call to
// set_room_pick. It is null when no pick is set.
RoomPick* room_pick() { return room_slot().get(); }

// A stable request wins over the review state, so a chart that is both requested and unreviewed
// shows '+'.
std::optional<char> chart_marker(bool stable_request, bool reviewed) {
  if (stable_request) return '+';
  if (!reviewed) return '*';
  return std::nullopt;
}

ChartCard ChartCard::from_chart(const client::Chart& chart) {
  ChartCard card = from_entry(ChartEntry::from_chart(chart));
  card.marker = chart_marker(chart.stable_request, chart.reviewed);
  return card;
}

// Returns card indices as a half-open range, with one spare row at the end. With offset 0.7, h 1,
// row_height 0.3 and 4 columns, the rows run from floor(2.33) = 2 to ceil(5.67) + 1 = 7, which
// gives {8, 28}. The end may lie past the last card, so render clamps both values to the list
// size.
std::pair<std::uint32_t, std::uint32_t> visible_range(float offset, float h, float row_height,
                                                      std::uint32_t cols) {
  const float first_row = std::floor(offset / row_height);
  const float end_row = std::ceil((h + offset) / row_height) + 1;
  return {support::saturating_cast<std::uint32_t>(first_row * static_cast<float>(cols)),
          support::saturating_cast<std::uint32_t>(end_row * static_cast<float>(cols))};
}

// A level that already contains "Lv." is shown as it is. Otherwise the difficulty is cut, not
// rounded: "IN" with 15.9 becomes "IN Lv.15".
std::string level_badge(std::string_view level, float difficulty) {
  if (level.find("Lv.") != std::string_view::npos) return std::string(level);
  return fmt::format("{} Lv.{}", level, support::saturating_cast<std::int32_t>(std::trunc(difficulty)));
}

// Gives the index to insert at once the card at `from` has been taken out, which shifts each later
// card down by one. Moving 1 next to 3 gives 2 for before and 3 for after; moving 3 next to 1
// gives 1 and 2. With target equal to from, the card stays where it was.
std::uint32_t placement_index(std::uint32_t from, std::uint32_t target, bool after) {
  if (after) return target < from ? target + 1 : target;
  return from < target ? target - 1 : target;
}

ChartsView::ChartsView(icons::SharedIcons icons_in, std::array<engine::SharedTexture, 8> rank_icons_in)
    : icons(std::move(icons_in)), rank_icons(std::move(rank_icons_in)) {}

// The menu card, the pending placement, the last move and the drawn range are all indices or state
// tied to the old list, so they are dropped with it. The selection stays, as it holds chart
// references and not indices. Setting fade.start replays the entrance of the cards.
void ChartsView::set(std::vector<ChartCard> list, float t) {
  cards = std::move(list);
  notice.reset();
  // An empty range means that no card reacts to touches until the new list has been rendered once.
  drawn_ = {0, 0};
  fade.start = t;
  menu_card.reset();
  open_menu = false;
  pending_placement.reset();
  moved.reset();
}

void ChartsView::clear() {
  // No list at all is a different state from an empty one: render shows the notice or the loading
  // sign here, but the "list-empty" text for an empty list.
  cards.reset();
  notice.reset();
  drawn_ = {0, 0};
  menu_card.reset();
  open_menu = false;
  pending_placement.reset();
  moved.reset();
}

// Only prepares the menu. The open_menu flag leaves the showing to render, which knows where the
// card's cell lies. The order of the options is a contract with act_on_menu, which switches on
// their index: 0 selects, 1 to 4 are the moves.
void ChartsView::open_menu_for(std::uint32_t i) {
  scroll.cancel_drag();
  menu_card = i;
  std::vector<std::string> options{tr("select")};
  if (can_reorder)
    for (const char* key : {"move-to-first", "move-to-last", "move-before", "move-after"})
      options.push_back(tr(key));
  menu.set_options(std::move(options));
  // Clears what an earlier use of the menu left, so that update does not act on an old choice.
  menu.selected = popup::kNoSelection;
  menu.changed = false;
  open_menu = true;
}

void ChartsView::act_on_menu(std::uint64_t option) {
  const std::size_t n = cards ? cards->size() : 0;
  if (!menu_card || *menu_card >= n) {
    // The list changed under the menu (a reload); the choice named a card that is gone.
    QUIL_WARN(kTarget, "dropped a card menu action for a card that is no longer listed");
    return;
  }
  const std::uint32_t i = *menu_card;
  auto& list = *cards;
  switch (option) {
    case 0:
      // Giving `selection` a value is what turns selection mode on. A card without a reference
      // leaves it off.
      if (auto ref = ref_of(list[i].entry)) selection = std::vector<data::ChartRef>{std::move(*ref)};
      break;
    case 1: {
      // The card is moved out first because erase destroys the element it was in.
      ChartCard card = std::move(list[i]);
      list.erase(list.begin() + i);
      list.insert(list.begin(), std::move(card));
      moved = {i, 0};
      break;
    }
    case 2: {
      ChartCard card = std::move(list[i]);
      list.erase(list.begin() + i);
      list.push_back(std::move(card));
      // The list is back to n cards after push_back, so the card's new index is n - 1.
      moved = {i, static_cast<std::uint32_t>(n - 1)};
      break;
    }
    case 3:
    case 4:
      // True means after the target, false before it. menu_card keeps naming the card to move; the
      // next card tapped in touch becomes the target.
      pending_placement = option == 4;
      ui::post_message(tr("choose-target"), 2, ui::MessageKind::Info);
      break;
    default:
      break;
  }
}

// Checks both indices again, since the list may have changed between the menu choice and the tap
// on the target. Moving B after D in A B C D has i = 1 and target = 3, so k = 3: erasing leaves A
// C D and inserting at 3 gives A C D B.
void ChartsView::complete_move(std::uint32_t target) {
  const std::size_t n = cards ? cards->size() : 0;
  if (!menu_card || *menu_card >= n || target >= n) {
    QUIL_WARN(kTarget, "dropped a card move for a card that is no longer listed");
    return;
  }
  const std::uint32_t i = *menu_card;
  const std::uint32_t k = placement_index(i, target, placement_after_);
  auto& list = *cards;
  ChartCard card = std::move(list[i]);
  list.erase(list.begin() + i);
  list.insert(list.begin() + std::min<std::size_t>(k, list.size()), std::move(card));
  moved = {i, k};
}

support::Result<bool> ChartsView::update(float t) {
  // Read before scroll.update runs, so the result tells of the pull as it stood when this call
  // began.
  const bool released = scroll.pulled_start();
  menu.update(t);
  scroll.update(t);
  // A finger that rests still need not send new touches, so the hold time is checked here on each
  // update as well as in touch. Long presses are off while a selection is active.
  if (can_menu && !selection && cards && !cards->empty()) {
    const auto end = std::min<std::uint32_t>(drawn_.second, static_cast<std::uint32_t>(cards->size()));
    for (std::uint32_t i = drawn_.first; i < end; ++i) {
      auto& card = (*cards)[i];
      if (card.button.check_long_press(t, card.long_press)) {
        open_menu_for(i);
        break;
      }
    }
  }
  if (menu.changed) {
    // The choice is consumed before it is acted on, so that it runs once and not on every later
    // update.
    menu.changed = false;
    const std::uint64_t option = menu.selected;
    menu.selected = popup::kNoSelection;
    act_on_menu(option);
  }
  if (transit) {
    transit->entry.illustration.settle(t);
    // With reduced motion the length is zero, and the transit ends at the first update whose time
    // is later than its start.
    const float length = ui::REDUCED_MOTION ? 0.0f : kTransit;
    if (t > transit->start + length) {
      if (transit->back) {
        // The flash continues the darkening that render_transit ends with. A deleted chart gets
        // none.
        if (!transit->deleted) flash = CardFlash{transit->index, t};
        transit.reset();
      } else {
        // The transit is kept after this point, since returned needs it to play the way back.
        transit->done = true;
      }
    }
  }
  if (cards)
    for (auto& card : *cards) card.entry.illustration.settle(t);
  return refresh_hint && released;
}

// Expects a loaded list and an index within it; neither is checked here. The path is the entry's
// own one or, for id 42, "download/42" if that exists in the charts folder. If neither is there,
// the opener gets no path.
support::Result<bool> ChartsView::open_chart(std::uint32_t i, float t) {
  const ChartEntry& entry = (*cards)[i].entry;
  const DataRoot& dr = root ? *root : data_root();
  std::optional<std::string> path = entry.local_path;
  if (!path) {
    if (!entry.info.id) return support::fail("an online chart without an id cannot be opened");
    std::string p = fmt::format("download/{}", *entry.info.id);
    auto charts = TRY(dr.charts_dir());
    if (TRY(engine::fs::exists_inside(std::filesystem::path(charts), p))) path = std::move(p);
  }
  engine::config::Mods mods{};
  // Mods come from the stored record with the same local path; with no such record the defaults
  // are used.
  if (entry.local_path) {
    const data::DataSlot& slot = data ? *data : data::DATA;
    auto record = slot.get();
    for (const auto& c : record->charts)
      if (c.local_path == *entry.local_path) {
        mods = c.mods;
        break;
      }
  }
  if (!opener) {
    QUIL_WARN(kTarget, "no song scene is installed; the chart is not opened");
    return true;
  }
  auto scene = opener->open(entry.clone(), std::move(path), mods);
  transit.emplace();
  transit->scene = std::move(scene);
  // The transit owns its own clone of the entry, so the picture can still be drawn if the card
  // list is replaced meanwhile.
  transit->entry = entry.clone();
  transit->index = i;
  transit->start = t;
  return true;
}

// The menu takes touches first, then the scroll, then the cards. The result is true for a touch
// taken by the menu, the scroll or a long press, and open_chart decides it for a chart being
// opened. Taps that select, pick or name a move target return false.
support::Result<bool> ChartsView::touch(const framework::Touch& touch, float t) {
  if (menu.active()) {
    (void)menu.touch(touch, t);
    return true;
  }
  if (scroll.touch(touch, t)) {
    if (cards)
      for (auto& card : *cards) {
        // Once the scroll has taken the touch, each card forgets its press, so a drag cannot end
        // as a tap or ripen into a long press.
        card.button.inner.pressing.reset();
        card.button.pressed = false;
        card.long_press.reset();
      }
    return true;
  }
  if (!scroll.contains(touch.position) || !cards || cards->empty()) return false;
  // The move waits until the loop is over: complete_move erases from and inserts into the list
  // that the loop is walking by index and reference.
  std::optional<std::uint32_t> move_target;
  // Cards out of view have no hit area and nothing a touch could change.
  const auto end = std::min<std::uint32_t>(drawn_.second, static_cast<std::uint32_t>(cards->size()));
  for (std::uint32_t i = drawn_.first; i < end; ++i) {
    auto& card = (*cards)[i];
    if (card.button.touch(touch, t)) {
      card.long_press.reset();
      // 1. A chart for the multiplayer room.
      if (RoomPick* room = room_pick(); room && room->in_room()) {
        if (card.entry.info.id)
          room->select_chart(*card.entry.info.id, t);
        else
          room->refuse_local();
        ui::play_button_large_sound();
        continue;
      }
      // 2. The target of a pending move.
      if (auto placement = std::exchange(pending_placement, std::nullopt)) {
        ui::play_button_sound();
        placement_after_ = *placement;
        move_target = i;
        continue;
      }
      if (!selection) {
        if (pick_mode) {
          ui::play_button_sound();
          // The id is preferred over the local path. An entry with neither leaves picked_chart as
          // it was.
          if (card.entry.info.id)
            picked_chart = PickedChart(*card.entry.info.id);
          else if (card.entry.local_path)
            picked_chart = PickedChart(*card.entry.local_path);
          continue;
        }
        ui::play_button_large_sound();
        return open_chart(i, t);
      }
      ui::play_button_sound();
      const auto found = ref_of(card.entry);
      if (!found) continue;
      const data::ChartRef& ref = *found;
      auto& sel = *selection;
      // Toggles the card: if erasing changed nothing, it was not selected and is appended. Tapping
      // B in A, B, C leaves A, C, and C's number drops from 3 to 2; tapping B again gives A, C, B.
      const auto before = sel.size();
      std::erase_if(sel, [&](const data::ChartRef& r) { return same_ref(r, ref); });
      if (sel.size() == before) sel.push_back(ref);
      continue;
    }
    if (can_menu && !selection && card.button.touch_long_press(touch, t, card.long_press)) {
      open_menu_for(i);
      return true;
    }
  }
  if (move_target) complete_move(*move_target);
  return false;
}

// Yields the scene once. The transit stays behind with a null scene, so later calls return null
// until another chart is opened.
std::unique_ptr<play::scene::Scene> ChartsView::take_ready_scene() {
  if (!transit || !transit->done || transit->back) return nullptr;
  return std::move(transit->scene);
}

void ChartsView::returned(bool deleted, float t) {
  if (!transit) return;
  transit->back = true;
  // The clock restarts here, so the way back takes the full length again.
  transit->start = t;
  transit->deleted = deleted;
}

void ChartsView::render(Ui& ui, Rect r, float t) {
  if (!cards) {
    if (notice)
      ui.text(*notice).pos(r.x + r.w / 2, r.y + r.h / 2).anchor(0.5f, 0.5f).max_width(r.w - 0.1f).draw();
    else
      ui.loading(r.x + r.w / 2, r.y + r.h / 2, t, ui::WHITE);
    return;
  }
  if (cards->empty()) {
    ui.text(common::module_l10n().format("list-empty").str())
        .pos(r.x + r.w / 2, r.y + r.h / 2)
        .anchor(0.5f, 0.5f)
        .draw();
    return;
  }
  const auto [first, end] = visible_range(scroll.offset(), r.h, row_height, cols);
  const Mat3 saved = ui.transform;
  ui.dx(r.x);
  ui.dy(r.y);
  scroll.set_size(r.w, r.h);
  scroll.render(ui, [&](Ui& s) {
    fade.drawn = 0;
    if (refresh_hint) scene::render_release_to_refresh(s, r.w / 2, scroll.offset());
    const float c = r.w / static_cast<float>(cols);
    const auto n = static_cast<std::uint32_t>(cards->size());
    // Rounds up, so a part-filled last row counts: 10 cards in 4 columns make (10 + 3) / 4 = 3
    // rows.
    const std::uint32_t rows = (n + cols - 1) / cols;
    // Cards fill the grid row by row: with 4 columns, card 6 sits in column 2 of row 1, both
    // counted from 0.
    const auto cell = [&](std::uint32_t i) {
      return Vec2{static_cast<float>(i % cols) * c, static_cast<float>(i / cols) * row_height};
    };
    // Leaves a margin of 0.013 on each side of the cell. render_card subtracts the same number to
    // find the top of the cell, so the two must change together.
    const auto card_rect = [&](std::uint32_t i) {
      const Vec2 o = cell(i);
      return Rect{o.x + 0.013f, o.y + 0.013f, c - 0.026f, row_height - 0.026f};
    };
    // The transit's card is placed whether or not it is in view.
    if (transit && transit->index < n) transit->rect = s.rect_to_global(card_rect(transit->index));
    if (menu_card && open_menu && *menu_card < n) {
      // Cleared so that show runs once per opening and not on every frame.
      open_menu = false;
      const float a = s.aspect;
      const Vec2 o = cell(*menu_card);
      // Keeps the menu 0.03 from the left and right screen edges and 0.05 from the top and bottom.
      menu.bounds = Rect{-0.97f, 0.05f - a, 1.94f, 2 * a - 0.1f};
      menu.show(s, t, Rect{o.x + 2.0f / 3 * c, o.y + 2.0f / 3 * row_height, 0.35f, 0.4f});
    }
    const std::uint32_t draw_first = std::min(first, n);
    const std::uint32_t draw_end = std::min(end, n);
    // Cards that left the view lose their hit area.
    for (std::uint32_t i = drawn_.first; i < std::min(drawn_.second, n); ++i)
      if (i < draw_first || i >= draw_end) (*cards)[i].button.inner.quad.reset();
    for (std::uint32_t i = draw_first; i < draw_end; ++i) render_card(s, i, card_rect(i), c, t);
    // Stored after the loop above has compared the old range with the new one; storing it earlier
    // would leave hit areas on cards that are out of view.
    drawn_ = {draw_first, draw_end};
    // Reports the height of all rows, not just the drawn ones, so that the scroll covers the whole
    // list.
    return Vec2{r.w, static_cast<float>(rows) * row_height};
  });
  ui.transform = saved;
  // Drawn last, so the menu lies over the cards, and after the transform is restored, so it is in
  // the caller's coordinates.
  menu.render(ui, t, 1.0f);
}

// Each drawn card starts its entrance 0.04 after the one before, counted among the cards in view.
// v falls from 1 to 0 along a cubic curve: at p = 0.5 it is 0.125, so the card has 87.5% of its
// alpha and an eighth of the slide left. A NaN start means no entrance.
void ChartsView::render_card(Ui& ui, std::uint32_t i, Rect rect, float c, float t) {
  ChartCard& card = (*cards)[i];
  float v = 0;
  if (!std::isnan(fade.start)) {
    const float p =
        ui::REDUCED_MOTION
            ? 1.0f
            : std::clamp((t - 0.04f * static_cast<float>(fade.drawn) - fade.start) / fade.duration, 0.0f,
                         1.0f);
    v = (1 - p) * (1 - p) * (1 - p);
  }
  ++fade.drawn;
  const Mat3 saved = ui.transform;
  const float saved_alpha = ui.alpha;
  ui.dy(fade.slide * v);
  ui.alpha *= 1 - v;
  // The card's place in the selection, counted from 1 because it is shown as a number.
  const std::optional<std::size_t> position = [&]() -> std::optional<std::size_t> {
    if (!selection) return std::nullopt;
    const auto found = ref_of(card.entry);
    if (!found) return std::nullopt;
    const std::string& ref = found->path;
    for (std::size_t k = 0; k < selection->size(); ++k)
      if ((*selection)[k].path == ref) return k + 1;
    return std::nullopt;
  }();
  auto content = [&](Ui& u, const ui::Path& shape) {
    const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    float A = 1;
    if (position)
      u.fill_path(ui::rounded_rect_path({x - 0.008f, y - 0.008f, w + 0.016f, h + 0.016f}, 0.003f),
                  kSelectBlue);
    card.entry.illustration.notify();
    // A black base keeps the card solid while its picture is absent or still fading in.
    u.fill_path(shape, Color{0, 0, 0, A});
    const float shown = card.entry.illustration.alpha(t);
    if (shown > 0)
      u.fill_path(shape, ui::Shading(card.entry.illustration.texture.texture(),
                                     Rect{x - 0.01f, y - 0.01f, w + 0.02f, h + 0.02f},
                                     engine::ScaleType::CropCenter, Color{1, 1, 1, shown}));
    if (flash && flash->index == i) {
      // Starts at the 0.55 darkness that render_transit draws, so the change from transit to card
      // shows no jump. At p = 0.5 the dark layer is at 0.275 and the labels are half visible.
      const float p = std::max(0.0f, (t - flash->start) / 0.2f);
      if (p > 1 || ui::REDUCED_MOTION) {
        flash.reset();
      } else {
        u.fill_path(shape, Color{0, 0, 0, (1 - p) * 0.55f});
        A *= p;
      }
    }
    const float cell_top = y - 0.013f;
    u.fill_path(shape, ui::GradientShading::create(Color{0, 0, 0, 0.4f * A}, Color{0, 0, 0, 0.8f * A},
                                                   Vec2{x, cell_top}, Vec2{x, cell_top + row_height}));
    const float scale = w / c;
    auto badge = u.text(level_badge(card.entry.info.level, card.entry.info.difficulty.value))
                     .pos(x + w - 0.016f, y + 0.016f)
                     .anchor(1, 0)
                     .size(0.52f * scale)
                     .max_width(2.0f / 3 * w)
                     .multiline(true)
                     .color(Color{1, 1, 1, A});
    // Measured before drawing, because the plate has to be painted first to lie under the text.
    const Rect measured = badge.measure();
    u.fill_path(
        ui::rounded_rect_path(
            {measured.x - 0.008f, measured.y - 0.008f, measured.w + 0.016f, measured.h + 0.016f}, 0.01f),
        Color{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 0.7f * A});
    badge.draw();
    u.text(card.entry.info.name)
        .pos(x + 0.01f, y + h - 0.02f)
        .anchor(0, 1)
        .size(0.6f * scale)
        .max_width(w)
        .multiline(true)
        .color(Color{1, 1, 1, A})
        .draw();
    if (card.marker)
      u.text(std::string(1, *card.marker))
          .pos(x + 0.01f, y + 0.01f)
          .size(0.8f * scale)
          .color(Color{1, 1, 1, A})
          .draw();
    if (position) {
      u.fill_path(shape, Color{kSelectBlue.r, kSelectBlue.g, kSelectBlue.b, 0.4f});
      u.text(std::to_string(*position))
          .pos(x + w / 2, y + h / 2)
          .anchor(0.5f, 0.5f)
          .size(1.2f * scale)
          .draw_using(ui::bold_painter_slot());
    }
  };
  card.button.render(ui, rect, t, content);
  ui.transform = saved;
  ui.alpha = saved_alpha;
}

// Blends from the card's rect at e = 0 to the full screen at e = 1, fast at first and slow at the
// end. At p = 0.5 the remainder is 0.5^4 = 0.0625, so e is 0.9375 on the way in and 0.0625 on the
// way back. The rounded corners and the picture's overhang shrink to nothing at full screen.
void render_transit(const ChartsView& view, Ui& ui, float t) {
  if (!view.transit || !view.transit->rect) return;
  const Transit& tr = *view.transit;
  const float p = ui::REDUCED_MOTION ? 1.0f : std::clamp((t - tr.start) / kTransit, 0.0f, 1.0f);
  float e = std::pow(1 - p, 4.0f);
  if (!tr.back) e = 1 - e;
  const float a = ui.aspect;
  const Rect& r0 = *tr.rect;
  const Rect r{r0.x + (-1 - r0.x) * e, r0.y + (-a - r0.y) * e, r0.w + (2 - r0.w) * e,
               r0.h + (2 * a - r0.h) * e};
  const Mat3 saved = ui.transform;
  // render stored the rect in global coordinates, so any transform still in force would shift it a
  // second time.
  ui.transform = Mat3::identity();
  const auto shape = ui::rounded_rect_path(r, 0.02f * (1 - e));
  const float g = 0.01f * (1 - e);
  ui.fill_path(shape,
               ui::Shading(tr.entry.illustration.texture.texture(),
                           Rect{r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g}, engine::ScaleType::CropCenter));
  ui.fill_path(shape, Color{0, 0, 0, 0.55f});
  ui.transform = saved;
}

}  // namespace tarvo::charts_view

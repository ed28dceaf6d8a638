/*
 * Runs the dialog in which tags are edited or used as a filter. Touches change the lists and
 * switches, while typed tags come back later: a list's "+" chip requests input under the list's
 * id, and update hands the answer to the list with that id. Whether the unwanted list exists
 * decides between filter and edit mode in layout, title and buttons. render also clears buttons
 * that the current mode does not draw, because touch asks them without checking the mode.
 */
#include "app/tags.h"

#include <algorithm>
#include <cmath>

#include "l10n/local.h"
#include "text/chars.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/text.h"
#include "support/utf8.h"

QUIL_L10N_MODULE(tarvo::tags, app_tags)

namespace tarvo::tags {

namespace {

using framework::Color;
using framework::Rect;
using framework::TouchPhase;
using framework::Vec2;
using ui::Mat3;
using ui::ShadowButton;
using ui::Ui;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRow = 0.09f;
constexpr Color kPanel{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1};

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

// The right and bottom edges count as outside, the left and top edges as inside.
bool outside(const Rect& r, Vec2 p) { return p.x < r.x || p.x >= r.x + r.w || p.y < r.y || p.y >= r.y + r.h; }

// A button drawn "on" or "off" with its label at size 0.5.
void labelled(Ui& ui, ShadowButton& button, Rect r, std::string text, bool on, float t) {
  auto label = ShadowButton::text_label(std::move(text), r, on, 0.5f, r.h);
  button.render(ui, r, t, label);
}

// Drops the button's quad and any press in progress, so that nothing from an earlier frame stays
// behind while the button is not drawn.
void hide(ShadowButton& button) {
  button.inner.quad.reset();
  button.inner.pressing.reset();
}

}  // namespace

bool is_division(std::string_view text) {
  return std::find(kDivisions.begin(), kDivisions.end(), text) != kDivisions.end();
}

bool tag_char_allowed(char32_t c) { return c == U'-' || text::letter_or_number(c); }

// Invalid UTF-8 is refused before decoding. An empty text passes, since no character fails the
// check, so callers must handle it themselves.
bool tag_text_allowed(std::string_view text) {
  if (!support::is_valid_utf8(text)) return false;
  const auto chars = support::decode_utf8(text);
  return std::all_of(chars.begin(), chars.end(), tag_char_allowed);
}

// tags and chips run in parallel, with chip i belonging to tag i, so both must grow and shrink
// together.
void TagList::push(std::string tag) {
  tags.push_back(std::move(tag));
  chips.emplace_back();
}

bool TagList::touch(const framework::Touch& touch, float t) {
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (!chips[i].touch(touch, t)) continue;
    tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i));
    chips.erase(chips.begin() + static_cast<std::ptrdiff_t>(i));
    // Returning right after the erase matters, as the positions behind the removed chip have
    // shifted.
    return true;
  }
  if (add.touch(touch, t)) {
    ui::request_input(input_id, {});
    return true;
  }
  return false;
}

// Lays the chips out in rows and returns the height used, including the last row, which always
// holds at least the "+" chip.
float TagList::render(Ui& ui, float width, float t) {
  float x = 0, y = 0;
  const auto chip = [&](ShadowButton& button, const std::string& text) {
    const float w = std::clamp(ui.text(text).size(0.5f).measure().w, 0.08f, 0.3f);
    // A chip takes its text width plus 0.08. At a width of 0.82, two texts of 0.3 bring x to 0.76,
    // and a third would reach 1.14, so it starts the next row.
    if (x + w + 0.08f > width) {
      x = 0;
      y += 0.1f;
    }
    labelled(ui, button, Rect{x + 0.01f, y + 0.01f, w + 0.06f, 0.08f}, text, true, t);
    x += w + 0.08f;
  };
  for (std::size_t i = 0; i < tags.size(); ++i) chip(chips[i], tags[i]);
  chip(add, "+");
  return y + 0.1f;
}

TagsDialog::TagsDialog(bool filter) {
  if (filter) {
    unwanted.emplace();
    // Each list needs its own id, since update tells the answers apart by it.
    unwanted->input_id = "add_tag_unwanted";
  }
}

Rect TagsDialog::panel() const {
  return unwanted ? Rect{-0.49f, -0.39f, 0.98f, 0.78f} : Rect{-0.45f, -0.34f, 0.9f, 0.68f};
}

// shown drops at once, but render goes on drawing until the closing slide has ended. result is
// left alone, so a press outside the panel closes without giving an answer.
void TagsDialog::close(float t) {
  shown = false;
  start = t;
  closing = true;
}

// Splits a flat list into the division and the other tags. Without a division in it the result is
// "regular", and with several the last one wins.
void TagsDialog::set_tags(const std::vector<std::string>& texts) {
  division = "regular";
  wanted.tags.clear();
  wanted.chips.clear();
  for (const auto& raw : texts) {
    const std::string_view text = support::trim_white_space(raw);
    if (auto it = std::find(kDivisions.begin(), kDivisions.end(), text); it != kDivisions.end()) {
      division = *it;
      continue;
    }
    wanted.push(std::string(text));
  }
}

void TagsDialog::add_tag(TagList& list, std::string_view raw) {
  const std::string_view text = support::trim_white_space(raw);
  if (!tag_text_allowed(text)) {
    ui::post_message(tr("invalid-tag"), 2, ui::MessageKind::Error);
    return;
  }
  // Empty once trimmed it would be an empty tag in every query that joins them.
  if (text.empty()) return;
  if (std::find(list.tags.begin(), list.tags.end(), text) != list.tags.end()) return;
  // The division is chosen by its own buttons, so its names are not taken as ordinary tags.
  if (is_division(text)) return;
  list.push(std::string(text));
}

void TagsDialog::update(float t) {
  if (animating() && (t - start > duration || ui::REDUCED_MOTION)) {
    start = kNaN;
    // A slide that opened leaves the dialog shown, and one that closed leaves it hidden. Reduced
    // motion ends either on the first update.
    shown = !closing;
  }
  scroll.update(t);
  auto answer = ui::take_input();
  if (!answer) return;
  if (answer->first == wanted.input_id) {
    add_tag(wanted, answer->second);
  } else if (unwanted && answer->first == unwanted->input_id) {
    add_tag(*unwanted, answer->second);
  } else {
    // An answer meant for another requester is put back, as take_input has already removed it.
    ui::return_input(std::move(answer->first), std::move(answer->second));
  }
}

bool TagsDialog::touch(const framework::Touch& touch, float t) {
  // Touches are swallowed during a slide, so they reach neither the moving buttons nor what lies
  // behind them.
  if (animating()) return true;
  if (!shown) return false;
  if (touch.phase == TouchPhase::Started && outside(panel(), touch.position)) {
    close(t);
    return true;
  }
  // The scroll area is asked first. When a chip or division button takes the touch instead, the
  // drag is cancelled so that the same touch does not also scroll.
  if (scroll.touch(touch, t)) return true;
  if (wanted.touch(touch, t) || (unwanted && unwanted->touch(touch, t))) {
    scroll.cancel_drag();
    return true;
  }
  for (std::size_t i = 0; i < division_buttons.size(); ++i)
    if (division_buttons[i].touch(touch, t)) {
      division = kDivisions[i];
      scroll.cancel_drag();
      return true;
    }
  if (filter_me_button.touch(touch, t)) {
    filter_me = !filter_me;
  } else if (reviewed_button.touch(touch, t)) {
    // Cycles 0, 1, 2 and back to 0. The button reads "unreviewed" switched off at 0 and on at 1,
    // then "reviewed" switched on at 2.
    reviewed_filter = static_cast<std::uint8_t>((reviewed_filter + 1) % 3);
  } else if (stabilize_button.touch(touch, t)) {
    stabilize_filter = !stabilize_filter;
  } else if (cancel_button.touch(touch, t)) {
    result = false;
    close(t);
  } else if (confirm_button.touch(touch, t)) {
    result = true;
    close(t);
  } else if (rating_button.touch(touch, t)) {
    switch_to_rating = true;
    close(t);
  }
  // While shown, the dialog takes every touch, even one that hits no button.
  return true;
}

void TagsDialog::render_switch_row(Ui& ui, float w, float h, float t) {
  struct Switch {
    ShadowButton* button;
    std::string text;
    bool on;
  };
  std::vector<Switch> row{{&filter_me_button, tr("filter-me"), filter_me}};
  if (permissions.contains(client::Permissions::SEE_UNREVIEWED))
    row.push_back({&reviewed_button, tr(reviewed_filter == 2 ? "filter-reviewed" : "filter-unreviewed"),
                   reviewed_filter != 0});
  else
    hide(reviewed_button);
  if (permissions.contains(client::Permissions::SEE_STABLE_REQ))
    row.push_back({&stabilize_button, tr("filter-stabilize"), stabilize_filter});
  else
    hide(stabilize_button);
  // The row is shared by the switches the user may see. With a width of 0.9, three get 0.3 each
  // and are drawn 0.28 wide, while a single one spans 0.88.
  const float n = static_cast<float>(row.size());
  for (std::size_t i = 0; i < row.size(); ++i)
    labelled(ui, *row[i].button,
             Rect{0.0175f + static_cast<float>(i) * w / n, 0.004f, w / n - 0.02f, h - 0.008f}, row[i].text,
             row[i].on, t);
}

void TagsDialog::render(Ui& ui, float t) {
  const bool running = animating();
  if (!shown && !running) {
    for (auto* b : {&filter_me_button, &reviewed_button, &stabilize_button, &cancel_button, &confirm_button,
                    &rating_button})
      hide(*b);
    return;
  }
  const float p = ui::REDUCED_MOTION ? 1.0f : std::clamp((t - start) / duration, 0.0f, 1.0f);
  // Cubic ease-out: q falls from 1 to 0, and halfway through it is already 0.125. Opening uses q
  // as the distance left to go, closing uses 1 - q as the distance gone.
  const float q = (1 - p) * (1 - p) * (1 - p);
  const float a = ui.aspect;
  const float dim = !running ? 0.7f : closing ? 0.7f * q : 0.7f * (1 - q);
  ui.fill_rect(Rect{-1, -a, 2, 2 * a}, Color{0, 0, 0, dim});
  const float v = !running ? 0.0f : closing ? 1 - q : q;
  const Mat3 saved = ui.transform;
  const float saved_alpha = ui.alpha;
  ui.dy(slide * v);  // up by 0.4 × v: it slides down into place and back up
  ui.alpha *= 1 - v;
  const Rect r = panel();
  ui.fill_path(ui::rounded_rect_path(r, 0.02f), kPanel);
  const Rect title = ui.text(tr(unwanted ? "filter" : "edit"))
                         .pos(r.x + 0.04f, r.y + 0.033f)
                         .size(0.9f)
                         .draw_using(ui::bold_painter_slot());
  const float top = title.y + title.h + 0.02f;
  const float w = r.w - 0.08f;
  // The list ends 0.15 above the panel's bottom edge, leaving a gap of 0.04 over the button row
  // that starts at 0.11.
  const float view_h = (r.y + r.h - 0.15f) - top;
  {
    const Mat3 before = ui.transform;
    ui.dx(title.x);
    ui.dy(top);
    scroll.set_size(w, view_h);
    scroll.render(ui, [&](Ui& s) {
      const Mat3 origin = s.transform;
      // y adds up the same steps as the transform, because the closure must return the full
      // content height to the scroll area. A new row has to advance both.
      float y = 0;
      for (std::size_t i = 0; i < kDivisions.size(); ++i)
        labelled(s, division_buttons[i],
                 Rect{0.0175f + static_cast<float>(i) * w / 4, 0.004f, w / 4 - 0.02f, kRow - 0.008f},
                 tr(kDivisions[i]), division == kDivisions[i], t);
      s.dy(kRow + 0.01f);
      y += kRow + 0.01f;
      if (unwanted) {
        render_switch_row(s, w, kRow, t);
        s.dy(kRow + 0.01f);
        y += kRow + 0.01f;
        const Rect heading = s.text(tr("wanted")).size(0.5f).draw();
        s.dy(heading.h + 0.01f);
        y += heading.h + 0.01f;
      }
      const float listed = wanted.render(s, w, t);
      s.dy(listed);
      y += listed;
      if (unwanted) {
        s.dy(0.02f);
        y += 0.02f;
        const Rect heading = s.text(tr("unwanted")).size(0.5f).draw();
        s.dy(heading.h + 0.01f);
        y += heading.h + 0.01f;
        y += unwanted->render(s, w, t);
      }
      s.transform = origin;
      return Vec2{w, y};
    });
    ui.transform = before;
  }
  const float yb = r.y + r.h - 0.11f;
  if (unwanted) {
    hide(cancel_button);
    hide(confirm_button);
    labelled(ui, rating_button, Rect{r.x + 0.02f, yb, r.w - 0.04f, 0.09f}, tr("filter-by-rating"), true, t);
  } else {
    hide(rating_button);
    hide(filter_me_button);
    hide(reviewed_button);
    hide(stabilize_button);
    // Two buttons with margins and a gap of 0.02: on the 0.9 wide panel each is 0.42, from -0.43
    // to -0.01 and from 0.01 to 0.43.
    const float bw = (r.w - 0.06f) / 2;
    labelled(ui, cancel_button, Rect{r.x + 0.02f, yb, bw, 0.09f}, tr("cancel"), true, t);
    labelled(ui, confirm_button, Rect{r.x + 0.04f + bw, yb, bw, 0.09f}, tr("confirm"), true, t);
  }
  ui.transform = saved;
  ui.alpha = saved_alpha;
}

}  // namespace tarvo::tags

/*
 * Keeps at most one current dialog per thread and draws it, feeds it time and touches, and decides
 * when it closes. Dialog::show puts a dialog in a thread-local slot, and the free functions at the
 * end pass update, touch and render on to it while holding that slot. Rendering records the
 * button, link and panel rectangles that touch later tests against, so a dialog must be drawn
 * before it can be hit. When Dialog::touch returns false, the slot is emptied.
 */
#include "ui/dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "ui/message.h"
#include "ui/text.h"
#include "framework/context.h"
#include "l10n/local.h"
#include "support/panic.h"
#include "support/saturate.h"

QUIL_L10N_MODULE(ui::dialog_texts, ui_dialog)

namespace ui {

namespace {

std::string tr(const char* key) { return dialog_texts::module_l10n().format(key).str(); }

constexpr Color kPanel{42.0f / 255, 50.0f / 255, 60.0f / 255, 1};
constexpr Color kLink{33.0f / 255, 150.0f / 255, 243.0f / 255, 1};
constexpr Color kLabel{0.3f, 0.3f, 0.3f, 1};
// The panel's width, and the inset of the message and the links inside the scroll.
constexpr float kWidth = 1.0f;
constexpr float kPad = 0.02f;
constexpr float kButtonHeight = 0.09f;
// Label size of a button 0.09 high: the chip rule at its own reference height.
constexpr float kButtonLabel = 0.5f;

std::vector<ShadowButton> fresh_states(std::size_t n) { return std::vector<ShadowButton>(n); }

// The current-dialog slot. While it is held (a touch routine running the listener) a new
// dialog waits in `pending` and takes the slot when the holder is done.
struct DialogSlot {
  std::optional<Dialog> current;
  // Holds one dialog only: a second show during the same hold replaces the first.
  std::optional<Dialog> pending;
  bool held = false;
};
thread_local DialogSlot t_slot;

// Marks the slot as in use for one scope, so that a show from inside a callback cannot overwrite
// the dialog whose method is still running. It does not nest: calling with_shown_dialog from a
// listener run by a touch panics.
class Hold {
 public:
  Hold() {
    if (t_slot.held) support::panic("the current dialog is already in use");
    t_slot.held = true;
  }
  ~Hold() {
    t_slot.held = false;
    if (t_slot.pending) {
      // This runs after touch_shown_dialog has reset a closed dialog, so a dialog shown by the
      // listener survives the closing of the old one. A moved-from optional still counts as
      // filled, hence the explicit reset; without it the next release would install an emptied
      // dialog.
      t_slot.current = std::move(t_slot.pending);
      t_slot.pending.reset();
    }
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

}  // namespace

Dialog::Dialog() : title(tr("notice")), buttons{tr("ok")}, button_states(fresh_states(1)) {}

Dialog Dialog::plain(std::string title, std::string message) {
  Dialog d;
  d.title = std::move(title);
  d.message = std::move(message);
  return d;
}

Dialog Dialog::simple(std::string message) {
  Dialog d;
  d.message = std::move(message);
  return d;
}

Dialog Dialog::error(const support::Error& error) {
  Dialog d;
  d.title = tr("error");
  d.message = error.display();
  // The builder methods change the object in place and return a reference to it, so d stays usable
  // and the result can be dropped.
  std::move(d).with_buttons({tr("error-copy"), tr("ok")});
  // The listener captures its own copy of the message, so it does not depend on the dialog's
  // field. It answers false for each index, which closes the dialog after either button or a press
  // outside the panel.
  d.listener = [text = d.message](Dialog&, std::int32_t index) {
    if (index == 0) {
      framework::get_quad_context().clipboard_set(text);
      ui::MessageBuilder(tr("error-copied")).duration(2.0f).kind(ui::MessageKind::Ok);
    }
    return false;
  };
  return d;
}

Dialog&& Dialog::with_buttons(std::vector<std::string> labels) && {
  // The count is read before the labels are moved away; afterwards it would be zero and no button
  // would get a state.
  button_states = fresh_states(labels.size());
  buttons = std::move(labels);
  return std::move(*this);
}

Dialog&& Dialog::with_links(std::vector<DialogLink> l) && {
  link_buttons = std::vector<RectButton>(l.size());
  links = std::move(l);
  return std::move(*this);
}

Dialog&& Dialog::with_listener(Listener l) && {
  listener = std::move(l);
  return std::move(*this);
}

Dialog&& Dialog::with_link_listener(LinkListener l) && {
  link_listener = std::move(l);
  return std::move(*this);
}

Dialog&& Dialog::with_countdown(std::int32_t seconds) && {
  countdown = seconds;
  return std::move(*this);
}

// Replaces a dialog already in the slot without calling that dialog's listener.
void Dialog::show() && {
  if (t_slot.held) {
    t_slot.pending = std::move(*this);
    return;
  }
  t_slot.current = std::move(*this);
}

void Dialog::update(float t) {
  scroll.update(t);
  // Zero means the countdown has not started, so the clock starts at the first update with a
  // non-zero time, not when the dialog is built.
  if (countdown > 0 && countdown_start == 0) countdown_start = t;
}

std::optional<bool> Dialog::call_listener(std::int32_t index) {
  if (!listener) return std::nullopt;
  // The listener is moved out for the call, so assigning a new one from inside cannot destroy the
  // function that is running. An empty result means there was no listener, and callers choose
  // their own default.
  Listener called = std::move(listener);
  listener = nullptr;
  const bool answer = called(*this, index);
  listener = std::move(called);  // one installed by the call is dropped
  return answer;
}

bool Dialog::button_live(std::size_t i, float t) const {
  // The first button works at once; the others wait for the countdown. With a start of 12 and 5
  // seconds, at 15 there are 2 left and they ignore touches; at 17 they respond.
  return i == 0 || countdown <= 0 || countdown_start - t + countdown <= 0;
}

bool Dialog::touch(const Touch& touch, float t) {
  (void)scroll.touch(touch, t);
  const std::size_t n = std::min(buttons.size(), button_states.size());
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < n && !clicked; ++i) {
    if (!button_live(i, t)) continue;
    if (button_states[i].touch(touch, t)) clicked = i;
  }
  bool close = false;
  // A listener answer of true keeps the dialog open; false, or no listener at all, closes it.
  if (clicked) close = !call_listener(static_cast<std::int32_t>(*clicked)).value_or(false);

  for (std::size_t i = 0; i < std::min(links.size(), link_buttons.size()); ++i) {
    if (!link_buttons[i].touch(touch)) continue;
    if (link_listener) link_listener(static_cast<std::uint32_t>(i));
    // A link hit ends the handling here and keeps the dialog open.
    return true;
  }
  // Index -2 reports a tap on the message. The answer is ignored, so such a tap does not close the
  // dialog.
  if (message_button.touch(touch)) (void)call_listener(-2);
  if (close) return false;
  if (!panel_rect || touch.phase != TouchPhase::Started) return true;
  const Rect& p = *panel_rect;
  const Vec2 q = touch.position;
  const bool inside = p.x <= q.x && q.x < p.x + p.w && p.y <= q.y && q.y < p.y + p.h;
  if (inside) return true;
  // Index -1 reports a press that began outside the panel; without a listener it closes the
  // dialog.
  return call_listener(-1).value_or(false);
}

Vec2 Dialog::draw_content(Ui& ui) {
  // Drawn at the content's own origin: the scroll view has already shifted it.
  const float max_width = kWidth - 3 * kPad;
  const Rect r = ui.text(message)
                     .pos(kPad, 0)
                     .anchor(0, 0)
                     .size(0.5f)
                     .color(WHITE)
                     .max_width(max_width)
                     .baseline(true)
                     .multiline(true)
                     .break_anywhere(false)
                     .draw();
  // Hit areas are recorded while the scroll view's shift is in the transform, so they follow the
  // scrolled content.
  message_button.set(ui, r);
  ui.dy(r.h + 0.04f);
  float height = r.h + 0.04f;
  for (std::size_t i = 0; i < std::min(links.size(), link_buttons.size()); ++i) {
    const Rect l = ui.text(links[i].label)
                       .pos(kPad, 0)
                       .anchor(0, 0)
                       .size(0.45f)
                       .color(kLink)
                       .max_width(max_width)
                       .baseline(true)
                       .multiline(false)
                       .break_anywhere(false)
                       .draw();
    ui.fill_rect({l.x, l.y + l.h + 0.005f, l.w, 0.004f}, kLink);
    link_buttons[i].set(ui, {l.x - 0.012f, l.y - 0.012f, l.w + 0.024f, l.h + 0.024f});
    // Moving the origin lets each link draw at y = 0. The height must grow by the same step, since
    // it is returned to the scroll view as the content size.
    ui.dy(l.h + 0.03f);
    height += l.h + 0.03f;
  }
  return {r.w, height};
}

std::string dialog_button_label(const Dialog& d, std::size_t i, float t) {
  if (d.buttons.empty() || i != d.buttons.size() - 1 || d.countdown <= 0) return d.buttons.at(i);
  // Rounds up, so 2.5 seconds left shows as "(3)" and the suffix disappears when nothing is left.
  // Only the last button carries it.
  const double left = std::ceil(std::max(d.countdown_start - t + d.countdown, 0.0));
  const std::int32_t s = support::saturating_cast<std::int32_t>(left);
  if (s < 1) return d.buttons[i];
  return fmt::format("{} ({})", d.buttons[i], s);
}

void Dialog::render(Ui& ui, float t) {
  const float a = ui.aspect;
  ui.fill_rect({-1, -a, 2, 2 * a}, Color{0, 0, 0, 0.6f});

  // The height is worked out once and then reused by later frames.
  if (!panel_height) {
    // Uses the text size and wrap width of draw_content, where 1 - 3 * 0.02 = 0.94, so the
    // measured height matches the drawn message.
    const Rect m = ui.text(message)
                       .size(0.5f)
                       .max_width(0.94f)
                       .baseline(true)
                       .multiline(true)
                       .break_anywhere(false)
                       .measure();
    const Rect h =
        ui.text(title).size(0.95f).baseline(false).multiline(false).break_anywhere(false).measure();
    const float content = m.h + h.h + 0.09f + 0.22f + 0.08f * static_cast<float>(links.size());
    // Caps the panel at 70% of the view height; longer content scrolls. NaN is tested separately
    // because std::min would return it here.
    panel_height = std::isnan(content) ? 0.7f * 2 * a : std::min(content, 0.7f * 2 * a);
  }
  const float H = *panel_height;
  const Rect panel{-0.5f, -H / 2, kWidth, H};
  // Stored in global coordinates, the space in which touch compares it with the touch position.
  panel_rect = ui.rect_to_global(panel);
  ui.fill_path(rounded_rect_path(panel, 0.01f), kPanel);

  {
    const Mat3 saved = ui.transform;
    ui.dy(-H / 2 + 0.03f);
    const Rect tr = ui.text(title)
                        .pos(-0.46f, 0)
                        .anchor(0, 0)
                        .size(0.95f)
                        .color(WHITE)
                        .max_width(0.96f)
                        .baseline(false)
                        .multiline(false)
                        .break_anywhere(false)
                        .draw_using(bold_painter_slot());
    // The title starts 0.03 down and the scroll 0.02 below it, so this height ends the scroll 0.11
    // above the panel's bottom, exactly where the buttons begin.
    scroll.set_size(0.96f, H - tr.h - 0.16f);
    ui.dx(-0.48f);
    ui.dy(tr.h + 0.02f);
    scroll.render(ui, [&](Ui& u) { return draw_content(u); });
    ui.transform = saved;
  }

  const std::size_t n = std::min(buttons.size(), button_states.size());
  if (n == 0) return;
  // There is one more gap than there are buttons. Two buttons give (1 - 0.06) / 2 = 0.47 each,
  // spanning -0.48 to -0.01 and 0.01 to 0.48.
  const float w = (kWidth - 0.02f * static_cast<float>(n + 1)) / static_cast<float>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Rect r{-0.48f + static_cast<float>(i) * (w + 0.02f), H / 2 - 0.11f, w, kButtonHeight};
    const std::string label = dialog_button_label(*this, i, t);
    ShadowButton& state = button_states[i];
    // The hit area is set before the shrink below, so a held button keeps its full touch size.
    state.inner.set(ui, r);
    const Mat3 saved = ui.transform;
    if (!REDUCED_MOTION) {
      // The dialog's buttons shrink while held, but neither sink nor cast a shadow.
      const float s = 1 - 0.04f * (1 - state.progress(t));
      const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
      // The translation keeps the centre fixed: s * cx + (1 - s) * cx = cx.
      ui.transform = ui.transform * Mat3{{s, 0, (1 - s) * cx, 0, s, (1 - s) * cy, 0, 0, 1}};
    }
    ui.fill_path(rounded_rect_path(r, state.config.radius), WHITE);
    ui.text(label)
        .pos(r.x + r.w / 2, r.y + r.h / 2)
        .anchor(0.5f, 0.5f)
        .color(kLabel)
        .max_width(w)
        .size(kButtonLabel)
        .baseline(false)
        .multiline(false)
        .break_anywhere(false)
        .draw();
    ui.transform = saved;
  }
}

bool dialog_shown() { return t_slot.current.has_value(); }

bool touch_shown_dialog(const Touch& touch, float t) {
  if (!t_slot.current) return false;
  Hold hold;
  if (!t_slot.current->touch(touch, t)) t_slot.current.reset();
  return true;
}

void update_shown_dialog(float t) {
  if (!t_slot.current) return;
  Hold hold;
  t_slot.current->update(t);
}

void render_shown_dialog(Ui& ui, float t) {
  if (!t_slot.current) return;
  Hold hold;
  t_slot.current->render(ui, t);
}

void clear_shown_dialog() {
  // Dropping the dialog whose listener is running would pull it from under the call.
  if (t_slot.held) support::panic("the current dialog is cleared while it is in use");
  t_slot.current.reset();
  t_slot.pending.reset();
}

// A show called from f waits until f returns and then replaces the dialog that f was given.
void with_shown_dialog(const std::function<void(Dialog&)>& f) {
  if (!t_slot.current) return;
  Hold hold;
  f(*t_slot.current);
}

}  // namespace ui

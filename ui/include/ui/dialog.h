#pragma once
// The modal dialog: a dark rounded panel over a dimmed screen with a title, a scrollable
// message, optional link labels under it and a row of buttons. At most one is shown, in the
// window thread's current-dialog slot; the scene stack touches, updates and draws it there
// until a button or a tap outside the panel closes it. Callers learn the choice through the
// listener. Window thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/buttons.h"
#include "ui/scroll.h"
#include "ui/ui.h"
#include "support/error.h"

namespace ui {

// A link label under the message; the target is kept for the link listener's use and
// never shown.
struct DialogLink {
  std::string label;
  std::string target;
};

class Dialog {
 public:
  // Answers whether the dialog stays open; the index is the button clicked (from 0), −1 for
  // a touch starting outside the panel and −2 for a tap on the message (answer ignored).
  using Listener = std::function<bool(Dialog&, std::int32_t)>;
  using LinkListener = std::function<void(std::uint32_t)>;

  // Title "notice" and one "ok" button, in the current language.
  Dialog();
  static Dialog make_default() { return {}; }
  static Dialog plain(std::string title, std::string message);
  static Dialog simple(std::string message);
  // The error's display text; "Copy Error" puts it on the clipboard; every answer closes.
  static Dialog error(const support::Error& error);

  // Replace the labels with one fresh button each.
  Dialog&& with_buttons(std::vector<std::string> labels) &&;
  Dialog&& with_links(std::vector<DialogLink> links) &&;
  Dialog&& with_listener(Listener listener) &&;
  Dialog&& with_link_listener(LinkListener listener) &&;
  // For that many seconds from the first update the buttons after the first stay
  // disabled and the last label shows the seconds left.
  Dialog&& with_countdown(std::int32_t seconds) &&;

  // Moves the dialog into the current-dialog slot, dropping the one there without calling
  // its callbacks. While the slot is held (a listener running) the dialog waits and takes
  // the slot when the holder is done.
  void show() &&;

  // Per frame: the scroll's wheel and physics, and the start of the countdown.
  void update(float t);
  void render(Ui& ui, float t);
  // Whether the dialog stays open.
  bool touch(const Touch& touch, float t);

  // The scroll content: the message, then the underlined link labels, with their hit
  // areas; answers the content's size.
  Vec2 draw_content(Ui& ui);

  RectButton message_button;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::vector<DialogLink> links;
  std::vector<RectButton> link_buttons;
  Scroll scroll;
  std::vector<ShadowButton> button_states;
  std::optional<float> panel_height;
  Listener listener;
  LinkListener link_listener;
  double countdown_start = 0;
  std::optional<Rect> panel_rect;
  std::int32_t countdown = -1;

 private:
  // Calls the listener taken out of the dialog, then puts it back; one installed by the
  // call itself is dropped.
  std::optional<bool> call_listener(std::int32_t index);
  // Whether button i takes touches now.
  bool button_live(std::size_t i, float t) const;
};

// The label of button i as drawn at t, with the countdown's seconds on the last one.
std::string dialog_button_label(const Dialog& dialog, std::size_t i, float t);

// The current-dialog slot, for the scene stack.
bool dialog_shown();
// Gives the touch to the shown dialog and empties the slot when it closes; false when no
// dialog is shown (the touch then goes on to the scene).
bool touch_shown_dialog(const Touch& touch, float t);
void update_shown_dialog(float t);
void render_shown_dialog(Ui& ui, float t);
// The full reset: no dialog shown, none waiting.
void clear_shown_dialog();
// Runs `f` on the shown dialog, if any (tests and the scene stack's readers).
void with_shown_dialog(const std::function<void(Dialog&)>& f);

}  // namespace ui

#include "ui/input.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ui/services_l10n.h"
#include "ui/message.h"
#include "engine/time.h"
#include "ui/text.h"
#include "framework/context.h"
#include "requests.h"
#include "support/utf8.h"

namespace ui {

namespace {

struct InputSlot {
  std::optional<std::string> id;
  std::optional<std::string> text;
};

std::mutex input_lock;
InputSlot input_slot;
std::mutex cancel_lock;
std::optional<std::string> cancelled_slot;

thread_local std::optional<InputDialog> dialog;

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// Removes the last character: its whole sequence when the text ends in well-formed UTF-8,
// else the one byte that ends it.
void pop_character(std::string& text) {
  for (std::size_t len = 1; len <= 4 && len <= text.size(); ++len) {
    const auto d = support::decode_utf8_at(text, text.size() - len);
    if (d && d->length == len) {
      text.resize(text.size() - len);
      return;
    }
  }
  text.pop_back();
}

void confirm() {
  {
    std::lock_guard guard(input_lock);
    input_slot.text = dialog->text;
  }
  dialog.reset();
}

void cancel() {
  {
    std::lock_guard guard(cancel_lock);
    cancelled_slot = dialog->id;
  }
  dialog.reset();
}

std::string label_or(std::optional<std::string> given, const char* key) {
  if (given) return std::move(*given);
  return module_l10n().format(key).str();
}

}  // namespace

std::string InputDialog::shown_text() const {
  if (!masked) return text;
  return std::string(support::decode_utf8(text).size(), '*');
}

void request_input(std::string_view id, InputRequest params) {
  {
    std::lock_guard guard(input_lock);
    input_slot.id = std::string(id);
    input_slot.text.reset();
  }
  {
    std::lock_guard guard(cancel_lock);
    cancelled_slot.reset();
  }
  InputDialog next;
  next.id = std::string(id);
  next.text = std::move(params.text);
  next.title = label_or(std::move(params.title), "input");
  next.message = label_or(std::move(params.message), "input-msg");
  next.cancel_label = label_or(std::move(params.cancel), "cancel");
  next.confirm_label = label_or(std::move(params.confirm), "confirm");
  next.masked = params.kind == InputKind::Masked;
  dialog = std::move(next);
}

std::optional<InputAnswer> take_input() {
  std::lock_guard guard(input_lock);
  if (!input_slot.text) return std::nullopt;
  if (!input_slot.id) {
    input_slot.text.reset();
    return std::nullopt;
  }
  return InputAnswer{*input_slot.id, *std::exchange(input_slot.text, std::nullopt)};
}

void return_input(std::string id, std::string text) {
  std::lock_guard guard(input_lock);
  input_slot.id = std::move(id);
  input_slot.text = std::move(text);
}

std::optional<std::string> take_input_cancel() {
  std::lock_guard guard(cancel_lock);
  return std::exchange(cancelled_slot, std::nullopt);
}

InputDialog* current_input_dialog() { return dialog ? &*dialog : nullptr; }

void input_dialog_keys() {
  if (auto failure = detail::take_file_request_failure()) show_error(*failure);
  if (!dialog) return;
  // The window layer hands the frame's characters out newest first; an input method's
  // commit of several characters must still land in the order they were typed.
  std::vector<char32_t> typed;
  while (auto c = framework::get_char_pressed()) typed.push_back(*c);
  std::reverse(typed.begin(), typed.end());
  for (char32_t c : typed)
    if (!is_control(c)) support::append_utf8(dialog->text, c);
  if (framework::is_key_pressed(framework::KeyCode::Backspace) && !dialog->text.empty())
    pop_character(dialog->text);
  if (framework::is_key_pressed(framework::KeyCode::Delete)) dialog->text.clear();
  if (framework::is_key_pressed(framework::KeyCode::Enter))
    confirm();
  else if (framework::is_key_pressed(framework::KeyCode::Escape))
    cancel();
}

bool input_dialog_touch(const ui::Touch& touch, float t) {
  if (!dialog) return false;
  if (dialog->confirm_button.touch(touch, t)) {
    confirm();
    return true;
  }
  if (dialog->cancel_button.touch(touch, t)) {
    cancel();
    return true;
  }
  const ui::Rect& p = dialog->panel;
  const float x = touch.position.x;
  const float y = touch.position.y;
  return p.x <= x && x < p.x + p.w && p.y <= y && y < p.y + p.h;
}

void render_input_dialog(const engine::TimeManager& clock, ui::Ui& ui) {
  render_input_dialog_at(static_cast<float>(clock.now()), ui);
}

void render_input_dialog_at(float t, ui::Ui& ui) {
  if (!dialog) return;
  InputDialog& d = *dialog;
  ui.fill_rect({-1, -ui.aspect, 2, 2 * ui.aspect}, ui::Color{0, 0, 0, 0.6f});
  d.panel = {-0.62f, -0.26f, 1.24f, 0.52f};
  ui.fill_path(ui::rounded_rect_path(d.panel, 0.03f), ui::Color{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1});

  float y = -0.22f;
  if (!d.title.empty()) {
    const ui::Rect r = ui.text(d.title).pos(-0.58f, y).size(0.55f).color(ui::WHITE).draw();
    y = r.y + r.h + 0.02f;
  }
  if (!d.message.empty()) {
    const ui::Rect r = ui.text(d.message)
                           .pos(-0.58f, y)
                           .max_width(1.16f)
                           .multiline(true)
                           .size(0.4f)
                           .color(ui::Color{1, 1, 1, 0.7f})
                           .draw();
    y = r.y + r.h + 0.03f;
  }
  ui.fill_path(ui::rounded_rect_path({-0.58f, y, 1.16f, 0.11f}, 0.02f), ui::Color{0, 0, 0, 0.35f});
  std::string shown = d.shown_text();
  // The caret blinks once a second, shown in the first half.
  if (std::fmod(2 * t, 2.0f) < 1) shown.push_back('_');
  if (shown.empty()) shown.assign(1, ' ');
  ui.text(std::move(shown)).pos(-0.56f, y + 0.028f).max_width(1.12f).size(0.5f).color(ui::WHITE).draw();

  auto button = [&](ui::ShadowButton& b, ui::Rect rect, const std::string& label, bool light) {
    // The label shrinks with the button while it is pressed.
    const float scale = ui::REDUCED_MOTION ? 1.0f : 1 - 0.04f * (1 - b.progress(t));
    const ui::Rect pressed{rect.x + rect.w * (1 - scale) / 2, rect.y + rect.h * (1 - scale) / 2,
                           rect.w * scale, rect.h * scale};
    const ui::TextLabel content = ui::ShadowButton::text_label(label, pressed, light, 0.55f, 0.1f);
    b.render(ui, rect, t, content);
  };
  button(d.cancel_button, {-0.58f, 0.12f, 0.56f, 0.1f}, d.cancel_label, false);
  button(d.confirm_button, {0.02f, 0.12f, 0.56f, 0.1f}, d.confirm_label, true);
}

void reset_requests_for_tests() {
  {
    std::lock_guard guard(input_lock);
    input_slot = {};
  }
  {
    std::lock_guard guard(cancel_lock);
    cancelled_slot.reset();
  }
  detail::reset_file_slot();
  dialog.reset();
}

}  // namespace ui

#include "ui/input_field.h"

#include <optional>
#include <string>
#include <utility>

#include "ui/input.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "support/utf8.h"

namespace ui {

std::string input_id(std::string_view label) { return "input#" + std::string(label); }

std::string input_shown_text(std::string_view value, bool password) {
  if (password) return std::string(support::decode_utf8(value).size(), '*');
  std::string_view line = value.substr(0, value.find('\n'));
  if (line.size() < value.size() && line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

Rect Ui::input(std::string_view label, std::string& value, const InputParams& params) {
  const std::string id = input_id(label);
  const Rect r = text(std::string(label)).anchor(1, 0).size(0.47f).color(WHITE).draw();
  const Rect box{0.02f, r.y - 0.01f, params.width, r.h + 0.02f};
  if (text_button(id, box, input_shown_text(value, params.password))) {
    ui::InputRequest request;
    request.text = value;  // the whole value, not only the line shown
    request.kind = params.password ? ui::InputKind::Masked : ui::InputKind::Plain;
    ui::request_input(id, std::move(request));
  }
  if (auto answer = ui::take_input()) {
    if (answer->first == id) {
      if (params.changed) *params.changed = true;
      value = std::move(answer->second);
    } else {
      // Another row's or another screen's: it stays for its owner.
      ui::return_input(std::move(answer->first), std::move(answer->second));
    }
  }
  return {r.x, r.y - 0.01f, params.width + 0.02f - r.x, r.h + 0.02f};
}

Rect Ui::input(std::string_view label, std::string& value, float width, bool& changed) {
  return input(label, value, InputParams{&changed, width, false});
}

Rect Ui::input_with(std::string_view label, std::string& value, bool* changed, float width,
                    std::uint8_t kind) {
  return input(label, value, InputParams{changed, width, kind == 1});
}

}  // namespace ui

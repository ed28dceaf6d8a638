// Any run of typed characters and edit keys, over any fields, leaves every field of the
// login dialog valid UTF-8.
//
// Input: a list of operations, one byte each (low three bits), some with operands:
//   0 a character (the next four bytes, little-endian, any value at all)
//   1 Backspace  2 Delete  3 Tab  4 Escape  5 Enter
//   6 start editing the field of the next byte (any value; above 4 counts as 4)
//   7 end the frame: the dialog's update takes the frame's characters and keys
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/login.h"
#include "framework/context.h"
#include "support/utf8.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace {

struct NoTerms : tarvo::login::TermsGate {
  bool check() override { return false; }
  void poll() override {}
  bool take_proceed() override { return false; }
  void confirm_dialog(std::string, std::string, std::shared_ptr<std::atomic<bool>>) override {}
};

// The keyboard queues live in the framework context, which needs a window behind it.
struct Window {
  Window() : display(800, 600) {
    framework::reset_global_context_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
  }
  window::testing::RecordingGl gl;
  window::testing::FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
};

void frame(tarvo::login::Login& login) {
  auto& c = framework::get_context();
  if (!login.update(0).has_value()) std::abort();  // no save can happen here
  c.chars_pressed.clear();
  c.keys_pressed.clear();
  for (const std::string* f : {&login.email, &login.pwd, &login.reg_email, &login.reg_name, &login.reg_pwd})
    if (!support::is_valid_utf8(*f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Window window;
  using framework::KeyCode;
  tarvo::login::Login login(std::make_shared<NoTerms>());
  auto& c = framework::get_context();
  c.chars_pressed.clear();
  c.keys_pressed.clear();
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t op = data[i++] & 7;
    switch (op) {
      case 0: {
        std::uint32_t v = 0;
        for (int k = 0; k < 4 && i < size; ++k) v |= static_cast<std::uint32_t>(data[i++]) << (8 * k);
        // The window's queue keeps the newest at the back.
        c.chars_pressed.push_back(static_cast<char32_t>(v));
        break;
      }
      case 1:
        c.keys_pressed.insert(KeyCode::Backspace);
        break;
      case 2:
        c.keys_pressed.insert(KeyCode::Delete);
        break;
      case 3:
        c.keys_pressed.insert(KeyCode::Tab);
        break;
      case 4:
        c.keys_pressed.insert(KeyCode::Escape);
        break;
      case 5:
        c.keys_pressed.insert(KeyCode::Enter);
        break;
      case 6:
        login.editing = true;
        login.focus = i < size ? data[i++] : 0;
        break;
      default:
        frame(login);
        break;
    }
  }
  frame(login);
  return 0;
}

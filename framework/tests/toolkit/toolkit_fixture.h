/*
 * Lets a test set pointer, keys and wheel as plain fields, run frames and inspect the draw list
 * and the toolkit's state. The toolkit owns both fakes, while the fixture keeps raw pointers to
 * them so that a test can go on changing them. Input is set before frame(), which feeds it, runs
 * the widget callback, renders, starts the next frame and then drops presses, releases and wheel
 * movement. The pointer position and the held keys stay until a test changes them.
 */
#pragma once
// A toolkit over scripted input and a fake clipboard, without a window: frames are run by
// hand, the atlas stays on the CPU.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/toolkit/root.h"
#include "support/testing.h"

namespace tktest {

using namespace framework;
using namespace framework::toolkit;

class ScriptedInput final : public ToolkitInput {
 public:
  Vec2 at;
  bool pressed = false, released = false;
  std::set<KeyCode> down, pressed_keys;
  std::vector<char32_t> chars;  // oldest first
  Vec2 wheel_movement;
  float dpi = 1.0f;
  Vec2 screen{800, 600};

  Vec2 pointer() override { return at; }
  bool left_pressed() override { return pressed; }
  bool left_released() override { return released; }
  bool is_key_down(KeyCode k) override { return down.contains(k); }
  bool is_key_pressed(KeyCode k) override { return pressed_keys.contains(k); }
  void take_chars(std::vector<char32_t>& out) override {
    // Appends to what the caller already holds and then empties the script, so each character is
    // delivered once.
    out.insert(out.end(), chars.begin(), chars.end());
    chars.clear();
  }
  Vec2 wheel() override { return wheel_movement; }
  float dpi_scale() override { return dpi; }
  Vec2 screen_size() override { return screen; }

  // What lasts only one frame.
  void end_frame() {
    pressed = released = false;
    pressed_keys.clear();
    wheel_movement = {0, 0};
  }
};

class FakeClipboard final : public ClipboardBridge {
 public:
  std::optional<std::string> text;
  std::vector<std::string> sets;
  std::optional<std::string> get() override { return text; }
  void set(const std::string& t) override {
    sets.push_back(t);
    text = t;
  }
};

class ToolkitTest : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again to get a fresh toolkit. The old one is destroyed
  // together with its fakes, so pointers saved from in or clip before that call dangle.
  void SetUp() override {
    auto input = std::make_unique<ScriptedInput>();
    auto clipboard = std::make_unique<FakeClipboard>();
    in = input.get();
    // The raw pointers are taken before the moves below, which leave both local owners empty.
    clip = clipboard.get();
    ui = std::make_unique<ToolkitState>(std::move(input), std::move(clipboard), 800, 600, 4096);
  }

  // One frame as the frame driver runs it; returns the collected draw list.
  std::vector<UiDrawCall> frame(const std::function<void(ToolkitState&)>& widgets = {},
                                float delta = 1.0f / 60) {
    ui->feed_input();
    if (widgets) widgets(*ui);
    std::vector<UiDrawCall> list;
    ui->render(list);
    ui->new_frame(delta);
    in->end_frame();
    return list;
  }

  void move_to(float x, float y) { in->at = {x, y}; }
  void press_at(float x, float y) {
    in->at = {x, y};
    in->pressed = true;
  }
  void release_at(float x, float y) {
    in->at = {x, y};
    in->released = true;
  }
  // Enters both sets: the press ends with the frame, the held state does not.
  void key_goes_down(KeyCode k) {
    in->down.insert(k);
    in->pressed_keys.insert(k);
  }

  support::testing::QuietPanics quiet;
  ScriptedInput* in = nullptr;
  FakeClipboard* clip = nullptr;
  std::unique_ptr<ToolkitState> ui;
};

// A window of the default skin with a title bar.
inline WindowArgs window_at(WidgetId id, Vec2 position, Vec2 size, bool movable = true) {
  WindowArgs a;
  a.id = id;
  a.title = "title";
  a.position = position;
  a.size = size;
  a.movable = movable;
  return a;
}

}  // namespace tktest

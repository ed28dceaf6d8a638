#include "ui/frame_input.h"

#include <cmath>
#include <optional>
#include <variant>

#include "framework/context.h"
#include "support/panic.h"
#include "window/clock.h"

namespace ui {

namespace {

// A borrow guard over a per-thread value: overlapping access is a programming error.
template <class T>
struct Guarded {
  T value{};
  bool borrowed = false;
  template <class F>
  decltype(auto) with(F&& f) {
    if (borrowed) support::panic("frame input already borrowed");
    borrowed = true;
    struct Release {
      bool& flag;
      ~Release() { flag = false; }
    } release{borrowed};
    return f(value);
  }
};

thread_local Guarded<FrameInput> t_input;
thread_local Guarded<framework::Vec2> t_wheel;
std::optional<std::size_t> g_subscriber;

std::uint64_t button_touch(framework::MouseButton b) {
  switch (b) {
    case framework::MouseButton::Right:
      return engine::kRightButtonTouch;
    case framework::MouseButton::Left:
      return engine::kLeftButtonTouch;
    case framework::MouseButton::Middle:
      return engine::kMiddleButtonTouch;
    case framework::MouseButton::Unknown:
      break;
  }
  return engine::kOtherButtonTouch;
}

framework::TouchPhase phase_of(window::WindowTouchPhase p) {
  switch (p) {
    case window::WindowTouchPhase::Started:
      return framework::TouchPhase::Started;
    case window::WindowTouchPhase::Moved:
      return framework::TouchPhase::Moved;
    case window::WindowTouchPhase::Ended:
      return framework::TouchPhase::Ended;
    case window::WindowTouchPhase::Cancelled:
      break;
  }
  return framework::TouchPhase::Cancelled;
}

}  // namespace

void collect_frame_input() {
  FrameInput input;
  // Once per process; again only when the framework's context was made anew (tests).
  if (!g_subscriber || *g_subscriber >= framework::get_context().input_events.size())
    g_subscriber = framework::register_input_subscriber();
  constexpr double kNoTime = -std::numeric_limits<double>::infinity();
  for (const framework::SubscriberEvent& e : framework::take_input_events(*g_subscriber)) {
    std::visit(
        [&](const auto& ev) {
          using E = std::decay_t<decltype(ev)>;
          namespace fe = framework::event;
          if constexpr (std::is_same_v<E, fe::MouseWheel>) {
            input.wheel.x += ev.x;
            input.wheel.y += ev.y;
          } else if constexpr (std::is_same_v<E, fe::MouseButtonDown>) {
            input.touches.push_back(
                {button_touch(ev.button), framework::TouchPhase::Started, {ev.x, ev.y}, kNoTime});
          } else if constexpr (std::is_same_v<E, fe::MouseButtonUp>) {
            input.touches.push_back(
                {button_touch(ev.button), framework::TouchPhase::Ended, {ev.x, ev.y}, kNoTime});
          } else if constexpr (std::is_same_v<E, fe::KeyDown>) {
            if (!ev.repeat)
              input.key_downs.push_back(
                  {static_cast<std::uint8_t>(ev.key), window::performance_counter_seconds()});
          } else if constexpr (std::is_same_v<E, fe::KeyUp>) {
            input.key_ups.push_back(
                {static_cast<std::uint8_t>(ev.key), window::performance_counter_seconds()});
          } else if constexpr (std::is_same_v<E, fe::Touch>) {
            input.touches.push_back({ev.id, phase_of(ev.phase), {ev.x, ev.y}, ev.time});
          }
        },
        e);
  }
  if (framework::is_mouse_button_down(framework::MouseButton::Left))
    input.touches.push_back(
        {engine::kLeftButtonTouch, framework::TouchPhase::Moved, framework::mouse_position(), kNoTime});
  const framework::Vec2 wheel = input.wheel;
  t_input.with([&](FrameInput& slot) { slot = std::move(input); });
  t_wheel.with([&](framework::Vec2& slot) { slot = wheel; });
}

std::vector<framework::Touch> current_touches() {
  const engine::PlayViewport v{engine::current_viewport(), false};
  const float h = framework::screen_height();
  return t_input.with([&](FrameInput& in) {
    std::vector<framework::Touch> out = in.touches;
    for (framework::Touch& t : out) t.position = engine::to_play(t.position, v, h);
    return out;
  });
}

std::vector<framework::Touch> frame_touches() {
  return t_input.with([](FrameInput& in) { return in.touches; });
}

void append_frame_keys(std::vector<engine::PolledInputEvent>& events) {
  t_input.with([&](FrameInput& in) {
    for (const KeyStamp& k : in.key_downs) events.push_back({k.key, k.time, k.key, true});
    for (const KeyStamp& k : in.key_ups) events.push_back({k.key, k.time, k.key, false});
  });
}

framework::Vec2 take_wheel() {
  return t_wheel.with([](framework::Vec2& w) { return std::exchange(w, framework::Vec2{}); });
}

const FrameInput& frame_input() { return t_input.value; }

}  // namespace ui

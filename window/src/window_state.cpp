/*
 * Turns native window messages into EventHandler calls and drives the frame loop. The backend
 * feeds messages to handle_message, which updates DisplayState and notifies the handler;
 * run_message_loop surrounds that with update, draw, buffer swap and a size check. Both share one
 * DisplayState, whose quit_requested and quit_ordered flags carry a close from the request to the
 * end of the loop. The remaining functions convert DPI settings, X11 button numbers and server
 * timestamps into plain values.
 */
#include "window/window_state.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "window/graphics/context.h"
#include "support/saturate.h"
#include "window/text.h"

namespace window {

// At 144 dpi with high_dpi set, content and window scale both become 1.5; without it both are 1,
// whatever dpi says.
void apply_dpi(DisplayState& state, bool high_dpi, float dpi) {
  state.dpi = dpi;
  state.dpi_aware = high_dpi;
  state.content_scale = high_dpi ? dpi / 96.0f : 1.0f;
  if (high_dpi) {
    state.window_scale = state.content_scale;
    state.mouse_scale = 1.0f;
  } else {
    state.window_scale = 1.0f;
    state.mouse_scale = 1.0f / state.content_scale;
  }
}

bool update_dimensions(DisplayState& state,
                       std::optional<std::pair<std::int32_t, std::int32_t>> client_size) {
  // Without a client size the state falls back to 1 × 1, and false keeps the loop from sending a
  // resize event.
  if (!client_size) {
    state.width = 1;
    state.height = 1;
    return false;
  }
  // The side passes through a whole content size, so at a fractional scale the result need not
  // equal the client side exactly.
  auto scale = [&](std::int32_t side) {
    const std::int32_t content =
        support::saturating_cast<std::int32_t>(static_cast<float>(side) / state.content_scale);
    return support::saturating_cast<std::int32_t>(static_cast<float>(content) * state.window_scale);
  };
  const std::int32_t w = scale(client_size->first);
  const std::int32_t h = scale(client_size->second);
  if (w == state.width && h == state.height) return false;
  // The stored sides stay at 1 or more, even for an empty client area.
  state.width = w < 2 ? 1 : w;
  state.height = h < 2 ? 1 : h;
  return true;
}

// X11 reports wheel steps as buttons 4 to 7; they give nullopt here and belong to wheel_from_x11.
std::optional<MouseButton> mouse_button_from_x11(unsigned button) {
  switch (button) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return std::nullopt;
  }
}

// One click is a delta of 120, which handle_message divides back to one notch: button 5 ends up as
// a vertical -1, button 7 as a horizontal +1.
std::optional<message::Wheel> wheel_from_x11(unsigned button) {
  switch (button) {
    case 4:
      return message::Wheel{false, 120};
    case 5:
      return message::Wheel{false, -120};
    case 6:
      return message::Wheel{true, -120};
    case 7:
      return message::Wheel{true, 120};
    default:
      return std::nullopt;
  }
}

namespace {

// Close negotiation: returns whether the quit is posted.
bool negotiate_close(DisplayBase& display, EventHandler& handler, GraphicsContext& ctx) {
  DisplayState& s = display.state;
  // A quit already ordered is final, so the handler isn't asked again.
  if (s.quit_ordered) return true;
  // The flag must be set before the handler runs: the handler cancels by clearing it, and a flag
  // still set afterwards counts as consent.
  s.quit_requested = true;
  handler.quit_requested_event(ctx);
  if (s.quit_requested) {
    s.quit_ordered = true;
    return true;
  }
  // Cancelled, but the handler ordered the quit itself.
  return s.quit_ordered;
}

}  // namespace

// Returns true only when a Close message ends in an ordered quit; every other message gives false.
bool handle_message(DisplayBase& display, EventHandler& handler, GraphicsContext& ctx,
                    const WindowMessage& msg) {
  ctx.set_display(&display);
  DisplayState& s = display.state;
  const float ms = s.mouse_scale;
  return std::visit(
      [&](const auto& m) -> bool {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, message::Size>) {
          // Only a change of the minimized state is reported, so repeated Size messages with the
          // same state stay silent.
          if (m.minimized != s.minimized) {
            s.minimized = m.minimized;
            if (m.minimized) {
              handler.window_minimized_event(ctx);
            } else {
              handler.window_restored_event(ctx);
            }
          }
        } else if constexpr (std::is_same_v<T, message::Close>) {
          return negotiate_close(display, handler, ctx);
        } else if constexpr (std::is_same_v<T, message::Key>) {
          if (m.down) {
            const KeyTracker::Press press = s.keys.press(m.evdev);
            handler.key_down_event(ctx, press.key, press.mods, press.repeat);
            // Characters follow their key_down_event and share its modifiers and repeat flag. One
            // key may yield several characters, or none that pass the filter.
            for (char32_t c : decode_utf8(m.text)) {
              if (is_char_event_scalar(c)) handler.char_event(ctx, c, press.mods, press.repeat);
            }
          } else {
            const auto [key, mods] = s.keys.release(m.evdev);
            handler.key_up_event(ctx, key, mods);
          }
        } else if constexpr (std::is_same_v<T, message::Focus>) {
          // Releases that happen while another window has the focus don't arrive here, so held
          // keys are forgotten; otherwise they would look pressed on return.
          if (!m.in) s.keys.clear();
        } else if constexpr (std::is_same_v<T, message::Wheel>) {
          const float notches = static_cast<float>(m.delta) / 120.0f;
          if (m.horizontal) {
            handler.mouse_wheel_event(ctx, notches, 0.0f);
          } else {
            handler.mouse_wheel_event(ctx, 0.0f, notches);
          }
        } else if constexpr (std::is_same_v<T, message::PointerMove>) {
          handler.mouse_motion_event(ctx, m.x * ms, m.y * ms);
        } else if constexpr (std::is_same_v<T, message::PointerButton>) {
          if (m.down) {
            handler.mouse_button_down_event(ctx, m.button, m.x * ms, m.y * ms);
          } else {
            handler.mouse_button_up_event(ctx, m.button, m.x * ms, m.y * ms);
          }
        } else if constexpr (std::is_same_v<T, message::Touch>) {
          handler.touch_event(ctx, m.phase, m.id, m.x * ms, m.y * ms, m.time);
        }
        return false;
      },
      msg);
}

void run_message_loop(LoopBackend& backend, DisplayBase& display, EventHandler& handler,
                      GraphicsContext& ctx) {
  // Carries a close requested during one frame into the next, where it goes through the same
  // negotiation as a native Close.
  bool close_posted = false;
  while (!display.state.quit_ordered) {
    bool quit_seen = false;
    auto dispatch = [&](const WindowMessage& msg) {
      if (handle_message(display, handler, ctx, msg)) quit_seen = true;
    };
    if (close_posted) {
      close_posted = false;
      dispatch(message::Close{});
    }
    backend.drain(dispatch);
    // handle_message sets the display for its own events only, and a frame may bring none, so it
    // is set again before each direct handler call.
    ctx.set_display(&display);
    handler.update(ctx);
    ctx.set_display(&display);
    handler.draw(ctx);
    backend.swap_buffers();
    // The size is checked after the swap, so a resize reaches the handler before the next update,
    // not in the middle of a frame.
    if (update_dimensions(display.state, backend.client_size())) {
      ctx.set_display(&display);
      handler.resize_event(ctx, static_cast<float>(display.state.width),
                           static_cast<float>(display.state.height));
    }
    if (display.state.quit_requested) close_posted = true;
    // An accepted close takes effect here, after the frame has been updated, drawn and swapped
    // once more.
    if (quit_seen) break;
  }
}

// Maps the server's millisecond clock to the receipt clock. Delivery delay can only enlarge
// receipt minus server, so the smallest difference seen is the best offset. With an offset of
// 4.20, an event stamped 3000 and received at 7.30 maps to 7.20.
double ServerTimeMapper::map(std::uint32_t server_ms, double receipt_seconds) {
  // A drop of more than half the 32-bit range is a wrap: 4294967290 followed by 5 counts, while
  // 1000 followed by 990 is just a late event.
  if (last_ms_ && server_ms < *last_ms_ && *last_ms_ - server_ms > 0x80000000u) ++wraps_;
  last_ms_ = server_ms;
  const double server = static_cast<double>((wraps_ << 32) + server_ms) / 1000.0;
  const double candidate = receipt_seconds - server;
  // A difference more than a second off means one of the clocks jumped. The offset starts anew and
  // the receipt time is returned; the first sample sets the offset the same way.
  if (!offset_ || std::abs(candidate - *offset_) > 1.0) {
    const bool jumped = offset_.has_value();
    offset_ = candidate;
    if (jumped) return receipt_seconds;
  } else if (candidate < *offset_) {
    offset_ = candidate;
  }
  return std::min(server + *offset_, receipt_seconds);
}

// The first line starting with the key decides: "Xft.dpi:\t144" gives 144, and an unusable value
// there gives 96 without looking at later lines.
float xft_dpi_from_resources(std::string_view resources) {
  constexpr std::string_view key = "Xft.dpi:";
  std::size_t pos = 0;
  while (pos < resources.size()) {
    std::size_t end = resources.find('\n', pos);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(pos, end - pos);
    pos = end + 1;
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    double dpi = 0;
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    // The whole rest of the line must be a number, so "120dpi" is refused. from_chars also accepts
    // "inf" and "nan", which the finite check rejects.
    if (ec != std::errc() || ptr != line.data() + line.size() || !std::isfinite(dpi) || dpi < 48.0 ||
        dpi > 480.0) {
      return 96.0f;
    }
    return static_cast<float>(dpi);
  }
  return 96.0f;
}

}  // namespace window

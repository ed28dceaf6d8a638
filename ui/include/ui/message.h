#pragma once
// Toasts, the error display and the loading overlay: the small services every screen uses
// and the scene stack draws over the top scene. Window thread only, except that a
// LoadingHandle may be handed to background work.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ext/shared_texture.h"
#include "engine/time.h"
#include "support/error.h"

namespace ui {
class Ui;
}

namespace ui {

enum class MessageKind : std::uint8_t { Info = 0, Warn = 1, Ok = 2, Error = 3 };

// A token of one toast whose caller may end it early: while any copy is alive the toast
// runs to its end time; once the last copy is gone it ends at the next frame and slides
// out. A handle dropped at once would end its toast before anyone could read it, so it
// cannot be dropped unseen; a toast nobody ends early is posted with `post_message` or
// `MessageBuilder`. The count is not atomic: toasts belong to the window thread.
class [[nodiscard("a dropped handle ends its toast at the next frame; use post_message")]] MessageHandle {
 public:
  MessageHandle(const MessageHandle& other) noexcept;
  MessageHandle& operator=(const MessageHandle& other) noexcept;
  MessageHandle(MessageHandle&& other) noexcept : counts_(std::exchange(other.counts_, nullptr)) {}
  MessageHandle& operator=(MessageHandle&& other) noexcept;
  ~MessageHandle();

  // Gives this copy up now.
  void reset() noexcept;

 private:
  friend class MessageLink;
  friend MessageHandle show_message(std::string text, float duration, MessageKind kind);
  struct Counts {
    std::uint32_t strong = 1;
    std::uint32_t weak = 0;
  };
  explicit MessageHandle(Counts* counts) noexcept : counts_(counts) {}
  Counts* counts_;
};

// Appends a toast, shown from now for `duration` seconds or until the last copy of the
// returned handle is released, whichever comes first.
MessageHandle show_message(std::string text, float duration, MessageKind kind);

// Appends a toast that nothing ends early: it is shown from now for `duration` seconds.
void post_message(std::string text, float duration, MessageKind kind);

// A toast being put together; it is posted exactly once, with `post_message`, when `show`
// is called or the builder is destroyed, whichever comes first. It runs its full duration.
//     MessageBuilder(text).kind(MessageKind::Ok);
class MessageBuilder {
 public:
  explicit MessageBuilder(std::string text) : text_(std::move(text)) {}
  MessageBuilder(const MessageBuilder&) = delete;
  MessageBuilder& operator=(const MessageBuilder&) = delete;
  ~MessageBuilder() { show(); }

  MessageBuilder& duration(float seconds) {
    duration_ = seconds;
    return *this;
  }
  MessageBuilder& kind(MessageKind kind) {
    kind_ = kind;
    return *this;
  }
  void show();

 private:
  std::string text_;
  float duration_ = 2.0f;
  MessageKind kind_ = MessageKind::Info;
  bool shown_ = false;
};

// The info, warn, ok and error icons, replacing earlier ones. Set once at start-up.
void set_message_icons(std::array<engine::SharedTexture, 4> icons);
// The icons set on this thread, when there are.
std::optional<std::array<engine::SharedTexture, 4>> message_icons();

// The one way an error reaches the player: a warning log line "show error: " with the
// error in full, then the error dialog for it, replacing a dialog already shown.
void show_error(const support::Error& error);

// A token of the loading overlay, with an atomic count: it may be moved into background
// work; the overlay goes at the first render after the last copy outside it is gone.
class LoadingHandle {
 public:
  // Gives this copy up now.
  void reset() noexcept { token_.reset(); }

 private:
  friend LoadingHandle show_loading(std::optional<std::string> text);
  friend struct LoadingOverlay;
  explicit LoadingHandle(std::shared_ptr<const int> token) : token_(std::move(token)) {}
  std::shared_ptr<const int> token_;
};

// Puts up the overlay (a spinner, with the text when given), replacing an earlier one.
LoadingHandle show_loading(std::optional<std::string> text = std::nullopt);
bool is_loading_shown();

// ---- For the scene stack ------------------------------------------------------------
// Steps and draws every toast, oldest first, removing those whose slide-out has ended.
void draw_toasts(ui::Ui& ui);
// Draws the overlay at the clock's time; true when its handle has been given up, in which
// case nothing is drawn and the stack calls `clear_loading_overlay`.
bool draw_loading_overlay(ui::Ui& ui, const engine::TimeManager& clock);
void clear_loading_overlay();

// ---- For tests ----------------------------------------------------------------------
// Replaces the toast list's clock (its own, otherwise started at first use).
void set_toast_clock_for_tests(engine::TimeManager clock);
// Empties the toast list, the icons and the overlay of the calling thread.
void reset_messages_for_tests();
// The toasts as they stand, oldest first.
struct ToastState {
  std::string text;
  MessageKind kind;
  float start;
  float end;
  float y;
  float target_y;
};
std::vector<ToastState> toasts_for_tests();

}  // namespace ui

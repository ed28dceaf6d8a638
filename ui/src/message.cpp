#include "ui/message.h"

#include <cmath>
#include <vector>

#include "log/log.h"
#include "ui/dialog.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace ui {

// The toast's side of a MessageHandle: it tells whether any copy is left without keeping
// the toast alive, and frees the counts with the last of either side.
class MessageLink {
 public:
  explicit MessageLink(const MessageHandle& handle) noexcept : counts_(handle.counts_) { ++counts_->weak; }
  MessageLink(const MessageLink&) = delete;
  MessageLink& operator=(const MessageLink&) = delete;
  MessageLink(MessageLink&& other) noexcept : counts_(std::exchange(other.counts_, nullptr)) {}
  MessageLink& operator=(MessageLink&& other) noexcept {
    std::swap(counts_, other.counts_);
    return *this;
  }
  ~MessageLink() {
    if (counts_ && --counts_->weak == 0 && counts_->strong == 0) delete counts_;
  }
  bool expired() const noexcept { return !counts_ || counts_->strong == 0; }

 private:
  MessageHandle::Counts* counts_;
};

MessageHandle::MessageHandle(const MessageHandle& other) noexcept : counts_(other.counts_) {
  if (counts_) ++counts_->strong;
}

MessageHandle& MessageHandle::operator=(const MessageHandle& other) noexcept {
  if (this != &other) {
    MessageHandle copy(other);
    std::swap(counts_, copy.counts_);
  }
  return *this;
}

MessageHandle& MessageHandle::operator=(MessageHandle&& other) noexcept {
  if (this != &other) {
    reset();
    counts_ = std::exchange(other.counts_, nullptr);
  }
  return *this;
}

MessageHandle::~MessageHandle() { reset(); }

void MessageHandle::reset() noexcept {
  Counts* counts = std::exchange(counts_, nullptr);
  if (counts && --counts->strong == 0 && counts->weak == 0) delete counts;
}

namespace {

constexpr float kRightEdge = 0.98f;
constexpr float kRowPitch = 0.12f;
constexpr float kBoxHeight = 0.1f;
constexpr float kMargin = 0.014f;
constexpr float kSlideTime = 0.8f;

struct Toast {
  std::string text;
  // None for a toast posted without a handle, which only its end time ends.
  std::optional<MessageLink> handle;
  float start;
  float end;
  float y;
  float target_y;
  float anim_time;
  float slide;
  MessageKind kind;
};

struct ToastList {
  std::vector<Toast> toasts;
  std::optional<std::array<engine::SharedTexture, 4>> icons;
  engine::TimeManager clock;

  float now() const { return static_cast<float>(clock.now()); }
};

thread_local std::optional<ToastList> toast_list;

ToastList& toasts() {
  if (!toast_list) toast_list.emplace();
  return *toast_list;
}

ui::Color kind_color(MessageKind kind) {
  switch (kind) {
    case MessageKind::Info:
      return {0.16f, 0.71f, 0.96f, 1};
    case MessageKind::Warn:
      return {1.0f, 0.66f, 0.15f, 1};
    case MessageKind::Ok:
      return {0.4f, 0.73f, 0.42f, 1};
    case MessageKind::Error:
      return {0.96f, 0.26f, 0.21f, 1};
  }
  return {1, 1, 1, 1};
}

float cube(float v) { return v * v * v; }

void append_toast(std::string text, float duration, MessageKind kind, std::optional<MessageLink> handle) {
  ToastList& list = toasts();
  const float now = list.now();
  const float row = static_cast<float>(list.toasts.size());
  list.toasts.push_back(
      Toast{std::move(text), std::move(handle), now, now + duration, row, row, now, 0, kind});
}

}  // namespace

MessageHandle show_message(std::string text, float duration, MessageKind kind) {
  MessageHandle handle(new MessageHandle::Counts{});
  append_toast(std::move(text), duration, kind, MessageLink(handle));
  return handle;
}

void post_message(std::string text, float duration, MessageKind kind) {
  append_toast(std::move(text), duration, kind, std::nullopt);
}

void MessageBuilder::show() {
  if (shown_) return;
  shown_ = true;
  post_message(std::exchange(text_, std::string()), duration_, kind_);
}

void set_message_icons(std::array<engine::SharedTexture, 4> icons) { toasts().icons = std::move(icons); }
std::optional<std::array<engine::SharedTexture, 4>> message_icons() { return toasts().icons; }

void draw_toasts(ui::Ui& ui) {
  ToastList& list = toasts();
  const float now = list.now();
  const float first_top = 0.02f - ui.aspect;
  float row = 0;
  std::erase_if(list.toasts, [&](Toast& toast) {
    if (toast.end > now && toast.handle && toast.handle->expired()) toast.end = now;
    float right;
    if (now < toast.end) {
      toast.target_y = row;
      row += 1;
      const float p = std::min((now - toast.start) / kSlideTime, 1.0f);
      right = toast.slide == 0 ? 3.0f : kRightEdge + toast.slide * cube(1 - p);
    } else {
      const float p = (now - toast.end) / kSlideTime;
      if (p > 1) return true;
      right = kRightEdge + toast.slide * (1 - cube(1 - p));
    }
    const float k = std::exp2(-(now - toast.anim_time) / 0.1f);
    toast.y = toast.y * k + toast.target_y * (1 - k);
    toast.anim_time = now;
    const float top = toast.y * kRowPitch + first_top;

    ui::DrawText text = ui.text(toast.text);
    text.pos(right - kMargin, top + 0.05f)
        .anchor(1, 0.5f)
        .max_width(0.8f)
        .size(0.64f)
        .color(ui::WHITE)
        .baseline(false)
        .multiline(false)
        .break_anywhere(false);
    const ui::Rect extent = text.measure();
    const float left = extent.x - kMargin - kBoxHeight;
    const float width = extent.w + 2 * kMargin + kBoxHeight;
    toast.slide = width + 0.2f;
    ui.fill_rect({left, top, width, kBoxHeight}, kind_color(toast.kind));
    if (toast.end > now) {
      const float left_fraction = 1 - (now - toast.start) / (toast.end - toast.start);
      ui.fill_rect({left, top + 0.09f, width * left_fraction, 0.01f}, ui::Color{1, 1, 1, 0.3f});
    }
    ui.fill_rect({left, top, kBoxHeight, kBoxHeight}, ui::Color{1, 1, 1, 0.4f});
    if (list.icons) {
      const engine::SharedTexture& icon = (*list.icons)[static_cast<std::size_t>(toast.kind)];
      const ui::Rect inner{left + 0.02f, top + 0.02f, 0.06f, 0.06f};
      ui.fill_rect(inner, ui::Shading(icon.texture(), inner, engine::ScaleType::Fit));
    }
    text.draw();
    return false;
  });
}

void show_error(const support::Error& error) {
  // Logged first, so the line is there even when building the dialog goes wrong.
  QUIL_WARN("quil::scene", "show error: {}", error.display());
  ui::Dialog::error(error).show();
}

// ---- Loading overlay --------------------------------------------------------------------

struct LoadingOverlay {
  LoadingHandle handle;
  std::optional<std::string> text;

  static bool given_up(const LoadingHandle& handle) { return handle.token_.use_count() <= 1; }
};

namespace {
thread_local std::optional<LoadingOverlay> overlay;
}  // namespace

LoadingHandle show_loading(std::optional<std::string> text) {
  LoadingHandle handle(std::make_shared<const int>(0));
  overlay.emplace(LoadingOverlay{handle, std::move(text)});
  return handle;
}

bool is_loading_shown() { return overlay.has_value(); }

bool draw_loading_overlay(ui::Ui& ui, const engine::TimeManager& clock) {
  if (!overlay) return false;
  if (LoadingOverlay::given_up(overlay->handle)) return true;
  const float t = static_cast<float>(clock.now());
  if (overlay->text)
    ui.loading_overlay_text(*overlay->text, t);
  else
    ui.loading_overlay(t);
  return false;
}

void clear_loading_overlay() { overlay.reset(); }

// ---- Tests ------------------------------------------------------------------------------

void set_toast_clock_for_tests(engine::TimeManager clock) { toasts().clock = std::move(clock); }

void reset_messages_for_tests() {
  toast_list.reset();
  overlay.reset();
}

std::vector<ToastState> toasts_for_tests() {
  std::vector<ToastState> out;
  for (const Toast& t : toasts().toasts) out.push_back({t.text, t.kind, t.start, t.end, t.y, t.target_y});
  return out;
}

}  // namespace ui

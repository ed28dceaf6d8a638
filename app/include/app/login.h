#pragma once
// The login and registration dialog of the home page: one panel holding a login form and a
// register form that slide into each other, edited in place with the keyboard. Login and
// registration run as background jobs against the service; a login stores the player's own
// user in the data record and saves it. Window thread only, except the two jobs.
//
// The home page keeps one Login for its life: update before its own update (an error is
// the page's error), touch first (a consumed touch goes no further), render after its own
// content.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <asio/awaitable.hpp>
#include <fmt/format.h>

#include "service/client/model/user.h"
#include "engine/task.h"
#include "ui/buttons.h"
#include "ui/ui.h"
#include "support/error.h"

namespace tarvo::login {

// What the dialog needs of the application shell's terms flow. The shell's terms work
// implements it; tests script it.
class TermsGate {
 public:
  virtual ~TermsGate() = default;
  // The terms check with both switches on: true when the online action may go on now;
  // otherwise the terms fetch or the terms dialog has been started.
  virtual bool check() = 0;
  // Polls the process-wide terms fetch.
  virtual void poll() = 0;
  // True when a terms check has failed (and shown its error) since the last `check`: an
  // action held back by that check is dropped.
  virtual bool check_failed() { return false; }
  // Takes the "may proceed" flag by swapping it to false; its old value.
  virtual bool take_proceed() = 0;
  // A question with "cancel" and "confirm"; "confirm" sets the flag.
  virtual void confirm_dialog(std::string title, std::string message,
                              std::shared_ptr<std::atomic<bool>> flag) = 0;
};

// The e-mail addresses the service takes: lower-case runs of letters, digits and
// !#$%&'*+/=?^_‘{|}~- joined by single dots, "@", then dot-separated labels (at least two)
// of lower-case letters, digits and inner hyphens. Matched over code points in one pass:
// the class holds U+2018, which a byte-wise matcher would split into three.
class EmailPattern {
 public:
  bool matches(std::string_view text) const;
};
inline const EmailPattern EMAIL_PATTERN{};

// The name rule: 2 to 14 scalar values, each Alphabetic, a number (Nd, Nl, No), "-" or "_".
// The password rule: 8 to 32 bytes of UTF-8.
inline constexpr std::size_t kNameMin = 2, kNameMax = 14;
inline constexpr std::size_t kPasswordMin = 8, kPasswordMax = 32;
bool name_char_allowed(char32_t c);

enum class PendingAction : std::uint8_t { None, Login, Register };

// An e-mail and a password kept for one retry. Never formatted in clear.
struct Credentials {
  std::string email;
  std::string password;
};

// A job's end: the user for a login, nothing for a registration.
using TaskResult = support::Result<std::optional<client::User>>;

struct PanelAnim {
  std::optional<float> start;
  float duration = 0.5f;
  float offset = -0.4f;
  bool closing = false;
};

// The panel, in UI units.
inline constexpr framework::Rect kPanel{-0.45f, -0.37f, 0.9f, 0.74f};
// The login form's "login" button while the form rests on screen.
framework::Rect login_button_rect();
inline constexpr framework::Color kPanelColor{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1};

class Login {
 public:
  explicit Login(std::shared_ptr<TermsGate> terms);

  void open(float t);
  void render(ui::Ui& ui, float t);
  bool touch(const framework::Touch& touch, float t);
  // The only error is a failed save of the data file after a login.
  support::Result<void> update(float t);

  void start_login();
  // The looked-up message of the first failing rule, or none once the job is started.
  std::optional<std::string> try_register();
  // The display text of field `index` (0 to 4) holding `text`.
  std::string field_text(std::uint8_t index, std::string_view text) const;

  std::string email, pwd;
  std::string reg_email, reg_name, reg_pwd;
  ui::ShadowButton email_btn, pwd_btn, reg_email_btn, reg_name_btn, reg_pwd_btn;
  ui::ShadowButton to_register_btn, back_login_btn, register_btn, login_btn;
  ui::RectButton forget_pwd_btn;
  PanelAnim panel_anim;
  bool shown = false;
  bool show_register = false;
  std::optional<float> form_anim_start;
  bool editing = false;
  std::uint8_t focus = 0;
  PendingAction pending_action = PendingAction::None;
  std::optional<std::pair<std::string, engine::Task<TaskResult>>> task;
  std::optional<Credentials> pending_retry;
  std::shared_ptr<std::atomic<bool>> confirm_flag = std::make_shared<std::atomic<bool>>(false);

 private:
  void edit_keys();
  void start_task(std::string label, engine::Task<TaskResult> job);
  support::Result<void> finish_task(std::string label, TaskResult result, float t);
  void close(float t);
  void render_register(ui::Ui& ui, float t);
  void render_login(ui::Ui& ui, float t);
  std::string* field(std::uint8_t index);

  std::shared_ptr<TermsGate> terms_;
};

// One field: its button drawn flat on `rect` with a dark face, and the text (or the label at
// 0.7 while the text is blank) at its left edge.
void render_input_field(ui::ShadowButton& button, ui::Ui& ui, framework::Rect rect, float t,
                        std::string_view text, std::string_view label);

// Logs in by password (the session is installed and saved), then reads the own user.
asio::awaitable<TaskResult> login_task(std::string email, std::string password, bool cancel_delete_request);
// POST /register with the e-mail, name and password; the answer's body is not read.
asio::awaitable<TaskResult> register_task(std::string email, std::string name, std::string password);

}  // namespace tarvo::login

template <>
struct fmt::formatter<tarvo::login::Credentials> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const tarvo::login::Credentials&, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format("Credentials(<redacted>)", ctx);
  }
};

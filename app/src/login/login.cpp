#include "app/login.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "service/client/client.h"
#include "service/client/service.h"
#include "service/client/session.h"
#include "service/client/user_cache.h"
#include "service/data/data.h"
#include "engine/ext/links.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "ui/text.h"
#include "framework/context.h"
#include "l10n/local.h"
#include "support/json/write.h"
#include "support/record.h"
#include "support/utf8.h"

QUIL_L10N_MODULE(tarvo::login, app_login)

namespace tarvo::login {

namespace {

using framework::Color;
using framework::Rect;
using framework::TouchPhase;
using ui::ShadowButton;
using ui::Ui;

constexpr float kFormSlide = 0.7f;
constexpr float kFieldH = 0.1f;

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

bool reduced_motion() { return data::get_data()->prefer_reduced_motion; }

float cube(float x) { return x * x * x; }

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void pop_character(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  // Step back over continuation bytes to the sequence's first byte.
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

void error_toast(std::string text) {
  ui::MessageBuilder(std::move(text)).duration(2.0f).kind(ui::MessageKind::Error).show();
}

void action_button(ShadowButton& button, Ui& ui, Rect rect, float t, std::string label) {
  auto content = ShadowButton::text_label(std::move(label), rect, false, 0.66f, rect.h);
  button.render_flat(ui, rect, t, content);
}

struct RegisterBody {
  std::string email;
  std::string name;
  std::string password;
  static constexpr auto fields() {
    using S = RegisterBody;
    return support::record("RegisterBody", support::required("email", &S::email),
                           support::required("name", &S::name), support::required("password", &S::password));
  }
};

ShadowButton field_button() { return ShadowButton(ui::ShadowConfig{0.005f, 0.005f, 0.7f}, true); }

}  // namespace

Login::Login(std::shared_ptr<TermsGate> terms)
    : email_btn(field_button()),
      pwd_btn(field_button()),
      reg_email_btn(field_button()),
      reg_name_btn(field_button()),
      reg_pwd_btn(field_button()),
      to_register_btn(field_button()),
      back_login_btn(field_button()),
      register_btn(field_button()),
      login_btn(field_button()),
      terms_(std::move(terms)) {}

void Login::open(float t) {
  panel_anim.start = t;
  panel_anim.closing = false;
}

void Login::close(float t) {
  editing = false;
  shown = false;
  panel_anim.start = t;
  panel_anim.closing = true;
}

std::string* Login::field(std::uint8_t index) {
  switch (std::min<std::uint8_t>(index, 4)) {
    case 0:
      return &email;
    case 1:
      return &pwd;
    case 2:
      return &reg_email;
    case 3:
      return &reg_name;
    default:
      return &reg_pwd;
  }
}

std::string Login::field_text(std::uint8_t index, std::string_view text) const {
  std::string out;
  if (index == 1 || index == 4)
    out.assign(text.size(), '*');  // one per byte
  else
    out.assign(text);
  if (editing && std::min<std::uint8_t>(focus, 4) == index) out.push_back('_');
  return out;
}

// ---- Drawing --------------------------------------------------------------------------

void render_input_field(ShadowButton& button, Ui& ui, Rect rect, float t, std::string_view text,
                        std::string_view label) {
  auto content = [&](Ui& ui, const ui::Path& path) {
    ui.fill_path(path, Color{0, 0, 0, 0.4f});
    const bool blank = support::trim_white_space(text).empty();
    ui.text(std::string(blank ? label : text))
        .pos(rect.x + 0.02f, rect.y + rect.h / 2)
        .anchor(0, 0.5f)
        .baseline(false)
        .max_width(rect.w - 0.04f)
        .size(0.62f)
        .color(Color{1, 1, 1, blank ? 0.7f : 1.0f})
        .draw();
  };
  button.render_flat(ui, rect, t, content);
}

void Login::render_register(Ui& ui, float t) {
  const Rect p = kPanel;
  const Rect title =
      ui.text(tr("register")).pos(p.x + 0.045f, p.y + 0.037f).size(1.1f).draw_using(ui::bold_painter_slot());
  const float x = p.x + 0.035f, w = p.w - 0.07f;
  float y = title.y + title.h + 0.05f;
  render_input_field(reg_email_btn, ui, {x, y, w, kFieldH}, t, field_text(2, reg_email), tr("email"));
  y += 0.12f;
  render_input_field(reg_name_btn, ui, {x, y, w, kFieldH}, t, field_text(3, reg_name), tr("username"));
  y += 0.12f;
  render_input_field(reg_pwd_btn, ui, {x, y, w, kFieldH}, t, field_text(4, reg_pwd), tr("password"));
  const float q = (p.w - 0.05f) / 2 - 0.05f;
  const float by = p.y + p.h - 0.13f;
  action_button(back_login_btn, ui, {p.x + 0.05f, by, q, 0.09f}, t, tr("back-login"));
  action_button(register_btn, ui, {p.x + 0.1f + q, by, q, 0.09f}, t, tr("register"));
}

Rect login_button_rect() {
  const Rect p = kPanel;
  const float q = (p.w - 0.05f) / 2 - 0.05f;
  return {p.x + 0.1f + q, p.y + p.h - 0.13f, q, 0.09f};
}

void Login::render_login(Ui& ui, float t) {
  const Rect p = kPanel;
  const Rect title =
      ui.text(tr("login")).pos(p.x + 0.045f, p.y + 0.037f).size(1.1f).draw_using(ui::bold_painter_slot());
  const Rect sub = ui.text(tr("login-sub"))
                       .pos(title.x + 0.006f, title.y + title.h + 0.032f)
                       .size(0.4f)
                       .color(Color{1, 1, 1, 0.6f})
                       .max_width(p.w - 0.05f)
                       .multiline(true)
                       .draw();
  const float x = p.x + 0.037f, w = p.w - 0.074f;
  const float y = sub.y + sub.h + 0.06f;
  render_input_field(email_btn, ui, {x, y, w, kFieldH}, t, field_text(0, email), tr("email"));
  const float pwd_y = y + 0.14f;
  render_input_field(pwd_btn, ui, {x, pwd_y, w, kFieldH}, t, field_text(1, pwd), tr("password"));
  const Rect link = ui.text(tr("forget-password"))
                        .pos(p.x + p.w - 0.057f, pwd_y + 0.12f)
                        .anchor(1, 0)
                        .size(0.4f)
                        .color(Color{1, 1, 1, 0.6f})
                        .draw();
  forget_pwd_btn.set(ui, {link.x - 0.02f, link.y - 0.02f, link.w + 0.04f, link.h + 0.04f});
  const Rect login = login_button_rect();
  action_button(to_register_btn, ui, {p.x + 0.05f, login.y, login.w, login.h}, t, tr("register"));
  action_button(login_btn, ui, login, t, tr("login"));
}

void Login::render(Ui& ui, float t) {
  if (shown || panel_anim.start) {
    float e = 1;
    float a = 0;
    if (panel_anim.start) {
      const float p =
          reduced_motion() ? 1.0f : std::clamp((t - *panel_anim.start) / panel_anim.duration, 0.0f, 1.0f);
      e = panel_anim.closing ? cube(1 - p) : 1 - cube(1 - p);
      a = 1 - e;
    }
    const float r = ui.aspect;
    ui.fill_rect({-1, -r, 2, 2 * r}, Color{0, 0, 0, 0.7f * (shown ? 1.0f : e)});

    const ui::Mat3 saved_transform = ui.transform;
    const float saved_alpha = ui.alpha;
    ui.dy(panel_anim.offset * a);
    ui.alpha *= 1 - std::fabs(a);
    ui.fill_path(ui::rounded_rect_path(kPanel, 0.01f), kPanelColor);
    ui.scissor(kPanel, [&](Ui& ui) {
      float g = show_register ? 0.0f : -1.0f;
      if (form_anim_start) {
        const float p = std::clamp((t - *form_anim_start) / kFormSlide, 0.0f, 1.0f);
        const float f = 1 - cube(1 - p);
        g = show_register ? -f : f - 1;
        if (f >= 1) {
          show_register = !show_register;
          form_anim_start.reset();
        }
      }
      const ui::Mat3 inner = ui.transform;
      ui.dy(g * kPanel.h);
      render_register(ui, t);
      ui.dy(kPanel.h);
      render_login(ui, t);
      ui.transform = inner;
    });
    ui.transform = saved_transform;
    ui.alpha = saved_alpha;
  }
  if (task) ui.loading_overlay(t);
}

// ---- Touch ----------------------------------------------------------------------------

bool Login::touch(const framework::Touch& touch, float t) {
  if (panel_anim.start || task) return true;
  if (form_anim_start) return true;
  if (!shown) return false;
  const framework::Vec2 pos = touch.position;
  const bool inside = pos.x >= -0.45f && pos.x < 0.45f && pos.y >= -0.34f && pos.y < 0.34f;
  if (touch.phase == TouchPhase::Started && !inside) {
    close(t);
    return true;
  }
  ShadowButton* fields[] = {&email_btn, &pwd_btn, &reg_email_btn, &reg_name_btn, &reg_pwd_btn};
  for (std::uint8_t i = 0; i < 5; ++i) {
    if (fields[i]->touch(touch, t)) {
      editing = true;
      focus = i;
      return true;
    }
  }
  if (to_register_btn.touch(touch, t) || back_login_btn.touch(touch, t)) {
    form_anim_start = t;
    return true;
  }
  if (register_btn.touch(touch, t)) {
    if (terms_->check()) {
      if (auto message = try_register()) error_toast(std::move(*message));
    } else {
      pending_action = PendingAction::Register;
    }
    return true;
  }
  if (login_btn.touch(touch, t)) {
    if (terms_->check())
      start_login();
    else
      pending_action = PendingAction::Login;
    return true;
  }
  if (forget_pwd_btn.touch(touch)) {
    ui::play_button_sound();
    // Nothing to tell the player when no browser opens.
    (void)engine::open_url(client::API_BASE_URL() + "/reset-password");
  }
  return true;
}

// ---- Update ---------------------------------------------------------------------------

void Login::edit_keys() {
  std::string& target = *field(focus);
  // The window hands the frame's characters out newest first; an input method's commit of
  // several characters must land in the order they were typed.
  std::vector<char32_t> typed;
  while (auto c = framework::get_char_pressed()) typed.push_back(*c);
  std::reverse(typed.begin(), typed.end());
  for (char32_t c : typed)
    if (!is_control(c)) support::append_utf8(target, c);
  using framework::KeyCode;
  if (framework::is_key_pressed(KeyCode::Backspace)) pop_character(target);
  if (framework::is_key_pressed(KeyCode::Delete)) target.clear();
  if (framework::is_key_pressed(KeyCode::Escape)) editing = false;
  if (framework::is_key_pressed(KeyCode::Tab)) {
    if (focus == 0 || focus == 2 || focus == 3) ++focus;
    editing = true;
  }
  if (framework::is_key_pressed(KeyCode::Enter)) editing = false;
}

void Login::start_task(std::string label, engine::Task<TaskResult> job) {
  task.emplace(std::move(label), std::move(job));
}

void Login::start_login() { start_task("login", engine::Task<TaskResult>(login_task(email, pwd, false))); }

std::optional<std::string> Login::try_register() {
  const std::string mail = reg_email, name = reg_name, password = reg_pwd;
  const std::vector<char32_t> chars = support::decode_utf8(name);
  if (chars.size() < kNameMin || chars.size() > kNameMax)
    return tr("name-length-req", l10n::L10nArgs().set("min", kNameMin).set("max", kNameMax));
  if (!std::all_of(chars.begin(), chars.end(), name_char_allowed)) return tr("name-has-illegal-char");
  if (!EMAIL_PATTERN.matches(mail)) return tr("illegal-email");
  if (password.size() < kPasswordMin || password.size() > kPasswordMax)
    return tr("pwd-length-req", l10n::L10nArgs().set("min", kPasswordMin).set("max", kPasswordMax));
  start_task("register", engine::Task<TaskResult>(register_task(mail, name, password)));
  return std::nullopt;
}

support::Result<void> Login::finish_task(std::string label, TaskResult result, float t) {
  if (!result) {
    const auto* code = result.error().find_layer<client::ApiErrorCode>();
    if (label == "login" && code && code->code == "PENDING_DELETE_REQUEST") {
      pending_retry = Credentials{email, pwd};
      confirm_flag->store(false);
      terms_->confirm_dialog(tr("pending-delete-title"), tr("pending-delete-message"), confirm_flag);
      return {};
    }
    support::Error error = std::move(result).error();
    error.context(tr("action-failed", l10n::L10nArgs().set("action", label)));
    ui::show_error(error);
    return {};
  }
  pending_retry.reset();
  if (const auto& user = *result) {
    client::user_cache().request(user->id);
    {
      auto data = data::get_data_mut();
      data->me = *user;
      data->login_source = data::LoginSource::Email;
    }
    if (auto saved = data::save_data(); !saved) return saved;
  }
  pwd.clear();
  ui::MessageBuilder(tr("action-success", l10n::L10nArgs().set("action", label)))
      .duration(2.0f)
      .kind(ui::MessageKind::Ok)
      .show();
  if (label == "register") {
    ui::Dialog::simple(tr("email-sent")).show();
    reg_email.clear();
    reg_name.clear();
    reg_pwd.clear();
    form_anim_start = t;
  } else if (label == "login") {
    close(t);
  }
  return {};
}

support::Result<void> Login::update(float t) {
  if (editing) edit_keys();
  if (panel_anim.start && (t - *panel_anim.start > panel_anim.duration || reduced_motion())) {
    panel_anim.start.reset();
    shown = !panel_anim.closing;
  }
  terms_->poll();
  // A failed check has shown its error; nothing would ever let the waiting action go on.
  if (pending_action != PendingAction::None && terms_->check_failed()) pending_action = PendingAction::None;
  if (pending_action != PendingAction::None && terms_->take_proceed()) {
    if (pending_action == PendingAction::Register) {
      if (auto message = try_register()) error_toast(std::move(*message));
    } else {
      start_login();
    }
    pending_action = PendingAction::None;
  }
  support::Result<void> outcome;
  if (task) {
    if (auto result = task->second.take()) {
      std::string label = std::move(task->first);
      task.reset();
      outcome = finish_task(std::move(label), std::move(*result), t);
    }
  }
  if (confirm_flag->exchange(false) && pending_retry) {
    Credentials retry = std::move(*pending_retry);
    pending_retry.reset();
    start_task("login",
               engine::Task<TaskResult>(login_task(std::move(retry.email), std::move(retry.password), true)));
  }
  return outcome;
}

// ---- Jobs -----------------------------------------------------------------------------

asio::awaitable<TaskResult> login_task(std::string email, std::string password, bool cancel_delete_request) {
  client::LoginParams params{client::LoginParams::Password{std::move(email), std::move(password)},
                             cancel_delete_request};
  if (auto signed_in = co_await client::sign_in(std::move(params)); !signed_in)
    co_return std::unexpected(std::move(signed_in).error());
  auto me = co_await client::get_me();
  if (!me) co_return std::unexpected(std::move(me).error());
  co_return std::optional<client::User>(std::move(*me));
}

asio::awaitable<TaskResult> register_task(std::string email, std::string name, std::string password) {
  const RegisterBody body{std::move(email), std::move(name), std::move(password)};
  auto sent = co_await client::send(client::request(http::Method::Post, "/register").json(body));
  if (!sent) co_return std::unexpected(std::move(sent).error());
  co_return std::optional<client::User>();
}

}  // namespace tarvo::login

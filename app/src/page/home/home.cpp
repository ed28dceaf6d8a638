// The home page: construction, entering, touches and drawing.

#include "app/page/home.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "service/client/service.h"
#include "service/data/data.h"
#include "log/log.h"
#include "page/home/internal.h"
#include "framework/context.h"
#include "ui/colors.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace tarvo::page::home {

namespace {

using framework::Color;
using framework::Mat4;
using ui::Path;

constexpr Color kDotRed{0.9f, 0.16f, 0.22f, 1};

using ui::black;
using ui::white;

// Cubic ease-out for x in 0..1, fast at first and slow at the end. ease_out(0.5) is 1 - 0.125 =
// 0.875, so half the time covers seven eighths of the way.
float ease_out(float x) { return 1 - (1 - x) * (1 - x) * (1 - x); }

// A negative d shrinks the rectangle about its centre: grown(msg, -0.01) turns the 0.085 message
// button into a 0.065 icon box.
Rect grown(Rect r, float d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }

void fill_texture(Ui& ui, Rect r, const engine::SharedTexture& texture, float alpha) {
  ui.fill_rect(r, ui::Shading(texture.texture(), r, engine::ScaleType::Fit, white(alpha)));
}

// A rotation of `angle` radians about the unit axis (x, y, 0).
Mat4 axis_rotation(float x, float y, float angle) {
  // This is Rodrigues' formula with a zero z component. The axis must have length 1, which
  // tilt_matrix ensures by dividing by len; otherwise the matrix would scale as well as rotate.
  const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  Mat4 m = Mat4::identity();
  // Column-major: at(col, row).
  m.at(0, 0) = c + x * x * k;
  m.at(0, 1) = x * y * k;
  m.at(0, 2) = -y * s;
  m.at(1, 0) = x * y * k;
  m.at(1, 1) = c + y * y * k;
  m.at(1, 2) = x * s;
  m.at(2, 0) = y * s;
  m.at(2, 1) = -x * s;
  m.at(2, 2) = c;
  return m;
}

}  // namespace

// ---- Animation helpers -------------------------------------------------------------------

Vec2 TweenedPoint::now(float t) const {
  float x = (t - start) / (end - start);
  // A tween of zero length asked at its own start time divides 0 by 0. clamp would let the NaN
  // through into the position, so that case counts as finished.
  if (std::isnan(x)) x = 1;
  x = std::clamp(x, 0.0f, 1.0f);
  const float e = ease_out(x);
  return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e};
}

void TweenedPoint::set(Vec2 target, float t, float duration) {
  // The current position has to be read before the other fields are overwritten, since now()
  // depends on them. Starting from it lets a move be redirected halfway without a jump.
  from = now(t);
  to = target;
  start = t;
  end = t + duration;
}

// Leans `rect` about its centre towards p. The rotation axis is perpendicular to the direction
// from the centre to p, and the angle grows with the distance up to `strength`.
Mat4 tilt_matrix(Vec2 p, Rect rect, float strength) {
  const Vec2 c{rect.x + rect.w / 2, rect.y + rect.h / 2};
  const Vec2 d{p.x - c.x, p.y - c.y};
  const float len = std::hypot(d.x, d.y);
  // At the centre there is no direction to lean in, and the divisions by len below would be by
  // zero.
  if (len <= 0.0001f) return Mat4::identity();
  const float q = 1 - len;
  // The angle reaches its limit early: at len = 0.26, q is 0.74 and reach is about 0.6, so theta
  // is already the full strength. Points farther out, even with len above 1, are held there by the
  // min.
  const float reach = 1 - q * q * q;
  const float theta = strength * std::min(reach / 0.6f, 1.0f);
  Mat4 perspective{};
  perspective.at(0, 0) = 1;
  perspective.at(1, 1) = 1;
  perspective.at(2, 2) = -1;
  // Feeds -z into w, so that parts of the plane turned away from the viewer are divided by more
  // and look smaller. The final translation puts the plane at z = -1 to give it that depth.
  perspective.at(2, 3) = -1;
  perspective.at(3, 2) = -1;
  return Mat4::translation(c.x, c.y, 0) * perspective * axis_rotation(-d.y / len, d.x / len, theta) *
         Mat4::translation(-c.x, -c.y, -1);
}

// The matrix is kept in two places, in the Ui and on the quad_gl stack, and both must change
// together. The caller keeps the returned matrix and gives it to pop_model, innermost push first.
Mat4 push_model(Ui& ui, const Mat4& m) {
  const Mat4 saved = ui.gl_matrix;
  ui.gl_matrix = saved * m;
  framework::get_context().quad_gl.push_model_matrix(m);
  return saved;
}

void pop_model(Ui& ui, const Mat4& saved) {
  // Puts back the saved value rather than multiplying by an inverse, so no rounding error builds
  // up over nested groups.
  ui.gl_matrix = saved;
  framework::get_context().quad_gl.pop_model_matrix();
}

TiltGroup TiltGroup::make(Vec2 rest, float strength) {
  TiltGroup g;
  g.rest = rest;
  g.strength = strength;
  // With both ends at rest, now() yields the rest point whatever the time, so the group starts
  // level.
  g.point.from = g.point.to = rest;
  g.point.start = 0;
  g.point.end = 0.2f;
  return g;
}

// Registers the touch area, moves the lean point and pushes the tilt. What is drawn until the
// matching pop_model leans with the group, so the returned matrix must not be dropped.
Mat4 TiltGroup::render(Ui& ui, Rect rect, float t) {
  button.set(ui, rect);
  // While the button is not pressed, this restarts the tween each frame from where the point is.
  // At 60 frames a second a frame is 0.083 of the 0.2 s, which eases to about 23% of the remaining
  // distance.
  if (!button.pressing) point.set(rest, t, 0.2f);
  return push_model(ui, tilt_matrix(point.now(t), rect, strength));
}

void TiltGroup::touch(const framework::Touch& touch, float t) {
  button.touch(touch);
  if (button.pressing) point.set(touch.position, t, 0.2f);
}

// ---- The page ------------------------------------------------------------------------------

HomePage::HomePage(icons::SharedIcons icon_set, std::unique_ptr<login::Login> dialog,
                   HomeDestinations destinations, StartupJobs jobs, data::StartupNotes notes, HomeEnv env)
    : login(std::move(dialog)),
      icons(std::move(icon_set)),
      me_task(std::move(jobs.me)),
      update_task(std::move(jobs.update)),
      font_task(std::move(jobs.font)),
      startup_notes(std::move(notes)),
      destinations_(std::move(destinations)),
      env_(std::move(env)),
      rng_(env_.seed ? *env_.seed : std::random_device{}()) {
  {
    // The data record is held for this block alone; the character is copied out, with a built-in
    // default when none was saved.
    auto data = data::get_data();
    character = data->character ? *data->character : client::Character::make_default();
  }
  // Starts from the present count, so that a terms check that ended before this page existed is
  // not taken for a new one in update().
  terms_seen = env_.terms->fetch_done->load();
  // Must follow the block above, because the illustration key is derived from `character`.
  refresh_character_illustration();
}

// Dialog listeners copy rooms_ and look up its host when a button is pressed, so a host set here
// also reaches a dialog that is already open.
void HomePage::set_room_host(std::shared_ptr<ChallengeRoomHost> host) { rooms_->host = std::move(host); }

support::Result<void> HomePage::enter(SharedState& state) {
  // touch() sets this flag when it leaves for the profile scene; it is consumed here so that the
  // return is reported once.
  if (returning_from_scene) {
    pending_scene.entered(state.t);
    returning_from_scene = false;
  }
  std::optional<support::UtcTime> checked;
  bool may_check = false;
  {
    auto data = data::get_data();
    // The request needs an account, its tokens and online mode. The values are copied so that the
    // record is free again before the job is made.
    may_check = data->me && !data->config.offline_mode && data->tokens;
    checked = data->message_check_time;
  }
  if (!may_check) {
    has_new_task.reset();
    // Clears the red dot as well, otherwise it would stay from an earlier login.
    has_new = false;
  } else {
    // Replaces a check still under way, so an answer to an older question is not used. update()
    // picks up the result and sets has_new.
    has_new_task.emplace(check_new_messages(checked.value_or(support::UtcTime{})));
  }
  return {};
}

// Hands over the page that push() stored, once.
NextPage HomePage::next_page() {
  if (!pending_page) return next_page::None{};
  NextPage out = std::move(*pending_page);
  // Moving out of an optional leaves it engaged, so without the reset the next call would hand out
  // an emptied page.
  pending_page.reset();
  return out;
}

play::scene::NextScene HomePage::next_scene(SharedState& state) { return pending_scene.take(state); }

void HomePage::push(support::Result<std::unique_ptr<Page>> page) {
  // value() throws on an error, so callers check the result first, as open() does. A page still
  // waiting here is replaced.
  pending_page = NextPage(next_page::Push{std::move(page).value()});
}

// Makes a destination page and queues it for next_page(). A destination with no maker is not an
// error: the player gets a message and the call succeeds. A maker that fails passes its error up.
support::Result<void> HomePage::open(const PageMaker& maker, SharedState& state) {
  if (!maker) {
    ui::post_message(tr("not-opened"), 2, ui::MessageKind::Error);
    return {};
  }
  auto page = maker(state);
  if (!page) return std::unexpected(std::move(page).error());
  push(std::move(page));
  return {};
}

namespace {
// This helper and the next hold the data record for one expression, so it is free again by the
// time a login dialog or a page maker runs.
bool offline() { return data::get_data()->config.offline_mode; }
bool logged_in() { return data::get_data()->me.has_value(); }
void offline_toast() { ui::post_message(tr("offline-unavailable"), 2, ui::MessageKind::Error); }
}  // namespace

// Offers the touch to the main buttons in turn. True means it was used up, false lets touch() try
// the user card and the character, and an error comes from a page that could not be made.
support::Result<bool> HomePage::touch_buttons(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // The tilt follows the finger without using up the touch, and must see it before btn_play can
  // return.
  tilt_play.touch(touch, t);
  if (btn_play.touch(touch, t)) {
    ui::play_button_large_sound();
    auto opened = open(destinations_.play, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (btn_search.touch(touch, t)) {
    if (offline()) {
      offline_toast();
      return true;
    }
    ui::play_button_large_sound();
    auto opened = open(destinations_.search, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (btn_event.touch(touch, t)) {
    if (offline()) {
      offline_toast();
      return true;
    }
    // Read before the gate is asked, so that a failure during the check itself also shows as a
    // change. update() compares the count with held_failures and drops the held action when it
    // differs.
    const std::uint64_t failures = env_.terms->failures;
    if (!scene::check_terms(true, true, *env_.terms)) {
      // The tap is remembered instead of lost: once the terms are accepted, update() carries on
      // with this action.
      pending_action = HeldBack::Events;
      held_failures = failures;
      return true;
    }
    ui::play_button_large_sound();
    if (!logged_in()) {
      login->open(t);
      return true;
    }
    auto opened = open(destinations_.events, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (btn_respack.touch(touch, t)) {
    ui::play_button_large_sound();
    auto opened = open(destinations_.respacks, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (btn_message.touch(touch, t)) {
    if (offline()) {
      offline_toast();
      return true;
    }
    const std::uint64_t failures = env_.terms->failures;
    if (!scene::check_terms(true, true, *env_.terms)) {
      pending_action = HeldBack::Messages;
      held_failures = failures;
      return true;
    }
    auto opened = open(destinations_.messages, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (btn_friends.touch(touch, t)) {
    if (offline()) {
      offline_toast();
      return true;
    }
    // Nothing is held back here, so after accepting the terms the player taps Friends again.
    if (!scene::check_terms(true, true, *env_.terms)) return true;
    ui::play_button_large_sound();
    if (!logged_in()) {
      login->open(t);
      return true;
    }
    auto opened = open(destinations_.friends, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (btn_settings.touch(touch, t)) {
    auto opened = open(destinations_.settings, state);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  return false;
}

// Offers a touch from the topmost layer down: a scene change under way, the login dialog, then
// either the buttons or the open character panel, then the user card and the character.
support::Result<bool> HomePage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t, rt = state.rt;
  // A time that is not NaN means a scene change is running, and touches are swallowed until it
  // ends.
  if (!std::isnan(pending_scene.time)) return true;
  if (login->touch(touch, t)) return true;
  // The buttons fade out as the panel opens, so they take touches only while it is practically
  // closed. The panel runs on rt, the buttons on t.
  if (char_panel.now(rt) < 0.01f) {
    auto taken = touch_buttons(touch, state);
    // An error and a used touch both end here; just a plain false goes on to the user card.
    if (!taken || *taken) return taken;
  } else {
    if (intro_scroll.touch(touch, rt)) return true;
    if (btn_change_char.touch(touch)) {
      (void)env_.opener->open(client::service_config()->web_base_url + "/settings/account");
      return true;
    }
  }
  if (btn_user.touch(touch, t)) {
    std::optional<std::int32_t> me;
    // The id is copied so that the record is released before the login dialog or the profile maker
    // is called.
    if (auto data = data::get_data(); data->me) me = data->me->id;
    if (!me) {
      login->open(t);
      return true;
    }
    if (!destinations_.profile) {
      ui::post_message(tr("not-opened"), 2, ui::MessageKind::Error);
      return true;
    }
    auto scene = destinations_.profile(*me, state);
    if (!scene) return std::unexpected(std::move(scene).error());
    // Tells the next enter() that the page is coming back from a scene.
    returning_from_scene = true;
    pending_scene.set_next_scene(t, std::move(scene).value());
    return true;
  }
  if (char_toggle.touch(touch)) {
    // Taps during the slide are used up without effect, so the panel cannot be reversed halfway.
    if (char_panel.start <= rt && rt < char_panel.end) return true;
    if (char_panel.now(rt) < 0.5f) {
      char_panel_opened_at = rt;
      char_panel.set(1, rt);
    } else {
      char_panel.set(0, rt);
    }
    return true;
  }
  return false;
}

// ---- Drawing -------------------------------------------------------------------------------

void HomePage::render_play_card(Ui& ui, Rect r, const Path& path, float t) {
  ui.fill_path(path, black(0.4f));
  if (board_texture) {
    // Progress of the 1.2 s change since board_time, which update_board() sets.
    const float q = (t - board_time) / 1.2f;
    // The old picture is needed only for the wipe, so it is released when that is over.
    if (q > 1) board_prev.reset();
    // With no previous picture to wipe away, the present one fades in by its alpha instead.
    if (q > 1 || !board_prev) {
      const auto shading = ui::Shading(board_texture->texture(), r, engine::ScaleType::CropCenter,
                                       white(q > 1 ? 1.0f : std::max(q, 0.0f)));
      ui.fill_path(path, shading);
    } else {
      // The wipe moves a horizontal split line. With board_flag off, the new picture rises from
      // the bottom: at q = 0.5, m is 0.875 and the split lies an eighth of the height below the
      // top. With it on, m is mirrored and the new picture comes down from the top.
      float m = ease_out(std::max(q, 0.0f));
      if (board_flag) m = 1 - m;
      const float split = r.y + r.h * (1 - m);
      const engine::SharedTexture& top = board_flag ? *board_texture : *board_prev;
      const engine::SharedTexture& bottom = board_flag ? *board_prev : *board_texture;
      ui.scissor({r.x, r.y, r.w, split - r.y}, [&](Ui& u) { u.fill_path(path, {top.texture(), r}); });
      ui.scissor({r.x, split, r.w, r.y + r.h - split},
                 [&](Ui& u) { u.fill_path(path, {bottom.texture(), r}); });
    }
  }
  ui.fill_path(path, ui::GradientShading::create(black(0.7f), black(0), {r.x, r.y}, {r.x + 0.6f, r.y}));
  ui.text(tr("play")).pos(r.x + 0.04f, r.y + 0.04f).draw();
  fill_texture(ui, {r.x + 0.02f, r.y + r.h - 0.18f, 0.17f, 0.17f}, icons->resume, 0.6f);
}

void HomePage::render_entry(Ui& ui, Rect r, const Path& path, const char* key,
                            const engine::SharedTexture& icon) {
  ui.fill_path(path, black(0.4f));
  ui.text(tr(key)).pos(r.x + 0.026f, r.y + 0.026f).size(0.7f).draw();
  // The icon is 0.14 high but starts 0.08 above the lower edge, so the lowest 0.06 hangs out of
  // the card and the scissor cuts it off.
  ui.scissor(r, [&](Ui& u) { fill_texture(u, {r.x + 0.02f, r.y + r.h - 0.08f, 0.14f, 0.14f}, icon, 0.4f); });
}

// Copies the texts out under the record's lock. An absent second line means nobody is logged in,
// and render_user() then centres the first line.
std::pair<std::string, std::optional<std::string>> user_card_text() {
  auto data = data::get_data();
  if (!data->me) return {tr("not-logged-in"), std::nullopt};
  return {data->me->name, fmt::format("RKS {:.2f}", static_cast<float>(data->me->rks))};
}

void HomePage::render_user(Ui& ui, SharedState& state) {
  const float t = state.t;
  page_fly_in(state, ui, [&](Ui& u) {
    std::optional<std::int32_t> me;
    if (auto data = data::get_data(); data->me) me = data->me->id;
    btn_user.config.radius = 0.05f;
    const Rect r = home_layout(u.aspect).user;
    btn_user.render_flat(u, r, t, [&](Ui& v, const Path&) {
      // The outer optional is empty while the lookup has no answer yet, and a loading ring is
      // drawn. An empty inner one means the user has no picture, and the plain icon is used, as it
      // is when logged out.
      std::optional<std::optional<engine::SharedTexture>> avatar;
      if (me) avatar = process_user_lookup().avatar(*me);
      if (me && !avatar) {
        v.loading(0.92f, 0.08f - v.aspect, t, ui::WHITE,
                  {.progress = std::nullopt, .smoothing = nullptr, .radius = 0.03f, .width = 0.008f});
        return;
      }
      const engine::SharedTexture& picture = avatar && *avatar ? **avatar : icons->user;
      v.avatar(0.92f, 0.08f - v.aspect, 0.05f, t, {ui::AvatarSource::Kind::Plain, picture.texture()});
    });
    auto [first, second] = user_card_text();
    if (!second) {
      u.text(first).pos(0.85f, 0.08f - u.aspect).anchor(1, 0.5f).size(0.6f).draw();
    } else {
      u.text(first).pos(0.85f, 0.082f - u.aspect).anchor(1, 1).size(0.6f).draw();
      u.text(*second).pos(0.85f, 0.088f - u.aspect).anchor(1, 0).size(0.4f).color(white(0.6f)).draw();
    }
  });
}

// Draws the illustration and, with v running from 0 (closed) to 1 (open), the character's panel
// beside it.
void HomePage::render_character(Ui& ui, SharedState& state, float v) {
  const float t = state.t;
  page_fly_in(state, ui, [&](Ui& u) {
    const float aspect = u.aspect;
    const Rect area{-1 + 0.14f * v, 0.12f - aspect, 1.0f, 1.7f};
    if (illu_texture) {
      const float h = illu_fade.now(t);
      const auto& adj = character.illu_adjust;
      // The picture rises by 0.05 as it fades in, and the character's own adjustments shift and
      // resize it.
      const Rect pic{area.x + adj[0], area.y + (1 - h) * 0.05f + adj[1], 1.0f + adj[2], 1.7f + adj[3]};
      u.scissor({-1, -aspect, 2, 2 * aspect}, [&](Ui& w) {
        w.fill_rect(pic, ui::Shading(illu_texture->texture(), pic, engine::ScaleType::CropCenter, white(h)));
      });
    }
    char_toggle.set(u, area);
    // Returning before push_model keeps pushes and pops balanced, and a closed panel costs
    // nothing.
    if (v <= 0.00001f) return;

    const float g = panel_height(1 / aspect);
    // The panel slides up as it opens: with g = 0.8, its top goes from -0.2 at v = 0 to -0.4 at v
    // = 1, where it is vertically centred.
    const float y0 = -(1 + v) * g / 4;
    const Rect panel{0.16f, y0, 0.6f, g};
    const Mat4 saved_matrix = push_model(u, tilt_matrix({0, 0}, panel, 0.12f));
    const float saved_alpha = u.alpha;
    u.alpha *= v;

    u.fill_rect({0.16f, y0 + 0.14f, 0.6f, g - 0.14f}, black(0.3f));
    u.fill_rect({0.16f, y0 + 0.14f, 0.01f, g - 0.14f}, ui::WHITE);
    const float bottom = y0 + g;

    auto link = u.text(tr("change-char")).pos(0.17f, bottom + 0.015f).size(0.3f);
    const Rect box = grown(link.measure(), 0.007f);
    u.fill_rect(box, black(0.2f));
    link.draw();
    btn_change_char.set(u, box);

    const std::string& name_en = character.name_en();
    // Zero means not measured yet. The size is kept between frames because fitting measures the
    // text repeatedly; a newly loaded character sets it back to zero.
    if (char_name_size < 0.000001f) char_name_size = fit_name_size(u, name_en);
    u.text(name_en).pos(0.75f, bottom - 0.01f).anchor(1, 1).size(char_name_size).color(white(0.2f)).draw();

    intro_scroll.set_size(0.59f, g - 0.14f);
    u.with(ui::Mat3::translation(0.17f, y0 + 0.14f), [&](Ui& w) {
      intro_scroll.render(w, [&](Ui& c) {
        const Rect r =
            c.text(character.intro).pos(0.03f, 0.03f).size(0.4f).multiline(true).max_width(0.53f).draw();
        // Adds the 0.03 margin on both sides to the drawn text, so the scroll range reaches past
        // its last line.
        return Vec2{r.w + 0.06f, r.h + 0.06f};
      });
    });

    const float name_size = character.name_size ? static_cast<float>(*character.name_size) : 1.4f;
    const Rect name = u.text(character.name)
                          .pos(0.17f + 0.12f * (1 - v), y0 + 0.06f)
                          .anchor(0, 0.5f)
                          .size(name_size)
                          .draw_using(ui::bold_painter_slot());
    // The credits are placed from the rectangle the name really took up, so they follow names of
    // differing length.
    const float right = name.x + name.w;
    const float low = name.y + name.h + (character.baseline ? 0.0f : 0.01f);
    u.text("Artist: " + character.artist)
        .pos(right + 0.1f * (1 - v) + 0.02f, low - 0.03f)
        .anchor(0, 1)
        .size(0.34f)
        .color(white(0.7f))
        .draw();
    u.text("Designer: " + character.designer)
        .pos(right + 0.1f * (1 - v) + 0.016f, low)
        .anchor(0, 1)
        .size(0.34f)
        .color(white(0.7f))
        .draw();
    pop_model(u, saved_matrix);
    u.alpha = saved_alpha;
  });
}

// Places the page's elements in coordinates where x runs from -1 to 1 and y from -aspect to
// aspect. Here y1 comes to 0.07 and y2 to 0.21; the user card alone hangs from the top edge and so
// depends on the aspect.
HomeLayout home_layout(float aspect) {
  HomeLayout at{};
  at.play = {0, -0.38f, 0.83f, 0.4f};
  const float y1 = at.play.y + at.play.h + 0.05f;
  at.buttons = {0, y1 - 0.4f, 0.83f, 0.23f};
  at.search = {0, y1, 0.83f, 0.12f};
  const float y2 = y1 + 0.14f;
  at.event = {0, y2, 0.3f, 0.19f};
  at.respack = {0.32f, y2, 0.24f, 0.19f};
  at.message = {0.58f, y2, 0.085f, 0.085f};
  at.settings = {0.58f, y2 + 0.095f, 0.085f, 0.085f};
  at.friends = {0.675f, y2 + 0.048f, 0.085f, 0.085f};
  at.user = {0.87f, 0.03f - aspect, 0.1f, 0.1f};
  return at;
}

// Takes width over height. A 16:9 screen gives 0.8, 20:9 about 0.71, and the reduction stops at
// 0.6; screens narrower than 16:9 get a taller panel, 4:3 about 0.89.
float panel_height(float screen_ratio) { return 0.8f - std::min((screen_ratio - 16.0f / 9.0f) * 0.2f, 0.2f); }

float fit_name_size(Ui& ui, const std::string& text) {
  // Shrinks by 5% a step until the text is narrower than 0.42, which takes at most about 104
  // measurements.
  float size = 2.0f;
  // A name that cannot fit at any size stops once the size is too small to matter.
  while (size > 0.01f && ui.text(text).size(size).measure().w >= 0.42f) size *= 0.95f;
  return size;
}

support::Result<void> HomePage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float v = char_panel.now(state.rt);
  render_character(ui, state, v);

  const float saved_alpha = ui.alpha;
  // The main buttons fade out by as much as the panel fades in.
  ui.alpha *= 1 - v;
  const HomeLayout at = home_layout(ui.aspect);
  const Mat4 before_play = tilt_play.render(ui, at.play, t);
  page_fly_in(state, ui, [&](Ui& u) {
    btn_play.render(u, at.play, t, [&](Ui& w, const Path& path) { render_play_card(w, at.play, path, t); });
  });
  pop_model(ui, before_play);

  const Mat4 before_buttons = tilt_buttons.render(ui, at.buttons, t);
  page_fly_in(state, ui, [&](Ui& u) {
    btn_search.render(u, at.search, t,
                      [&](Ui& w, const Path& p) { render_entry(w, at.search, p, "search", icons->search); });
  });
  page_fly_in(state, ui, [&](Ui& u) {
    btn_event.render(u, at.event, t,
                     [&](Ui& w, const Path& p) { render_entry(w, at.event, p, "event", icons->medal); });
  });
  page_fly_in(state, ui, [&](Ui& u) {
    btn_respack.render(u, at.respack, t, [&](Ui& w, const Path& p) {
      render_entry(w, at.respack, p, "respack", icons->respack);
    });
  });
  page_fly_in(state, ui, [&](Ui& u) {
    const Rect msg = at.message;
    btn_message.render(u, msg, t, [&](Ui& w, const Path& p) {
      w.fill_path(p, black(0.4f));
      fill_texture(w, grown(msg, -0.01f), icons->message, 1);
      if (has_new) w.fill_circle(msg.x + msg.w - 0.017f, msg.y + 0.017f, 0.01f, kDotRed);
    });
    btn_settings.render(u, at.settings, t, [&](Ui& w, const Path& p) {
      w.fill_path(p, black(0.4f));
      fill_texture(w, grown(at.settings, 0.004f), icons->settings, 1);
    });
    btn_friends.render(u, at.friends, t, [&](Ui& w, const Path& p) {
      w.fill_path(p, black(0.4f));
      fill_texture(w, grown(at.friends, 0.004f), icons->user, 1);
    });
  });
  pop_model(ui, before_buttons);
  // Restored before the user card and the login dialog are drawn, so both stay fully visible with
  // the panel open. The scene change comes last, on top of the rest.
  ui.alpha = saved_alpha;

  if (state.fader.counter > 0) --state.fader.counter;
  render_user(ui, state);
  login->render(ui, t);
  pending_scene.render(ui, t);
  return {};
}

}  // namespace tarvo::page::home

// The profile scene's life: its fades, its per-frame update over the jobs, and where its
// touches go.

#include <utility>

#include "service/data/data.h"
#include "app/scene/main.h"
#include "app/scene/profile.h"
#include "app/kit/slots.h"
#include "l10n/local.h"
#include "ui/input.h"
#include "ui/sound.h"

QUIL_L10N_MODULE(tarvo::scene::profile, app_scene_profile)

namespace tarvo::scene {

namespace {

float now_of(const engine::TimeManager& clock) { return static_cast<float>(clock.now()); }

}  // namespace

// Builds one label per badge, in the order of user.badges. The two ids with translations are
// tested first, so an entry for them in badge_names is not consulted; any other id takes its name
// from badge_names, or is shown as it is. With badges {"admin", "x", "y"} and a badge_names entry
// only for "x", the result is the translated admin text, the given name and "y".
std::vector<std::string> profile_badge_texts(const client::User& user) {
  std::vector<std::string> out;
  out.reserve(user.badges.size());
  for (const std::string& badge : user.badges) {
    if (badge == "admin") {
      out.push_back(profile::module_l10n().format("badge-admin").str());
    } else if (badge == "sponsor") {
      out.push_back(profile::module_l10n().format("badge-sponsor").str());
    } else if (auto named = user.badge_names.find(badge); named != user.badge_names.end()) {
      out.push_back(named->second);
    } else {
      out.push_back(badge);
    }
  }
  return out;
}

ProfileScene::ProfileScene(std::int32_t user_id, icons::SharedIcons shared_icons,
                           std::array<engine::SharedTexture, 8> ranks, std::shared_ptr<SongSceneOpener> songs,
                           platform::DesktopOpener* opener)
    : jobs(user_id, ProfileEnv{opener, std::move(songs)}),
      default_background(background_texture()),
      back_icon(back_icon_texture()),
      icons(std::move(shared_icons)),
      rank_icons(std::move(ranks)) {}

// Drops the chart overlay and its fetch before the fade restarts. The push set up in update leaves
// chart_opening set, and touch hands all input to the overlay while it is there, so the page would
// not react without this reset.
support::Result<void> ProfileScene::enter(engine::TimeManager& clock,
                                          std::optional<framework::RenderTarget> target) {
  target_ = target;
  chart_opening.reset();
  jobs.cancel_chart();
  fade_start = now_of(clock);
  return {};
}

// Leaves nothing at once: the Pop waits in delayed_scene until next_scene sees that the fade from
// t has run its length.
void ProfileScene::start_leaving(float t) {
  fade_start = t;
  delayed_scene = play::scene::NextScene(play::scene::next::Pop{});
}

play::scene::NextScene ProfileScene::next_scene(engine::TimeManager& clock) {
  if (delayed_scene && now_of(clock) >= fade_start + kProfileFade) {
    play::scene::NextScene out = std::move(*delayed_scene);
    // Moving out of the optional leaves it engaged, so without the reset the next call would hand
    // out a moved-from scene.
    delayed_scene.reset();
    return out;
  }
  return play::scene::next::None{};
}

support::Result<void> ProfileScene::update(engine::TimeManager& clock) {
  const float t = now_of(clock);
  scroll.update(t);
  // The poll's result is kept until the end, so a failed poll still lets the badges, the card
  // buttons and the overlay catch up.
  auto polled = jobs.poll(t);

  if (jobs.user && jobs.user != badges_of_) {
    badges_of_ = jobs.user;
    badge_texts = profile_badge_texts(*jobs.user);
  }
  // One button per record, since touch uses the same index for both lists.
  if (jobs.records && card_buttons.size() != jobs.records->size()) card_buttons.resize(jobs.records->size());

  // A tapped card's chart: its song scene fades in; a failed fetch (already shown) closes
  // the overlay.
  if (jobs.next_scene) {
    delayed_scene = play::scene::NextScene(play::scene::next::Push{std::move(jobs.next_scene)});
    fade_start = t;
  } else if (chart_opening && !jobs.chart_job && !delayed_scene) {
    chart_opening.reset();
  }
  return polled;
}

// Returns true when the touch was used up. The order decides who gets it: first the overlay, then
// the scroll, then the buttons, and the record cards last.
support::Result<bool> ProfileScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  const float t = now_of(clock);
  // Swallowing touches during a fade keeps a second tap from replacing the scene that is about to
  // be handed out.
  if (fading() || jobs.avatar_uploading()) return true;
  if (chart_opening) {
    if (chart_opening->touch(touch, t)) {
      chart_opening.reset();
      jobs.cancel_chart();
    }
    return true;
  }
  if (scroll.touch(touch, t)) return true;
  if (back_button.touch(touch)) {
    ui::play_button_sound();
    start_leaving(t);
    return true;
  }
  if (name_button.touch(touch)) {
    jobs.copy_name();
    return true;
  }

  const bool own = own_profile();
  // Until the user has loaded, neither group of buttons takes touches, because both branches work
  // on jobs.user.
  if (jobs.user && own) {
    if (edit_bio_button.touch(touch, t)) {
      ui::request_input(kEditBioRequest, {.text = jobs.user->bio.value_or("")});
      return true;
    }
    if (edit_status_button.touch(touch, t)) {
      // The prefilled status comes from the local data, unlike the bio, which comes from the
      // loaded user.
      std::string status = data::get_data()->custom_status.value_or("");
      ui::request_input(kEditStatusRequest, {.text = std::move(status)});
      return true;
    }
    if (background_button.touch(touch, t)) {
      ui::request_file(kProfileBgRequest);
      return true;
    }
    if (!jobs.user->badges.empty() && badge_button.touch(touch, t)) {
      jobs.start_badge_change();
      return true;
    }
  } else if (jobs.user) {
    if (friend_button.touch(touch, t)) {
      jobs.start_friend_action();
      return true;
    }
    if (message_button.touch(touch, t)) {
      ui::request_input(kDmSendRequest, {});
      return true;
    }
    if (challenge_button.touch(touch, t)) {
      // The toast waits for the service's answer.
      jobs.start_challenge();
      return true;
    }
  }

  if (open_web_button.touch(touch, t)) {
    auto opened = jobs.view_in_web();
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  // These are drawn on the own profile only; elsewhere they have no place to be tapped.
  if (own) {
    // While a ticket request is under way the button is not offered the touch, so a second tap
    // starts no second login.
    if (!jobs.web_ticket_job && web_login_button.touch(touch, t)) {
      jobs.start_web_login();
      return true;
    }
    if (logout_button.touch(touch, t)) {
      jobs.logout();
      start_leaving(t);
      return true;
    }
    if (delete_button.touch(touch, t)) {
      jobs.show_delete_dialog();
      return true;
    }
    if (avatar_button.touch(touch)) {
      ui::request_file(kAvatarRequest);
      return true;
    }
  }

  if (jobs.records) {
    // The records may have changed since update last sized the buttons; with five records and
    // three buttons, only the first three are tested.
    const std::size_t n = std::min(jobs.records->size(), card_buttons.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!card_buttons[i].touch(touch, t)) continue;
      chart_opening.emplace();
      jobs.start_chart((*jobs.records)[i].chart_id);
      return true;
    }
  }
  return false;
}

// The maker can be called many times, so it copies its captures into each scene instead of moving
// them. The rank icons are read from the shared state at the time of the call, whereas
// profile_scene_opener fixes them when it is created.
page::home::SceneMaker profile_scene_destination(icons::SharedIcons icons,
                                                 std::shared_ptr<SongSceneOpener> songs) {
  return [icons = std::move(icons), songs = std::move(songs)](
             std::int32_t user,
             page::SharedState& state) -> support::Result<std::unique_ptr<play::scene::Scene>> {
    return std::make_unique<ProfileScene>(user, icons, state.rank_icons, songs);
  };
}

std::function<support::Result<std::unique_ptr<play::scene::Scene>>(std::int32_t user)> profile_scene_opener(
    icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
    std::shared_ptr<SongSceneOpener> songs) {
  return [icons = std::move(icons), rank_icons = std::move(rank_icons), songs = std::move(songs)](
             std::int32_t user) -> support::Result<std::unique_ptr<play::scene::Scene>> {
    return std::make_unique<ProfileScene>(user, icons, rank_icons, songs);
  };
}

}  // namespace tarvo::scene

#pragma once
// The profile scene: one user of the service over the profile background, with the
// user's avatar, name, id, RKS, bio, badges, last login, status and presence, the buttons
// of the own profile or of anybody else's, and the user's records as cards that open
// their chart's song scene. The jobs and actions behind every button are ProfileJobs';
// the scene owns them, drives them from its touch and polls them once per frame. It fades
// in from black at every enter and out before it pops or hands on a song scene. Window
// thread only.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/client/model/user.h"
#include "app/icons.h"
#include "app/kit/openers.h"
#include "app/scene/profile/jobs.h"
#include "engine/ext/shared_texture.h"
#include "play/scene/scene.h"
#include "ui/buttons.h"
#include "ui/scroll.h"
#include "support/error.h"

namespace tarvo::scene {

class SongSceneOpener;

// How long the fade to and from black takes.
inline constexpr float kProfileFade = 0.35f;

// The badge texts shown under the bio: "admin" and "sponsor" by the catalog, any other
// badge by the user's name table, else as it is.
std::vector<std::string> profile_badge_texts(const client::User& user);
// "Last login: …" with the user's last login in the local time zone, "%Y-%m-%d %H:%M".
std::string last_login_text(const client::User& user);
// The index into the rank icons (F, C, B, A, S, V, FC, AP) of a record's score.
std::size_t rank_icon_index(std::int32_t score, bool full_combo);
// The score line of a record card: at least seven digits, a space, and "[FC]" when full.
std::string record_score_text(std::int32_t score, bool full_combo);
// The name's colour: purple for an admin, orange for a sponsor, else white.
framework::Color profile_name_color(const client::User& user);

class ProfileScene final : public play::scene::Scene {
 public:
  // Asks the user cache for the user and starts the user and records jobs. `songs`
  // builds the song scene of a tapped record card; `env` replaces the desktop opener.
  ProfileScene(std::int32_t user_id, icons::SharedIcons icons,
               std::array<engine::SharedTexture, 8> rank_icons,
               std::shared_ptr<SongSceneOpener> songs = nullptr, platform::DesktopOpener* opener = nullptr);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager&) override { return {}; }
  support::Result<void> resume(engine::TimeManager&) override { return {}; }
  support::Result<void> on_result(engine::TimeManager&, std::any) override { return {}; }
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;

  // The panel's content at the scroll's origin; its height.
  float render_content(ui::Ui& ui, float t);
  bool own_profile() const { return jobs.own_profile(); }
  bool fading() const { return !std::isnan(fade_start); }

  ProfileJobs jobs;
  std::optional<engine::SharedTexture> default_background;
  std::optional<engine::SharedTexture> back_icon;
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::vector<std::string> badge_texts;

  ui::RectButton back_button;
  ui::RectButton name_button;
  ui::RectButton avatar_button;
  ui::ShadowButton open_web_button;
  ui::ShadowButton web_login_button;
  ui::ShadowButton logout_button;
  ui::ShadowButton delete_button;
  ui::ShadowButton edit_bio_button;
  ui::ShadowButton edit_status_button;
  ui::ShadowButton background_button;
  ui::ShadowButton badge_button;
  ui::ShadowButton friend_button;
  ui::ShadowButton message_button;
  ui::ShadowButton challenge_button;
  // One per record card, in the records' order.
  std::vector<ui::ShadowButton> card_buttons;
  ui::Scroll scroll;

  std::optional<play::scene::NextScene> delayed_scene;
  float fade_start = std::numeric_limits<float>::quiet_NaN();
  // The cancel button of the overlay while a tapped card's chart is fetched.
  std::optional<ui::ShadowButton> chart_opening;

 private:
  void start_leaving(float t);
  void render_record_card(ui::Ui& ui, std::size_t index, framework::Rect card, float t);

  // The user whose badge texts were built last.
  std::shared_ptr<const client::User> badges_of_;
  std::optional<framework::RenderTarget> target_;
};

// The home destinations' profile slot: the profile scene of a user id, with the rank
// icons of the state and song scenes opened through `songs`.
page::home::SceneMaker profile_scene_destination(icons::SharedIcons icons,
                                                 std::shared_ptr<SongSceneOpener> songs);

// The same for screens without the page state (the song scene's board rows, uploader and
// collaborators).
std::function<support::Result<std::unique_ptr<play::scene::Scene>>(std::int32_t user)> profile_scene_opener(
    icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
    std::shared_ptr<SongSceneOpener> songs);

}  // namespace tarvo::scene

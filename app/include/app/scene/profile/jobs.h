#pragma once
// What the profile scene does with the service: the jobs that load a profile and change
// it, the friendship, challenge and message actions, and the account actions. The scene
// owns one `ProfileJobs`, calls its `start_*` operations from its touch and `poll` once per
// frame from its update, and draws from the state left here. Window thread only; the job
// bodies run on the runtime and own their inputs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/client/model/play_record.h"
#include "service/client/model/update.h"
#include "service/client/model/user.h"
#include "app/kit/illustration.h"
#include "engine/ext/shared_texture.h"
#include "play/scene/scene.h"
#include "engine/task.h"
#include "framework/image.h"
#include "platform/desktop_open.h"
#include "support/error.h"

namespace tarvo::scene {

class SongSceneOpener;

// The request ids of the scene's file picks and text inputs.
inline constexpr const char* kAvatarRequest = "avatar";
inline constexpr const char* kProfileBgRequest = "profile_bg";
inline constexpr const char* kEditBioRequest = "edit_bio";
inline constexpr const char* kEditStatusRequest = "edit_status";
inline constexpr const char* kDmSendRequest = "dm_send";

// The largest side of a profile background texture, and the largest picked picture file.
inline constexpr int kProfileBgMaxSide = 1920;
inline constexpr std::size_t kMaxPickedImageBytes = std::size_t(16) << 20;

// `image` scaled down, keeping its aspect ratio, to fit within max_side × max_side with a
// 3-lobe Lanczos filter; a picture that already fits comes back as it is.
support::Result<framework::Image> fit_within(framework::Image image, int max_side);

// The badge a tap on the badge button chooses: the badges, then "none", in a cycle
// starting after the current one (or at the first when the current is not among them).
std::optional<std::string> next_badge(const std::vector<std::string>& badges,
                                      const std::optional<std::string>& current);

struct RecordCard {
  client::Record record;
  std::int32_t chart_id = 0;
  // The chart's name once its job has answered; a failed job leaves none.
  std::optional<std::string> chart_name;
  std::optional<engine::Task<support::Result<std::string>>> chart_name_job;
  page::Illustration illustration;
};

// What the jobs reach outside the service.
struct ProfileEnv {
  // Where View in Web and the web login open (the desktop's handler when null).
  platform::DesktopOpener* opener = nullptr;
  // Opens the song scene of a tapped card; none opens nothing.
  std::shared_ptr<SongSceneOpener> songs;
};

class ProfileJobs {
 public:
  // Starts the user and records jobs for `user_id`.
  explicit ProfileJobs(std::int32_t user_id, ProfileEnv env = {});

  // Takes every finished result and handles it; also takes the scene's file picks, text
  // inputs and the deletion flag. The error is a web login that could not be opened.
  support::Result<void> poll(float t);

  // Loading.
  void start_user();
  void start_records();
  void start_presence();
  void start_friend_status();
  void start_background_load(client::RemoteFile file);
  // Changes (the avatar in its own slot, the others in the edit slot).
  void start_avatar_change(std::string path);
  void start_background_change(std::string path);
  void start_bio_change(std::string text);
  // Stores the status in the data record (and saves it) before the request goes out.
  void start_status_change(std::string text);
  void start_badge_change();
  // A tapped record card; ignored while a chart job runs.
  void start_chart(std::int32_t chart_id);
  void cancel_chart() { chart_job.reset(); }
  // Social actions towards the profile's user.
  void start_friend_action();
  void start_challenge();
  void start_dm(std::string text);
  // Account actions.
  void copy_name();
  support::Result<void> view_in_web();
  void start_web_login();
  void logout();
  void show_delete_dialog();
  void start_delete();

  // The label of the friendship button for the shown status.
  std::string friend_button_label() const;
  bool avatar_uploading() const { return avatar_job.has_value(); }
  bool own_profile() const;

  const std::int32_t user_id;
  std::shared_ptr<const client::User> user;
  std::optional<std::vector<RecordCard>> records;
  float records_arrived_at = 0;
  std::optional<client::PresenceInfo> presence;
  // None until the first answer.
  std::optional<client::FriendStatus> friend_status;
  std::optional<engine::SharedTexture> background;
  std::optional<std::string> background_url;
  // The song scene of a tapped card, for the scene's pending slot.
  std::unique_ptr<play::scene::Scene> next_scene;

  std::optional<engine::Task<support::Result<std::shared_ptr<const client::User>>>> user_job;
  std::optional<engine::Task<support::Result<std::vector<client::Record>>>> records_job;
  std::optional<engine::Task<support::Result<client::PresenceInfo>>> presence_job;
  std::optional<engine::Task<support::Result<client::FriendStatus>>> friend_status_job;
  std::optional<engine::Task<support::Result<std::pair<std::string, framework::Image>>>> background_job;
  std::optional<engine::Task<support::Result<void>>> avatar_job;
  std::optional<engine::Task<support::Result<void>>> edit_job;
  std::optional<engine::Task<support::Result<std::shared_ptr<const client::Chart>>>> chart_job;
  std::optional<engine::Task<support::Result<void>>> delete_job;
  std::optional<engine::Task<support::Result<std::string>>> web_ticket_job;
  // Set by the deletion dialog's confirm; the next poll swaps it back and starts the job.
  std::shared_ptr<std::atomic<bool>> delete_confirmed = std::make_shared<std::atomic<bool>>(false);

 private:
  void take_picks();
  void handle_edit(support::Result<void> result);
  support::Result<void> open(const std::string& url);
  ProfileEnv env_;
  // The toast the edit slot's job shows when it succeeds.
  std::optional<std::string> edit_toast_;
};

}  // namespace tarvo::scene

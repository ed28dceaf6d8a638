#pragma once
// The home page: the first page of the main scene, at the bottom of its page stack for the
// life of the program. The Play card, the entry cards and small buttons, the user card and
// the login dialog, the character on the left half with its panel, and the per-frame update
// that drives the page's background jobs: account refresh, new messages, presence,
// challenges, the update check and download, the bold font, the character and the picture
// behind the Play card. Window thread only, except the job bodies, which run on the runtime.
//
// Every other screen is opened through HomeDestinations, whose slots the pages fill as they
// land; an empty slot shows "not-opened".

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/update.h"
#include "service/client/model/user.h"
#include "service/data/startup.h"
#include "app/icons.h"
#include "app/login.h"
#include "app/kit/helpers.h"
#include "app/kit/openers.h"
#include "app/kit/page.h"
#include "service/paths.h"
#include "app/kit/terms.h"
#include "app/tabs.h"
#include "app/updater.h"
#include "engine/ext/shared_texture.h"
#include "engine/task.h"
#include "ui/buttons.h"
#include "ui/scroll.h"
#include "ui/ui.h"
#include "framework/image.h"
#include "framework/input.h"
#include "framework/math.h"
#include "platform/desktop_open.h"
#include "support/datetime.h"
#include "support/error.h"

namespace tarvo::scene {
class SongSceneOpener;
}

namespace tarvo::page::home {

using framework::Rect;
using framework::Vec2;
using ui::Ui;

// ---- Animation helpers -------------------------------------------------------------------

// A value moving towards a target along the cubic ease-out; the tab strip's record.
using Tweened = tabs::TweenedValue;

// A point moving towards a target along the cubic ease-out.
struct TweenedPoint {
  Vec2 from{0, 0};
  Vec2 to{0, 0};
  float start = -std::numeric_limits<float>::infinity();
  float end = 0.001f;

  Vec2 now(float t) const;
  // From wherever the point is at t towards `target`, over `duration`.
  void set(Vec2 target, float t, float duration);
};

// The model matrix that tilts `rect` towards the point p (global Ui units) by up to
// `strength` radians: the identity when p is within 0.0001 of the centre.
framework::Mat4 tilt_matrix(Vec2 p, Rect rect, float strength);

// Multiplies the model matrix by `m`, for the hit tests (the Ui's) and the drawing (the
// batcher's); the matrix before it is returned for pop_model.
framework::Mat4 push_model(Ui& ui, const framework::Mat4& m);
void pop_model(Ui& ui, const framework::Mat4& saved);

// Widgets drawn under a 3D tilt that follows a press on the group.
struct TiltGroup {
  ui::RectButton button;
  TweenedPoint point;
  Vec2 rest{0, 0};
  float strength = 0;

  static TiltGroup make(Vec2 rest, float strength);
  // Records the hit quad, eases the point back to rest while not pressed, and pushes the
  // tilt (push_model); the matrix before it is returned for pop_model.
  framework::Mat4 render(Ui& ui, Rect rect, float t);
  void touch(const framework::Touch& touch, float t);
};

// Where the page's cards and buttons lie on a screen `aspect` high (Ui units), before the
// tilt of their group moves them; the drawing and the tests that press them share it.
struct HomeLayout {
  Rect play;
  Rect buttons;  // the tilt group of the entry cards and the small buttons
  Rect search, event, respack, message, settings, friends;
  Rect user;
};
HomeLayout home_layout(float aspect);

// The rest point and strength of the Play card's tilt and of the other cards' tilt.
struct TiltSetting {
  Vec2 rest;
  float strength;
};
inline constexpr TiltSetting kPlayTilt{{0, 0}, 0.08f};
inline constexpr TiltSetting kButtonsTilt{{0.2f, -0.2f}, 0.14f};

// Draws `draw` as one element of the page's entrance: moved down by the transition's
// offset × c and faded by 1 − |c|, each element 0.04 s after the one before.
template <class F>
decltype(auto) page_fly_in(SharedState& state, Ui& ui, F&& draw) {
  return state.fader.apply(ui, state.t, std::forward<F>(draw));
}

// The character panel's height on a screen of `screen_ratio` (width over height): 0.8 at
// 16:9, 0.2 less per unit of ratio beyond it, never below 0.6.
float panel_height(float screen_ratio);
// The size at which `text` fits the panel's name line: 2.0, shrunk by 5 % until its width
// is below 0.42.
float fit_name_size(Ui& ui, const std::string& text);
// The user card's lines: "not-logged-in" alone, or the name and "RKS" with two decimals.
std::pair<std::string, std::optional<std::string>> user_card_text();

// ---- Where the page leads ------------------------------------------------------------------

// One slot per screen the home page opens; each page fills its own when it lands.
struct HomeDestinations {
  PageMaker play;  // the collections page (built-in chapters, then the library card)
  PageMaker library;
  PageMaker search;
  PageMaker events;
  PageMaker messages;
  PageMaker friends;
  PageMaker settings;
  PageMaker respacks;
  SceneMaker profile;  // the profile scene of a user id
};

// The search slot, made by the search page (app/page/search.h): its player cards open
// `profile`, its chart cards open song scenes through `songs`.
PageMaker search_page_destination(icons::SharedIcons icons, SceneMaker profile,
                                  std::shared_ptr<scene::SongSceneOpener> songs);

// The multiplayer panel as the challenges need it; absent until the panel exists.
class ChallengeRoomHost {
 public:
  virtual ~ChallengeRoomHost() = default;
  // Stores rt as the join time, then joins `room_id` after connecting when it is a valid
  // room id (nothing more otherwise).
  virtual void join_challenge_room(float rt, const std::string& room_id) = 0;
  // Creates `room_id` after connecting when it is a valid room id.
  virtual void create_challenge_room(const std::string& room_id) = 0;
};

// What the page reaches of the machine; tests replace each.
struct HomeEnv {
  const DataRoot* root = &data_root();
  scene::Terms* terms = &scene::process_terms();
  platform::DesktopOpener* opener = &platform::xdg_opener();
  updater::InstallerLaunch installer = updater::this_process({});
  // The Play card's pick; a fixed seed in tests.
  std::optional<std::uint32_t> seed;
};

// ---- Job bodies ----------------------------------------------------------------------------

struct FontUpdate {
  SharedFont font;
  std::string cksum;
};

using MeResult = support::Result<client::User>;
using UpdateResult = support::Result<std::optional<client::Version>>;
using FontResult = support::Result<std::optional<FontUpdate>>;
using ChallengeList = support::Result<std::vector<client::ChallengeInfo>>;
using ImageResult = support::Result<framework::Image>;
using BoardResult = support::Result<std::optional<framework::Image>>;

// The token refresh (cancelling a pending deletion when asked), then GET /me.
asio::awaitable<MeResult> refresh_me(bool cancel_delete_request = false);
// GET /message/has_new with "checked" = the time as RFC 3339.
asio::awaitable<support::Result<bool>> check_new_messages(support::UtcTime checked);
// POST /me/presence {"status": the stored custom status or null}.
asio::awaitable<support::Result<void>> report_presence();
asio::awaitable<ChallengeList> fetch_challenges();
asio::awaitable<ChallengeList> fetch_outgoing_challenges();
// POST /challenge/respond; accepting yields the answered challenge's room id.
asio::awaitable<support::Result<std::optional<std::string>>> respond_challenge(std::int32_t id, bool accept);
// GET /check-update with "version" and "flavor".
asio::awaitable<UpdateResult> check_update(std::string flavor);
// GET /font-bold with the installed font's checksum; a font the service sends replaces
// `path` only once it parses as a font.
asio::awaitable<FontResult> fetch_bold_font(std::optional<std::string> cksum, std::string path);
// The answer's judgement: 304 nothing; 2xx the body parsed as a font, then written over
// `path` atomically; any other status "request failed (<status>): <error or body>".
FontResult take_bold_font_answer(int status, std::vector<std::uint8_t> body, const std::string& path);
// GET /me/char with "locale".
asio::awaitable<support::Result<client::Character>> fetch_character(std::string locale);
// "@<id>": the built-in picture "char/<id>.png"; an https address: the remote file; any
// other key fails.
asio::awaitable<ImageResult> load_character_illustration(std::string key);
// Ends at once with nothing.
asio::awaitable<BoardResult> no_board_picture();
// The illustration named by the folder's "info.yml", every name joined inside the folder.
asio::awaitable<BoardResult> load_board_illustration(std::string folder);

// The three jobs the application starts before the page is built.
struct StartupJobs {
  std::optional<engine::Task<MeResult>> me;
  std::optional<engine::Task<UpdateResult>> update;
  std::optional<engine::Task<FontResult>> font;
};
// The account refresh (only with `refresh_account`: a player is logged in and online), the
// update check with the flavor, and the bold-font check with the installed checksum;
// window thread, inside the runtime.
StartupJobs start_startup_jobs(std::string flavor, bool refresh_account = true,
                               const DataRoot& root = data_root());

// The update the player chose to download: one process-wide slot behind its lock.
struct PendingDownload {
  std::string url;
  std::optional<std::string> sha256;
};
std::optional<PendingDownload> take_pending_download();
void set_pending_download(PendingDownload download);

// ---- The page ------------------------------------------------------------------------------

enum class HeldBack : std::uint8_t { Events, Messages };

class HomePage final : public Page {
 public:
  HomePage(icons::SharedIcons icons, std::unique_ptr<login::Login> login, HomeDestinations destinations,
           StartupJobs jobs, data::StartupNotes notes, HomeEnv env = {});

  Label label() override { return "DAVERA"; }
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(Ui& ui, SharedState& state) override;
  NextPage next_page() override;
  play::scene::NextScene next_scene(SharedState& state) override;

  // Sets (or clears) the multiplayer panel the challenges open rooms in.
  void set_room_host(std::shared_ptr<ChallengeRoomHost> host);
  // Recomputes illu_key from the character; a new key hides the picture and loads it.
  void refresh_character_illustration();
  void render_character(Ui& ui, SharedState& state, float v);

  // Buttons, in the order of the page's table.
  ui::ShadowButton btn_play{{0.005f, 0.005f, 0.7f}, false};
  ui::ShadowButton btn_event{{0.002f, 0.005f, 0.7f}, false};
  ui::ShadowButton btn_respack{{0.002f, 0.005f, 0.7f}, false};
  ui::ShadowButton btn_message{{0.002f, 0.008f, 0.7f}, true};
  ui::ShadowButton btn_settings{{0.002f, 0.008f, 0.7f}, true};
  ui::ShadowButton btn_user{{0.005f, 0.005f, 0.7f}, true};
  ui::ShadowButton btn_search{{0.005f, 0.005f, 0.7f}, true};
  ui::ShadowButton btn_friends{{0.002f, 0.008f, 0.7f}, true};

  std::unique_ptr<login::Login> login;
  TiltGroup tilt_play = TiltGroup::make(kPlayTilt.rest, kPlayTilt.strength);
  TiltGroup tilt_buttons = TiltGroup::make(kButtonsTilt.rest, kButtonsTilt.strength);
  ui::RectButton char_toggle;
  ui::RectButton btn_change_char;
  ui::Scroll intro_scroll;
  Tweened char_panel = Tweened::resting(0);
  Tweened illu_fade = Tweened::resting(0);
  float char_panel_opened_at = 0;
  float char_name_size = 0;
  client::Character character;
  std::optional<engine::SharedTexture> illu_texture;
  std::optional<engine::SharedTexture> board_texture;
  std::optional<engine::SharedTexture> board_prev;
  float board_time = -std::numeric_limits<float>::infinity();
  bool board_flag = false;
  icons::SharedIcons icons;

  std::optional<NextPage> pending_page;
  PendingScene pending_scene;
  bool returning_from_scene = false;
  std::optional<HeldBack> pending_action;
  // The gate's count of failed checks before it held `pending_action` back.
  std::uint64_t held_failures = 0;
  bool has_new = false;

  std::optional<engine::Task<MeResult>> me_task;
  std::optional<engine::Task<support::Result<bool>>> has_new_task;
  std::optional<engine::Task<support::Result<void>>> presence_task;
  std::optional<engine::Task<ChallengeList>> challenges_task;
  std::optional<engine::Task<ChallengeList>> outgoing_task;
  std::optional<engine::Task<support::Result<std::optional<std::string>>>> respond_task;
  std::optional<engine::Task<UpdateResult>> update_task;
  std::optional<engine::Task<FontResult>> font_task;
  std::optional<engine::Task<support::Result<client::Character>>> char_task;
  std::optional<engine::Task<ImageResult>> illu_task;
  std::optional<engine::Task<BoardResult>> board_task;
  std::optional<engine::Task<support::Result<std::filesystem::path>>> download_task;

  std::optional<std::string> board_chart;
  std::optional<std::string> illu_key;
  std::optional<std::int32_t> char_user;
  std::shared_ptr<std::atomic<std::uint8_t>> delete_answer = std::make_shared<std::atomic<std::uint8_t>>(0);
  std::shared_ptr<std::atomic<std::int32_t>> challenge_answer =
      std::make_shared<std::atomic<std::int32_t>>(0);
  struct ChallengePick {
    std::mutex mutex;
    std::optional<std::pair<std::int32_t, std::string>> pick;
  };
  std::shared_ptr<ChallengePick> challenge_pick = std::make_shared<ChallengePick>();
  float presence_time = -std::numeric_limits<float>::infinity();
  float challenge_poll_time = -std::numeric_limits<float>::infinity();
  // Every challenge shown in this run, one set per list: a challenge is shown once.
  std::vector<std::int32_t> shown_challenges;
  std::vector<std::int32_t> shown_accepted;
  // The last terms-check generation this page acted on.
  std::uint64_t terms_seen = 0;
  data::StartupNotes startup_notes;
  // A finished update check waits here until the start-up notice has been shown and
  // closed, so that its dialog does not replace the notice.
  std::optional<client::Version> held_update;
  bool notice_open = false;

 private:
  struct RoomHostSlot {
    std::shared_ptr<ChallengeRoomHost> host;
  };

  void push(support::Result<std::unique_ptr<Page>> page);
  // Opens a destination: "not-opened" for an empty slot; its build error is returned.
  support::Result<void> open(const PageMaker& maker, SharedState& state);
  support::Result<bool> touch_buttons(const framework::Touch& touch, SharedState& state);
  void show_startup_notes();
  void show_update_dialog(const client::Version& version);
  void show_incoming_dialog(const client::ChallengeInfo& c);
  void show_accepted_dialog(const client::ChallengeInfo& c);
  void show_pending_delete_dialog();
  support::Result<void> update_board(float t);
  void update_character(float t);
  void take_character_jobs(float t);
  void take_update_jobs();
  void render_play_card(Ui& ui, Rect r, const ui::Path& path, float t);
  void render_entry(Ui& ui, Rect r, const ui::Path& path, const char* key, const engine::SharedTexture& icon);
  void render_user(Ui& ui, SharedState& state);

  HomeDestinations destinations_;
  HomeEnv env_;
  std::shared_ptr<RoomHostSlot> rooms_ = std::make_shared<RoomHostSlot>();
  std::mt19937 rng_;
};

}  // namespace tarvo::page::home

#pragma once
// The multiplayer panel: slides in from the left over the main scene and shows the
// connection, the room, its chat and event log, its members and the room buttons. Every
// server action is a background Task in one of six slots, taken once per frame in the
// update; the panel also brings the room's chart onto the device, launches the room game
// through the song scene's play routine and reports the game's end to the room.
//
// Window thread only, except the jobs, which hold their own reference to the client and
// copies of their arguments and never touch the panel. Log target "tarvo::mp::panel".

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/client/model/chart.h"
#include "app/page/home.h"
#include "app/kit/page.h"
#include "app/scene/main.h"
#include "app/scene/song/download.h"
#include "app/scene/song/play.h"
#include "engine/ext/shared_texture.h"
#include "mp-client/client.h"
#include "mp-common/records.h"
#include "play/scene/game.h"
#include "play/scene/scene.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "support/task.h"
#include "ui/buttons.h"
#include "ui/scroll.h"
#include "ui/ui.h"

namespace tarvo::mp {

inline constexpr std::string_view kLogTarget = "tarvo::mp::panel";
// The chat log keeps this many lines; older ones are dropped.
inline constexpr std::size_t kMaxChatLines = 1000;
// The game mode of a room game.
inline constexpr play::scene::GameMode kRoomGameMode = play::scene::GameMode::SingleAttempt;

// What the panel uses of the song scene: the chart download with its overlay, and the
// play routine. The real one forwards to the song scene's functions; tests fake it.
class SongRoomServices {
 public:
  virtual ~SongRoomServices() = default;
  virtual support::Result<scene::ChartDownload> start_download(data::BriefChartInfo info, client::Chart chart,
                                                               std::optional<std::string> existing) = 0;
  virtual support::Result<scene::DownloadPoll> poll_download(scene::ChartDownload& download) = 0;
  virtual void render_download(scene::ChartDownload& download, ui::Ui& ui, float t) = 0;
  virtual support::Result<scene::PlayFuture> load_game(std::int32_t id, std::string local_path,
                                                       std::uint32_t mods, play::scene::GameMode mode,
                                                       std::shared_ptr<tarvo_mp_client::MpClient> client,
                                                       std::shared_ptr<scene::PlayOutcomeSlot> outcome) = 0;
};

// start_chart_download, poll_chart_download, render_download_overlay and load_game_future;
// `env` (none in the game) goes to the loading scene.
class RealSongRoomServices : public SongRoomServices {
 public:
  explicit RealSongRoomServices(std::optional<play::scene::GameEnv> env = std::nullopt)
      : env_(std::move(env)) {}
  support::Result<scene::ChartDownload> start_download(data::BriefChartInfo info, client::Chart chart,
                                                       std::optional<std::string> existing) override;
  support::Result<scene::DownloadPoll> poll_download(scene::ChartDownload& download) override;
  void render_download(scene::ChartDownload& download, ui::Ui& ui, float t) override;
  support::Result<scene::PlayFuture> load_game(std::int32_t id, std::string local_path, std::uint32_t mods,
                                               play::scene::GameMode mode,
                                               std::shared_ptr<tarvo_mp_client::MpClient> client,
                                               std::shared_ptr<scene::PlayOutcomeSlot> outcome) override;

 private:
  std::optional<play::scene::GameEnv> env_;
};

// How the panel connects: the server address and client options (tests point them at a
// loopback server with a manual clock).
struct PanelEnv {
  std::shared_ptr<SongRoomServices> songs = std::make_shared<RealSongRoomServices>();
  tarvo_mp_client::MpClient::Options client_options{};
  // Read when a connect starts; none: the settings' "mpAddress".
  std::optional<std::string> address;
  // The chart record before a start or ready; none: the service's object cache.
  using ChartFetch =
      std::function<asio::awaitable<support::Result<std::shared_ptr<const client::Chart>>>(std::int32_t id)>;
  ChartFetch fetch_chart;
};

struct ChatLine {
  std::string text;
  ui::Color color;
  float top = 0;
  float bottom = 0;
};

// The user-list tween: value = from + (to − from) × ease(q).
struct ListTween {
  float from = 0;
  float to = 0;
  float start = 0;
  float end = 1;

  float value(float t) const;
  bool animating(float t) const { return start <= t && t < end; }
  bool open() const { return to > 0.5f; }
  // From the current value towards `target` over 0.4 s.
  void retarget(float target, float t);
};

// The result of the chart-prepare job: the record and how its local copy stands.
struct PreparedChart {
  // Unreadable: a description that cannot be read or decoded; downloaded again like Stale.
  enum class Local : std::uint8_t { Current, Stale, Missing, Unreadable };
  std::shared_ptr<const client::Chart> chart;
  Local local = Local::Missing;
  bool folder_exists = false;
  // The charts folder could not be made: the update ends with this.
  std::optional<support::Error> folder_error;
};

// The panel's buttons, for tests to tap them where they were last drawn.
enum class PanelButton : std::uint8_t {
  Connect,
  CreateRoom,
  JoinRoom,
  LeaveRoom,
  Disconnect,
  RequestStart,
  LockRoom,
  CycleRoom,
  Ready,
  CancelReady,
  ChatInput,
  ChatSend,
  UserList,
};

// The chat line of one room message.
ChatLine chat_line(const tarvo_mp_client::MpClient& client, const tarvo_mp_common::Message& message);

// Whether the local description of a chart matches the service's record.
bool chart_is_current(const std::optional<support::UtcTime>& local_updated, const client::Chart& chart);

// The chart-prepare job's local step, on the blocking pool: the charts folder, then
// "info.yml" of `local` in it. An unreadable description is warned and counts as stale.
support::Result<PreparedChart> check_local_chart(std::shared_ptr<const client::Chart> chart,
                                                 std::string local);

class MpPanel final : public scene::MpPanelSlot {
 public:
  explicit MpPanel(engine::SharedTexture default_avatar, PanelEnv env = {});
  ~MpPanel() override;

  // ---- MpPanelSlot ----
  support::Result<void> update(page::SharedState& shared) override;
  bool touch(const framework::Touch& touch, float rt) override;
  void render(ui::Ui& ui, page::SharedState& shared) override;
  void show(float rt) override { show_time = rt; }
  void set_returned() override { returned = true; }
  std::optional<play::scene::NextScene> take_next_scene() override;

  // ---- Entry points ----
  void connect();
  void create_room(tarvo_mp_common::RoomId id);
  void select_chart(std::int32_t id);
  void prepare_start();
  void prepare_ready();
  void send_ready();
  void connect_to_join(float rt, std::string_view room);
  void connect_to_create(std::string_view room);
  // The user list's opening tween from engine time t (the user-list button also asks the
  // user cache for every member).
  void open_user_list(float t);

  // ---- State the main scene and tests read ----
  bool visible() const { return std::isfinite(show_time); }
  // Slide progress at real time rt: 0 hidden, 1 fully in.
  float progress(float rt) const;
  bool busy() const;
  // The button as last drawn.
  const ui::ShadowButton& button(PanelButton which) const;
  const std::vector<ChatLine>& lines() const { return chat_lines; }
  const std::shared_ptr<tarvo_mp_client::MpClient>& connection() const { return client; }
  std::optional<std::int32_t> chosen_chart() const { return selected_chart; }
  const std::string& typed_chat() const { return chat_text; }
  const ListTween& user_list() const { return user_list_anim; }
  bool has_download() const { return download.has_value(); }
  // Takes a client that is already connected and signed in, as a connect result would
  // (benchmarks, fuzzing and drawing tests, which play the server's side themselves).
  void set_client_for_tests(std::shared_ptr<tarvo_mp_client::MpClient> connected) {
    client = std::move(connected);
  }
  // Cancels the download as its cancel button does.
  void drop_download();
  const std::optional<std::array<std::uint32_t, 2>>& seen_screen() const { return screen_size; }

 private:
  using ClientTask = support::Task<support::Result<std::shared_ptr<tarvo_mp_client::MpClient>>>;
  using VoidTask = support::Task<support::Result<void>>;
  using JoinTask = support::Task<support::Result<tarvo_mp_common::RoomState>>;
  using PrepareTask = support::Task<support::Result<PreparedChart>>;

  void render_panel(ui::Ui& ui, float p, float t);
  void layout_chat(ui::Ui& ui, float w, float h);
  ui::Vec2 render_chat(ui::Ui& ui, float w, float h);
  void render_buttons(ui::Ui& ui, float top, float t);
  void render_user_list_overlay(ui::Ui& ui, float t);
  ui::Vec2 render_user_list(ui::Ui& ui, const std::vector<tarvo_mp_common::UserInfo>& members, float w,
                            float t);
  bool touch_room(const framework::Touch& touch, float t);
  void reconnect_check();
  void append_line(ChatLine line);
  void disconnect();

  // Starts a room action in the shared slot; each result is shown, in start order.
  void start_room_action(
      std::function<asio::awaitable<support::Result<void>>(std::shared_ptr<tarvo_mp_client::MpClient>)> job,
      std::optional<std::string> context_key);
  void start_chat();
  void start_join(tarvo_mp_common::RoomId id);
  void start_prepare(bool for_start);
  support::Result<void> take_results();
  support::Result<void> on_prepared(PreparedChart prepared);
  support::Result<void> poll_download();
  void take_input();
  support::Result<void> launch();
  void poll_game();
  void end_report();
  // Logs a WARN and returns false when there is no client.
  bool has_client(std::string_view action) const;

  // The thirteen buttons, in this order.
  ui::ShadowButton connect_button, create_room_button, join_room_button, leave_room_button, disconnect_button,
      request_start_button, lock_room_button, cycle_room_button, ready_button, cancel_ready_button,
      chat_input_button, chat_send_button, user_list_button;
  std::optional<scene::ChartDownload> download;
  std::optional<play::scene::NextScene> next_scene;
  ui::Scroll chat_scroll;
  std::vector<ChatLine> chat_lines;
  std::string chat_text;
  ui::Scroll user_scroll;
  std::optional<tarvo_mp_common::RoomId> pending_create_room, pending_join_room;
  std::optional<std::int32_t> selected_chart;
  ListTween user_list_anim;
  engine::SharedTexture default_avatar;
  std::shared_ptr<tarvo_mp_client::MpClient> client;
  std::size_t laid_out_lines = 0;
  std::optional<std::array<std::uint32_t, 2>> screen_size;
  std::optional<ClientTask> connect_task;
  std::optional<VoidTask> create_room_task;
  std::optional<JoinTask> join_task;
  std::optional<VoidTask> chat_task;
  std::optional<PrepareTask> chart_prepare_task;
  // Replaced room actions are kept until their results are shown, oldest first.
  std::vector<VoidTask> room_action_tasks;
  std::optional<scene::PlayFuture> game;
  float show_time = std::numeric_limits<float>::infinity();
  bool prepare_for_start = false;
  bool game_started = false;
  bool in_game = false;
  bool returned = false;

  PanelEnv env;
  std::shared_ptr<scene::PlayOutcomeSlot> outcome;
  // The main scene's clock as of the last update, for touches (which carry only rt).
  float last_t = 0;
  float last_aspect = 1;
  // Where the chat view was drawn, for its touches (the view keeps its own inverse).
  bool chat_drawn = false;
};

// The factory the main scene builds its panel with, and the two seams the home page and
// the charts grid reach the panel through. Each forwards to the thread's panel.
scene::MpPanelFactory panel_factory(std::function<PanelEnv()> make_env = {});
// The thread's panel, when the factory made one.
MpPanel* current_panel();
std::shared_ptr<page::home::ChallengeRoomHost> challenge_room_host();
std::shared_ptr<charts_view::RoomPick> room_pick();

}  // namespace tarvo::mp

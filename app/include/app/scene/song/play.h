#pragma once
// Starting a play from the song scene (and from a multiplayer room): the play routine that
// reads the chart's description, prepares the settings, the player card and the game
// scene's three callbacks, and ends with a push of the loading scene or the unlock scene.
// The window thread polls the routine once per frame; the jobs it starts run on the
// runtime. Log target "tarvo::scene::song".

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/data/records.h"
#include "engine/config.h"
#include "engine/ext/shared_texture.h"
#include "framework/input.h"
#include "mp-client/client.h"
#include "mp-common/records.h"
#include "play/judge/judge.h"
#include "play/scene/ending.h"
#include "play/scene/game.h"
#include "support/datetime.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "support/task.h"

namespace tarvo::scene {

using PlayMode = play::scene::GameMode;

// Where one play's upload stands, for the launcher that reads it after the play.
class PlayOutcomeSlot {
 public:
  enum class State : std::uint8_t { None, Pending, Uploaded };
  struct Value {
    State state = State::None;
    std::int32_t record_id = -1;  // set in Uploaded
    bool operator==(const Value&) const = default;
  };

  Value get() const;
  void set_none();
  void set_pending();
  void set_uploaded(std::int32_t record_id);

 private:
  mutable std::mutex mutex_;
  Value value_;
};

// The song scene's slot for the blurred illustration its transition draws.
struct TransitImage {
  std::mutex mutex;
  std::optional<engine::SharedTexture> texture;
};

// Whether the unlock video plays first: always when forced; in a Normal play when the
// local chart has an unlock video not yet played.
bool play_unlock_flag(PlayMode mode, bool force, std::string_view local_path);

// The settings of a play: the data record's, with the player's name (the logged-in user's,
// else "guest"), the chosen resource pack's folder and `mods`. A pack number past the list
// plays with the built-in pack (and warns).
support::Result<engine::config::Config> play_settings(std::uint32_t mods);

// Whether a Normal play shows "warn-unrated": when the game will not count it (an unrated
// mod, or a slowed play), which is when it is neither recorded nor uploaded.
bool warns_unrated(PlayMode mode, const engine::config::Config& settings);

// The best of `slot` and `record`: score, accuracy and full combo are three strict bests.
// True when the slot changed.
bool keep_best(std::optional<data::SimpleRecord>& slot, const play::scene::PlayRecord& record);

// The game scene's record callback for the chart at `local_path`: keeps the best in the
// data record (its local chart, else `local_records`) and saves when it changed.
play::scene::RecordFn update_best_record(std::string local_path);

// The results scene's upload starter: each call starts `upload_play_record` with the chart
// id, the payload and `chart_updated`, and marks `outcome` (when given) pending.
play::scene::UploadFn upload_play(std::optional<std::int32_t> chart_id,
                                  std::optional<support::UtcTime> chart_updated,
                                  std::shared_ptr<PlayOutcomeSlot> outcome = nullptr);

// The state of the live relay: the player's touches and judgements, batched and sent to the
// room while the play runs.
class LiveRelay {
 public:
  using Client = tarvo_mp_client::MpClient;
  using ReconnectTask = support::Task<support::Result<std::shared_ptr<Client>>>;
  // Starts a reconnection to the server address (by default `reconnect_room_client`).
  using Reconnect = std::function<std::unique_ptr<ReconnectTask>(std::string address)>;

  static constexpr std::size_t kMaxTouchIds = 128;

  LiveRelay(std::shared_ptr<Client> client, std::string address, Reconnect reconnect = {});
  // A relay dropped before its play ended sends what it still holds.
  ~LiveRelay();
  LiveRelay(const LiveRelay&) = delete;
  LiveRelay& operator=(const LiveRelay&) = delete;

  // One frame of the play at chart time `time`: the touches in play coordinates and the
  // judge's new entries. `ended`: every note has been judged; the queues are then sent and
  // the relay stays quiet.
  void update(double time, float aspect_ratio, std::span<const framework::Touch> touches,
              std::span<const play::judge::JudgeLogEntry> judged, bool ended);

  const std::shared_ptr<Client>& client() const { return client_; }
  std::size_t live_touch_ids() const { return ids_.size(); }

 private:
  void reconnect_step();
  void queue_touches(double time, float aspect_ratio, std::span<const framework::Touch> touches);
  void send_touches(float time);
  void send_judges();
  void flush();
  void send(tarvo_mp_common::ClientCommand command);

  std::shared_ptr<Client> client_;
  std::string address_;
  Reconnect reconnect_;
  std::unique_ptr<ReconnectTask> reconnect_task_;
  std::vector<tarvo_mp_common::TouchFrame> frames_;
  std::vector<tarvo_mp_common::JudgeEvent> judges_;
  std::map<std::uint64_t, std::int8_t> ids_;  // touch id -> compact id
  std::array<float, kMaxTouchIds> sent_at_{};
  std::array<bool, kMaxTouchIds> taken_{};
  float last_touch_send_ = 0;
  bool done_ = false;
  bool warned_drop_ = false;
};

// The game scene's per-frame callback of a live room play over `relay`.
play::scene::UpdateFn relay_live_play(std::shared_ptr<LiveRelay> relay);

// The relay of a play started with `room_client`: none without a client, outside a room, or
// before the room's play went live.
std::shared_ptr<LiveRelay> room_relay(std::shared_ptr<tarvo_mp_client::MpClient> room_client);

// Whether the judge has judged every note.
bool judge_done(const play::judge::Judge& judge);

// The play routine always ends in a push: it yields the scene to push (the loading scene
// or the unlock scene). Not a Result of the NextScene variant itself: with clang and
// libstdc++ 12 that type does not compile (PopWithResult holds a std::any, which makes the
// variant's converting constructor ask whether the Result is copyable while that is being
// decided).
using PlayFuture = support::FrameTask<support::Result<std::unique_ptr<play::scene::Scene>>>;

// Opens the chart and returns its play routine; nothing of the chart is read yet. The room
// client is the multiplayer panel's (a relay runs only while its room is live), the
// illustration slot the song scene's. `outcome` is filled by the upload; `env` goes to the
// loading scene.
support::Result<PlayFuture> load_game_future(std::optional<std::int32_t> id, std::string local_path,
                                             std::uint32_t mods, PlayMode mode,
                                             std::shared_ptr<tarvo_mp_client::MpClient> room_client,
                                             std::shared_ptr<TransitImage> illustration_slot,
                                             std::optional<data::SimpleRecord> record, bool unlock,
                                             std::shared_ptr<PlayOutcomeSlot> outcome = nullptr,
                                             std::optional<play::scene::GameEnv> env = std::nullopt);

// The listener of the play-failure dialog: button 1 turns the offline mode on.
void switch_to_offline(std::size_t button);

}  // namespace tarvo::scene

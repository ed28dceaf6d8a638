/*
 * Prepares a play of a chart and handles its results. load_game_future opens the chart's files and
 * hands everything to the coroutine play_routine, which builds a PlayRequest and from it a loading
 * or unlock scene. The request carries callbacks: one keeps the best local record, one uploads the
 * play and reports through PlayOutcomeSlot, and in a live room one feeds LiveRelay with touches
 * and judgements. Stored data is reached in short scopes that end before saving or drawing goes
 * on.
 */
#include "app/scene/song/play.h"

#include "app/kit/respack_folder.h"

#include <algorithm>
#include <utility>

#include "service/client/user_cache.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "app/charts/import.h"
#include "app/scene/song/jobs.h"
#include "app/scene/song/l10n.h"
#include "app/scene/unlock.h"
#include "chart/info.h"
#include "log/log.h"
#include "play/scene/loading.h"
#include "ui/frame_input.h"
#include "ui/message.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::song";

// Returns a pointer into `data.charts`, or null for an unlisted path. It holds only as long as the
// caller keeps its data handle and leaves the list unchanged.
data::LocalChart* find_chart(data::Data& data, std::string_view local_path) {
  for (auto& chart : data.charts)
    if (chart.local_path == local_path) return &chart;
  return nullptr;
}

tarvo_mp_common::Judgement wire_judgement(
    const std::variant<play::judge::Judgement, play::judge::HoldStart>& outcome) {
  // The start of a hold has its own two wire values, so it is told apart before the plain
  // judgements.
  if (const auto* hold = std::get_if<play::judge::HoldStart>(&outcome))
    return hold->perfect ? tarvo_mp_common::Judgement::HoldPerfect : tarvo_mp_common::Judgement::HoldGood;
  switch (std::get<play::judge::Judgement>(outcome)) {
    case play::judge::Judgement::Perfect:
      return tarvo_mp_common::Judgement::Perfect;
    case play::judge::Judgement::Good:
      return tarvo_mp_common::Judgement::Good;
    case play::judge::Judgement::Bad:
      return tarvo_mp_common::Judgement::Bad;
    case play::judge::Judgement::Miss:
      break;
  }
  return tarvo_mp_common::Judgement::Miss;
}

}  // namespace

// Builds the settings of one play from a copy of the stored config, so the chosen mods and pack
// are not written back to it.
support::Result<engine::config::Config> play_settings(std::uint32_t mods) {
  engine::config::Config config;
  std::optional<std::string> pack;
  {
    auto data = data::get_data();
    config = data->config;
    config.player_name = data->me ? data->me->name : song::tr("guest");
    if (data->respack_id != 0) {
      // Ids count from 1, and 0 stands for the built-in pack: id 3 is respacks[2]. An id past the
      // end of the list falls back to the built-in pack with a warning.
      if (data->respack_id <= data->respacks.size()) {
        pack = data->respacks[data->respack_id - 1];
      } else {
        QUIL_WARN(kTarget, "resource pack {} of {} is gone, playing with the built-in pack", data->respack_id,
                  data->respacks.size());
      }
    }
  }
  // Cleared first, so whatever path the stored config held is gone and an empty value means the
  // built-in pack in each case below.
  config.res_pack_path.reset();
  if (pack) {
    auto dir = respack_dir();
    // Failing to get the pack folder itself ends the play with an error, whereas a refused pack
    // name only falls back to the built-in pack.
    if (!dir) return std::unexpected(std::move(dir).error());
    // The name comes from data.json: one that is not a plain folder name would lead the
    // load outside the pack folder.
    auto folder = page::respack::pack_folder(*dir, *pack);
    if (folder) {
      config.res_pack_path = folder->string();
    } else {
      QUIL_WARN(kTarget, "resource pack {:?} refused, playing with the built-in pack: {}", *pack,
                folder.error().one_line());
    }
  }
  config.mods.bits = static_cast<std::int32_t>(mods);
  return config;
}

namespace {

std::optional<play::scene::PlayerInfo> player_info(const std::optional<data::SimpleRecord>& record) {
  std::optional<client::User> me;
  {
    auto data = data::get_data();
    me = data->me;
  }
  // With no user stored there is no player info, and the play goes on without it.
  if (!me) return std::nullopt;
  play::scene::PlayerInfo player;
  if (auto avatar = client::user_cache().avatar(me->id)) player.avatar = *avatar;
  player.id = me->id;
  player.rks = me->rks;
  // A negative score is raised to 0 before the cast; -1 would otherwise turn into 4294967295.
  player.best_score = record ? static_cast<std::uint32_t>(std::max(record->score, 0)) : 0u;
  return player;
}

// Marks the unlock video of the local chart as played; a chart the data record does not
// list has nowhere to keep the mark, and its video plays all the same.
support::Result<void> mark_unlock_played(std::string_view local_path) {
  {
    auto data = data::get_data_mut();
    auto* chart = find_chart(*data, local_path);
    // Nothing is written when the chart is unlisted or already marked. Otherwise the inner scope
    // ends the data handle before save_data runs.
    if (!chart || chart->played_unlock) return {};
    chart->played_unlock = true;
  }
  return data::save_data();
}

// Each argument is taken by value because the coroutine outlives the call that made it.
PlayFuture play_routine(std::string local_path, std::optional<std::int32_t> id,
                        std::unique_ptr<engine::fs::FileSystem> fs, std::shared_ptr<TransitImage> slot,
                        std::shared_ptr<LiveRelay> relay, play::scene::RecordFn record_fn,
                        std::optional<data::SimpleRecord> record, std::uint32_t mods, bool unlock,
                        PlayMode mode, std::shared_ptr<PlayOutcomeSlot> outcome, play::scene::GameEnv env) {
  auto info_read = co_await chart::load_info(*fs);
  chart::ChartInfo info = CO_TRY(std::move(info_read));
  engine::config::Config settings = CO_TRY(play_settings(mods));
  // Copied now, because `info` is moved into the request before the upload callback is made.
  const std::optional<support::UtcTime> chart_updated = info.chart_updated;
  auto illustration_read = co_await play::scene::load_illustration(*fs, info.illustration);
  play::scene::Illustration illustration = CO_TRY(std::move(illustration_read));
  if (slot) {
    // The texture slot is shared with its other holder, so it is written under its mutex. It is
    // filled before the scene exists, which lets the background be used while loading goes on.
    std::lock_guard lock(slot->mutex);
    slot->texture = illustration.background;
  }
  play::scene::PlayRequest request;
  request.player = player_info(record);
  request.info = std::move(info);
  request.config = std::move(settings);
  // The file system can be given away only here, after the info and the illustration have been
  // read through it.
  request.fs = std::move(fs);
  request.mode = mode;
  request.upload_fn = upload_play(id, chart_updated, std::move(outcome));
  if (relay) request.update_fn = relay_live_play(std::move(relay));
  request.record_fn = std::move(record_fn);
  request.preloaded = std::move(illustration);
  request.env = std::move(env);
  if (unlock) {
    // The mark is saved before the unlock scene is created, and a failed save ends the routine
    // with that error.
    CO_TRY(mark_unlock_played(local_path));
    auto built = co_await UnlockScene::create(std::move(request));
    auto scene = CO_TRY(std::move(built));
    co_return std::unique_ptr<play::scene::Scene>(std::move(scene));
  }
  auto loading = co_await play::scene::LoadingScene::create(std::move(request));
  co_return std::unique_ptr<play::scene::Scene>(std::move(loading));
}

}  // namespace

// The value is read and written under one lock, so a reader never sees a new state with an old
// record id. While an upload is pending the id is -1.
PlayOutcomeSlot::Value PlayOutcomeSlot::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}
void PlayOutcomeSlot::set_none() {
  std::lock_guard lock(mutex_);
  value_ = {};
}
void PlayOutcomeSlot::set_pending() {
  std::lock_guard lock(mutex_);
  value_ = {State::Pending, -1};
}
void PlayOutcomeSlot::set_uploaded(std::int32_t record_id) {
  std::lock_guard lock(mutex_);
  value_ = {State::Uploaded, record_id};
}

// `force` wins in any mode. Without it the answer is yes only for a normal play of a listed chart
// that has an unlock video not yet played.
bool play_unlock_flag(PlayMode mode, bool force, std::string_view local_path) {
  if (force) return true;
  if (mode != PlayMode::Normal) return false;
  auto data = data::get_data();
  for (const auto& chart : data->charts)
    if (chart.local_path == local_path) return chart.info.has_unlock && !chart.played_unlock;
  return false;
}

bool warns_unrated(PlayMode mode, const engine::config::Config& settings) {
  return mode == PlayMode::Normal && !play::scene::counted_play(mode, settings);
}

// Score, accuracy and full combo are each kept at their best on their own, so the result can mix
// plays: 900000 at 0.99 followed by 950000 at 0.98 leaves 950000 at 0.99. Returns whether anything
// changed.
bool keep_best(std::optional<data::SimpleRecord>& slot, const play::scene::PlayRecord& record) {
  // Limited to INT32_MAX before the cast, so a huge unsigned score cannot turn negative and lose
  // to the old one.
  const auto score = static_cast<std::int32_t>(std::min<std::uint32_t>(record.score, INT32_MAX));
  if (!slot) {
    slot = data::SimpleRecord{score, record.accuracy, record.full_combo};
    return true;
  }
  auto& old = *slot;
  bool changed = false;
  if (score > old.score) {
    old.score = score;
    changed = true;
  }
  if (record.accuracy > old.accuracy.value) {
    old.accuracy = record.accuracy;
    changed = true;
  }
  if (record.full_combo && !old.full_combo) {
    old.full_combo = true;
    changed = true;
  }
  return changed;
}

play::scene::RecordFn update_best_record(std::string local_path) {
  return
      [local_path = std::move(local_path)](const play::scene::PlayRecord& record) -> support::Result<void> {
        bool changed = false;
        {
          auto data = data::get_data_mut();
          auto* chart = find_chart(*data, local_path);
          // A chart that is not listed keeps its record in a map by path, where operator[] makes
          // an empty entry on the first play.
          auto& slot = chart ? chart->record : data->local_records[local_path];
          changed = keep_best(slot, record);
        }
        // Plays that improve nothing do not write the data file.
        if (!changed) return {};
        return data::save_data();
      };
}

play::scene::UploadFn upload_play(std::optional<std::int32_t> chart_id,
                                  std::optional<support::UtcTime> chart_updated,
                                  std::shared_ptr<PlayOutcomeSlot> outcome) {
  return [chart_id, chart_updated, outcome = std::move(outcome)](std::string payload) {
    // Set before the task exists, so a reader sees the upload as pending from this call on.
    // upload_play_record later turns it into uploaded or none.
    if (outcome) outcome->set_pending();
    return std::make_shared<play::scene::UploadTask>(
        upload_play_record(chart_id, std::move(payload), chart_updated, outcome));
  };
}

// ---- The live relay ----

LiveRelay::LiveRelay(std::shared_ptr<Client> client, std::string address, Reconnect reconnect)
    : client_(std::move(client)), address_(std::move(address)), reconnect_(std::move(reconnect)) {
  // Callers that pass no reconnect function get one that runs reconnect_room_client as a task.
  if (!reconnect_) {
    reconnect_ = [](std::string address) {
      return std::make_unique<ReconnectTask>(reconnect_room_client(std::move(address)));
    };
  }
}

LiveRelay::~LiveRelay() {
  // A play left before its end still sends what is queued. After the end update has already
  // flushed.
  if (!done_) flush();
}

// Called once per frame of the play. Touches and judgements are queued and sent in batches; the
// frame with `ended` set sends the rest, and later calls do nothing.
void LiveRelay::update(double time, float aspect_ratio, std::span<const framework::Touch> touches,
                       std::span<const play::judge::JudgeLogEntry> judged, bool ended) {
  if (done_) return;
  // Comes first, so that a connection regained on this frame already carries this frame's data.
  reconnect_step();
  const auto t = static_cast<float>(time);
  queue_touches(time, aspect_ratio, touches);
  // Touches go out more than 1 second after the last sending or once over 20 frames wait. The time
  // rule holds with an empty queue too, and send_touches then sends a single frame without points.
  if (t > last_touch_send_ + 1.0f || frames_.size() > 20) send_touches(t);
  for (const auto& entry : judged)
    judges_.push_back(
        {static_cast<float>(entry.time), entry.line, entry.note, wire_judgement(entry.outcome)});
  // Judgements go out once more than 10 wait or the oldest is over 0.6 seconds old: one made at
  // 12.0 leaves on the first frame after 12.6.
  if (judges_.size() > 10 || (!judges_.empty() && t > judges_.front().time + 0.6f)) send_judges();
  if (ended) {
    flush();
    done_ = true;
  }
}

void LiveRelay::reconnect_step() {
  // One attempt runs at a time, and take() gives nothing until it is over. After a failure the
  // task is dropped, and the next frame starts another if the client still counts failed pings.
  if (reconnect_task_) {
    auto result = reconnect_task_->take();
    if (!result) return;
    if (*result) {
      client_ = std::move(**result);
      QUIL_WARN(kTarget, "reconnected!");
    } else {
      QUIL_WARN(kTarget, {tarvo_log::field("err", result->error())}, "failed to reconnect");
    }
    reconnect_task_.reset();
    return;
  }
  if (client_->ping_fail_count() != 0) {
    QUIL_WARN(kTarget, "lost connection, auto re-connect");
    reconnect_task_ = reconnect_(address_);
  }
}

void LiveRelay::queue_touches(double time, float aspect_ratio, std::span<const framework::Touch> touches) {
  const auto t = static_cast<float>(time);
  std::vector<tarvo_mp_common::TouchPoint> points;
  for (const auto& touch : touches) {
    if (touch.phase == framework::TouchPhase::Stationary) continue;
    auto it = ids_.find(touch.id);
    bool fresh = false;
    if (it == ids_.end()) {
      // The lowest free compact id, so two live touches never share one.
      const auto free = std::find(taken_.begin(), taken_.end(), false);
      // With all ids in use the touch is passed over for this frame. It is not remembered, so it
      // is tried again on its next event.
      if (free == taken_.end()) continue;
      *free = true;
      it = ids_.emplace(touch.id, static_cast<std::int8_t>(free - taken_.begin())).first;
      fresh = true;
    }
    const std::int8_t id = it->second;
    // Moves of one touch are thinned to one per 0.05 seconds. First contacts and ends always pass,
    // since dropping an end would keep its id taken.
    if (!fresh && touch.phase == framework::TouchPhase::Moved && t - sent_at_[id] <= 0.05f) continue;
    sent_at_[id] = t;
    std::int8_t wire = id;
    if (touch.phase == framework::TouchPhase::Ended || touch.phase == framework::TouchPhase::Cancelled) {
      ids_.erase(it);
      taken_[id] = false;
      // The end of a touch is sent as the complement of its id: 0 becomes -1 and 3 becomes -4. A
      // plain minus sign could not mark id 0.
      wire = static_cast<std::int8_t>(~id);
    }
    points.emplace_back(wire, tarvo_mp_common::CompactPos(touch.position.x, touch.position.y * aspect_ratio));
  }
  // A frame whose touches were all passed over adds nothing to the queue.
  if (!points.empty()) frames_.push_back({t, std::move(points)});
}

void LiveRelay::send_touches(float time) {
  // An empty frame still carries the time, so the other side hears how far the play has come when
  // nobody touches the screen.
  if (frames_.empty()) frames_.push_back({time, {}});
  // std::exchange hands the queue over and leaves an empty one behind, so no frame is sent twice.
  send(tarvo_mp_common::ClientCommand{tarvo_mp_common::ClientCommand::Touches{
      std::make_shared<const std::vector<tarvo_mp_common::TouchFrame>>(std::exchange(frames_, {}))}});
  last_touch_send_ = time;
}

void LiveRelay::send_judges() {
  send(tarvo_mp_common::ClientCommand{tarvo_mp_common::ClientCommand::Judges{
      std::make_shared<const std::vector<tarvo_mp_common::JudgeEvent>>(std::exchange(judges_, {}))}});
}

void LiveRelay::flush() {
  // Does not use send_touches, which would add an empty frame when nothing is queued.
  if (!frames_.empty())
    send(tarvo_mp_common::ClientCommand{tarvo_mp_common::ClientCommand::Touches{
        std::make_shared<const std::vector<tarvo_mp_common::TouchFrame>>(std::exchange(frames_, {}))}});
  if (!judges_.empty()) send_judges();
}

void LiveRelay::send(tarvo_mp_common::ClientCommand command) {
  // Never waits: a room connection that stalls drops live data rather than the frame.
  auto sent = client_->stream()->try_send(std::move(command));
  // Only the first drop of a relay is logged, since a stalled connection would otherwise fill the
  // log.
  if (!sent && !warned_drop_) {
    warned_drop_ = true;
    QUIL_WARN(kTarget, {tarvo_log::field("err", sent.error())}, "live play data dropped");
  }
}

bool judge_done(const play::judge::Judge& judge) {
  std::uint64_t judged = 0;
  for (auto c : judge.counts) judged += c;
  // A chart without notes counts as done from the start, so its relay ends on the first update.
  return judged >= judge.num_of_notes;
}

play::scene::UpdateFn relay_live_play(std::shared_ptr<LiveRelay> relay) {
  return [relay = std::move(relay)](double time, chart::core::Resource& res, play::judge::Judge& judge) {
    // The log and the touches are held in locals because update takes spans of them; it copies
    // what it keeps into its own queues.
    const auto judged = judge.take_log();
    const auto touches = ui::current_touches();
    relay->update(time, res.aspect_ratio, touches, judged, judge_done(judge));
  };
}

std::shared_ptr<LiveRelay> room_relay(std::shared_ptr<tarvo_mp_client::MpClient> room_client) {
  // A null relay is a normal result: play_routine then leaves the update callback unset.
  if (!room_client) return nullptr;
  const auto state = room_client->blocking_state();
  // Outside a room, or before its play went live, there is nothing to relay.
  if (!state || !state->live) return nullptr;
  std::string address;
  {
    auto data = data::get_data();
    address = data->config.mp_address;
  }
  return std::make_shared<LiveRelay>(std::move(room_client), std::move(address));
}

support::Result<PlayFuture> load_game_future(std::optional<std::int32_t> id, std::string local_path,
                                             std::uint32_t mods, PlayMode mode,
                                             std::shared_ptr<tarvo_mp_client::MpClient> room_client,
                                             std::shared_ptr<TransitImage> illustration_slot,
                                             std::optional<data::SimpleRecord> record, bool unlock,
                                             std::shared_ptr<PlayOutcomeSlot> outcome,
                                             std::optional<play::scene::GameEnv> env) {
  // A chart whose files cannot be opened is reported here, before any warning is shown or a future
  // made.
  auto fs = TRY(chart_fs(local_path));
  if (mode == PlayMode::Normal) {
    engine::config::Config settings;
    {
      auto data = data::get_data();
      settings = data->config;
    }
    // The mods chosen for this play replace the stored ones, so the warning is about this play and
    // not about the saved settings.
    settings.mods.bits = static_cast<std::int32_t>(mods);
    if (warns_unrated(mode, settings))
      ui::post_message(song::tr("warn-unrated"), 2.0f, ui::MessageKind::Warn);
  }
  auto relay = room_relay(std::move(room_client));
  // Takes a copy of the path, which is why it stands before the call that moves `local_path` away.
  auto record_fn = update_best_record(local_path);
  return play_routine(std::move(local_path), id, std::move(fs), std::move(illustration_slot),
                      std::move(relay), std::move(record_fn), std::move(record), mods, unlock, mode,
                      std::move(outcome), env ? std::move(*env) : play::scene::GameEnv{});
}

void switch_to_offline(std::size_t button) {
  // Only the button with index 1 makes the switch; other answers leave the config as it is.
  if (button != 1) return;
  {
    auto data = data::get_data_mut();
    data->config.offline_mode = true;
  }
  (void)data::save_data();
  ui::post_message(song::tr("switched-to-offline"), 2.0f, ui::MessageKind::Ok);
}

}  // namespace tarvo::scene

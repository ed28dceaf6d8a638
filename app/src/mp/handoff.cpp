// The room game: the room's chart brought onto the device, the launch once per Playing
// phase, the play routine polled to its scene, and the end of the game reported.
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/mp/l10n.h"
#include "app/mp/panel.h"
#include "service/paths.h"
#include "chart/info.h"
#include "log/log.h"
#include "platform/fd.h"
#include "ui/message.h"

namespace tarvo::mp {

namespace mpc = tarvo_mp_client;

bool chart_is_current(const std::optional<support::UtcTime>& local_updated, const client::Chart& chart) {
  const support::UtcTime& updated = chart.updated;
  const support::UtcTime& created = chart.created;
  if (local_updated) return *local_updated == updated;
  return updated == created;
}

support::Result<PreparedChart> check_local_chart(std::shared_ptr<const client::Chart> chart,
                                                 std::string local) {
  PreparedChart out;
  out.chart = std::move(chart);
  auto dir = data_root().ensure_dir("data/charts");
  if (!dir) {
    out.folder_error = std::move(dir).error();
    return out;
  }
  const std::filesystem::path folder = std::filesystem::path(*dir) / local;
  std::error_code ec;
  out.folder_exists = std::filesystem::is_directory(folder, ec);
  const std::filesystem::path info = folder / "info.yml";
  if (!std::filesystem::exists(info, ec) || ec) {
    out.local = PreparedChart::Local::Missing;
    return out;
  }
  auto bytes = platform::read_capped(info, chart::kMaxInfoFileBytes);
  if (!bytes) {
    QUIL_WARN(kLogTarget, "cannot read the description of {}, downloading it again: {}", local,
              bytes.error().one_line());
    out.local = PreparedChart::Local::Unreadable;
    return out;
  }
  auto parsed = chart::read_chart_info(chart::decode_info_text(*bytes));
  if (!parsed) {
    QUIL_WARN(kLogTarget, "cannot read the description of {}, downloading it again: {}", local,
              parsed.error().one_line());
    out.local = PreparedChart::Local::Unreadable;
    return out;
  }
  out.local = chart_is_current(parsed->updated, *out.chart) ? PreparedChart::Local::Current
                                                            : PreparedChart::Local::Stale;
  return out;
}

support::Result<void> MpPanel::on_prepared(PreparedChart prepared) {
  if (prepared.folder_error) return std::unexpected(std::move(*prepared.folder_error));
  if (prepared.local == PreparedChart::Local::Current) {
    send_ready();
    return {};
  }
  const client::Chart& chart = *prepared.chart;
  std::optional<std::string> existing;
  if (prepared.folder_exists) existing = "download/" + std::to_string(chart.id);
  auto started = env.songs->start_download(chart.to_brief_info(), chart, std::move(existing));
  if (!started) return std::unexpected(std::move(started).error());
  drop_download();
  download.emplace(std::move(*started));
  return {};
}

void MpPanel::drop_download() {
  if (!download) return;
  // Under the job's lock, so it never replaces the folder after the drop.
  const std::shared_ptr<std::mutex> lock = download->replace_lock;
  if (lock) {
    std::lock_guard guard(*lock);
    download.reset();
  } else {
    download.reset();
  }
}

support::Result<void> MpPanel::poll_download() {
  if (!download) return {};
  auto poll = env.songs->poll_download(*download);
  if (!poll) return std::unexpected(std::move(poll).error());
  switch (poll->state) {
    case scene::DownloadPoll::State::Running:
      break;
    case scene::DownloadPoll::State::Finished:
      send_ready();
      download.reset();
      break;
    case scene::DownloadPoll::State::Failed:
      download.reset();
      break;
  }
  return {};
}

support::Result<void> MpPanel::launch() {
  game_started = true;
  if (!selected_chart) {
    // Joined after the chart was chosen: nothing to play, but the room must hear the end.
    QUIL_WARN(kLogTarget, "the room started a game without a chart known here; aborting it");
    start_room_action([](std::shared_ptr<mpc::MpClient> c) { return c->abort(); }, std::nullopt);
    return {};
  }
  const std::int32_t id = *selected_chart;
  outcome = std::make_shared<scene::PlayOutcomeSlot>();
  in_game = true;
  returned = false;
  auto built = env.songs->load_game(id, "download/" + std::to_string(id), 0, kRoomGameMode, client, outcome);
  if (!built) {
    // The report goes out in the next update, so the room does not wait on this member.
    returned = true;
    return std::unexpected(std::move(built).error());
  }
  game.reset();
  game.emplace(std::move(*built));
  return {};
}

void MpPanel::poll_game() {
  if (!game) return;
  if (!game->poll()) return;
  auto result = game->take_result();
  game.reset();
  if (!result) {
    ui::show_error(result.error());
    // Nothing was pushed, so the main scene stays on top: report the game as over.
    returned = true;
    return;
  }
  next_scene = play::scene::NextScene(play::scene::next::Push{std::move(*result)});
}

void MpPanel::end_report() {
  if (!in_game || !returned) return;
  const scene::PlayOutcomeSlot::Value value = outcome ? outcome->get() : scene::PlayOutcomeSlot::Value{};
  // The upload of the play may still run when the player is back: wait for its id.
  if (value.state == scene::PlayOutcomeSlot::State::Pending) return;
  in_game = false;
  if (value.state == scene::PlayOutcomeSlot::State::Uploaded) {
    const std::int32_t record = value.record_id;
    start_room_action([record](std::shared_ptr<mpc::MpClient> c) { return c->played(record); }, std::nullopt);
  } else {
    start_room_action([](std::shared_ptr<mpc::MpClient> c) { return c->abort(); }, std::nullopt);
  }
}

}  // namespace tarvo::mp

// Where the panel meets the rest of the game: the song scene's download and play routine,
// the main scene's factory, and the seams of the home page and the charts grid.
#include <utility>

#include "app/mp/l10n.h"
#include "app/mp/panel.h"
#include "ui/message.h"

namespace tarvo::mp {

namespace mpc = tarvo_mp_client;

support::Result<scene::ChartDownload> RealSongRoomServices::start_download(
    data::BriefChartInfo info, client::Chart chart, std::optional<std::string> existing) {
  return scene::start_chart_download(std::move(info), std::move(chart), std::move(existing));
}

support::Result<scene::DownloadPoll> RealSongRoomServices::poll_download(scene::ChartDownload& download) {
  return scene::poll_chart_download(download);
}

void RealSongRoomServices::render_download(scene::ChartDownload& download, ui::Ui& ui, float t) {
  scene::render_download_overlay(download, ui, t);
}

support::Result<scene::PlayFuture> RealSongRoomServices::load_game(
    std::int32_t id, std::string local_path, std::uint32_t mods, play::scene::GameMode mode,
    std::shared_ptr<mpc::MpClient> client, std::shared_ptr<scene::PlayOutcomeSlot> outcome) {
  // The client and the outcome slot are moved on to the play routine, so this call keeps no share
  // of either. The null pointer, the empty optional and false are the same for each room game;
  // only env_ comes from the object.
  return scene::load_game_future(id, std::move(local_path), mods, mode, std::move(client), nullptr,
                                 std::nullopt, false, std::move(outcome), env_);
}

scene::MpPanelFactory panel_factory(std::function<PanelEnv()> make_env) {
  return
      [make_env = std::move(make_env)](engine::SharedTexture avatar) -> std::unique_ptr<scene::MpPanelSlot> {
        // make_env stays in the closure and runs again for each panel, so a panel gets the
        // environment as it is when built. An empty make_env is allowed and gives a default
        // PanelEnv.
        return std::make_unique<MpPanel>(std::move(avatar), make_env ? make_env() : PanelEnv{});
      };
}

namespace {

// Holds no panel pointer: each call asks current_panel() again, so the host can outlive a panel,
// and a call made while there is none does nothing.
class PanelRoomHost final : public page::home::ChallengeRoomHost {
 public:
  void join_challenge_room(float rt, const std::string& room_id) override {
    if (MpPanel* panel = current_panel()) panel->connect_to_join(rt, room_id);
  }
  void create_challenge_room(const std::string& room_id) override {
    if (MpPanel* panel = current_panel()) panel->connect_to_create(room_id);
  }
};

class PanelRoomPick final : public charts_view::RoomPick {
 public:
  bool in_room() override {
    MpPanel* panel = current_panel();
    // Three things must hold in turn: a panel, a connection on it, and a room id on that
    // connection. The short circuit keeps the later calls off null pointers.
    return panel && panel->connection() && panel->connection()->blocking_room_id().has_value();
  }
  void select_chart(std::int32_t id, float now) override {
    MpPanel* panel = current_panel();
    if (!panel) return;
    // The chart is handed over before the panel is shown, with now as the time given to show.
    panel->select_chart(id);
    panel->show(now);
  }
  void refuse_local() override { ui::post_message(tr("select-chart-local"), 2.0f, ui::MessageKind::Error); }
};

}  // namespace

std::shared_ptr<page::home::ChallengeRoomHost> challenge_room_host() {
  return std::make_shared<PanelRoomHost>();
}
std::shared_ptr<charts_view::RoomPick> room_pick() { return std::make_shared<PanelRoomPick>(); }

}  // namespace tarvo::mp

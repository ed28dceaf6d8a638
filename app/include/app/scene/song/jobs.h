#pragma once
// The song scene's jobs against the service and the multiplayer server. Each runs on the
// runtime in a support::Task, owns its inputs and never touches the UI.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/chart.h"
#include "service/client/model/play_record.h"
#include "framework/image.h"
#include "mp-client/client.h"
#include "play/scene/ending.h"
#include "support/datetime.h"
#include "support/error.h"

namespace tarvo::scene {

class PlayOutcomeSlot;

// GET "/chart/{id}", always asked and cached; none when the service has no such chart.
asio::awaitable<support::Result<std::optional<std::shared_ptr<const client::Chart>>>> fetch_chart_record(
    std::int32_t id);
// The chart record (cache first), then its illustration.
asio::awaitable<support::Result<framework::Image>> load_online_illustration(std::int32_t id);
// GET "/record/list15/{id}" on the score board or (`std_board`) the std board.
asio::awaitable<support::Result<std::vector<client::RankedRecord>>> load_leaderboard(std::int32_t id,
                                                                                     bool std_board);
// POST "/play/upload". Without a chart id it fails and sends nothing. On success
// `outcome` (when given) takes the record's id; on failure it goes back to none.
asio::awaitable<support::Result<play::scene::UploadOutcome>> upload_play_record(
    std::optional<std::int32_t> chart_id, std::string payload, std::optional<support::UtcTime> chart_updated,
    std::shared_ptr<PlayOutcomeSlot> outcome = nullptr);
// A new client for the server at `address`, connected and authenticated with a fresh
// access token.
asio::awaitable<support::Result<std::shared_ptr<tarvo_mp_client::MpClient>>> reconnect_room_client(
    std::string address);

}  // namespace tarvo::scene

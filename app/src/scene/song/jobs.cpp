/*
 * Runs the song scene's requests to the service as coroutines: chart record, illustration,
 * leaderboard, play upload and room reconnect. A failed step ends the job with that step's error.
 * Parameters are taken by value, so they live in the coroutine frame while a request is waited
 * for. The upload also reports through a PlayOutcomeSlot, which upload_play sets to pending before
 * the job is made.
 */
#include "app/scene/song/jobs.h"

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/answers.h"
#include "service/client/model/read.h"
#include "service/client/session.h"
#include "app/scene/song/play.h"

namespace tarvo::scene {

asio::awaitable<support::Result<std::optional<std::shared_ptr<const client::Chart>>>> fetch_chart_record(
    std::int32_t id) {
  // There are three outcomes for the caller to tell apart: an error, an empty optional, or a
  // record.
  auto found = co_await client::fetch_opt<client::Chart>(id);
  co_return found;
}

asio::awaitable<support::Result<framework::Image>> load_online_illustration(std::int32_t id) {
  auto chart = co_await client::load<client::Chart>(id);
  if (!chart) co_return std::unexpected(std::move(chart).error());
  auto image = co_await (*chart)->illustration.load_image();
  co_return image;
}

asio::awaitable<support::Result<std::vector<client::RankedRecord>>> load_leaderboard(std::int32_t id,
                                                                                     bool std_board) {
  auto builder = client::request(http::Method::Get, fmt::format("/record/list15/{}", id));
  builder.query("std", std_board ? "true" : "false");
  auto answer = co_await client::send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return client::read_list<client::RankedRecord>(answer->body);
}

asio::awaitable<support::Result<play::scene::UploadOutcome>> upload_play_record(
    std::optional<std::int32_t> chart_id, std::string payload, std::optional<support::UtcTime> chart_updated,
    std::shared_ptr<PlayOutcomeSlot> outcome) {
  // The failing exits below pass through here. Without set_none a slot already marked pending
  // would stay pending after the job is over. The slot may be null.
  const auto failed = [&](support::Error error) {
    if (outcome) outcome->set_none();
    return std::unexpected(std::move(error));
  };
  if (!chart_id) co_return failed(support::Error("a play of a chart without a service id is not uploaded"));
  const client::PlayUploadBody body{*chart_id, std::move(payload), chart_updated};
  auto answer =
      co_await client::send(client::request(http::Method::Post, "/play/upload").json_text(body.serialize()));
  if (!answer) co_return failed(std::move(answer).error());
  // An answer that arrives but cannot be decoded counts as a failed upload too, so the slot gets a
  // record id only from a decoded answer.
  auto resp = client::read<client::PlayUploadResp>(answer->body);
  if (!resp) co_return failed(std::move(resp).error());
  if (outcome) outcome->set_uploaded(resp->id);
  // The experience change is not shown: the field that would carry it stays 0.
  co_return play::scene::UploadOutcome{static_cast<float>(resp->new_rks), resp->improvement, 0,
                                       resp->new_best};
}

asio::awaitable<support::Result<std::shared_ptr<tarvo_mp_client::MpClient>>> reconnect_room_client(
    std::string address) {
  // The token comes first, so no connection is opened when there is nothing to authenticate with.
  // The client is handed over only after authenticate succeeds, because LiveRelay starts sending
  // on it at once.
  auto token = co_await client::valid_token();
  if (!token) co_return std::unexpected(std::move(token).error());
  auto connected = co_await tarvo_mp_client::MpClient::connect(std::move(address));
  if (!connected) co_return std::unexpected(std::move(connected).error());
  auto authed = co_await (*connected)->authenticate(*token);
  if (!authed) co_return std::unexpected(std::move(authed).error());
  co_return std::move(*connected);
}

}  // namespace tarvo::scene

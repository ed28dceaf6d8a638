#pragma once
// What the song scene offers the chart's uploader and the service's staff for an online
// chart, the player's own rating, the chart's tags and the completion of collaborator
// mentions: the menu entries and the service jobs behind them. Jobs run on the runtime's
// workers, own their inputs, and give the toast text to show, looked up on the worker.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/client/model/bodies.h"
#include "service/client/model/chart.h"
#include "service/client/model/user.h"
#include "chart/info.h"
#include "support/error.h"

namespace tarvo::scene {

// The staff entries of the chart menu, in menu order ("review-approve" … "review-del"),
// for the logged-in user `me` (none: logged out) and the online record `chart` (none: not
// loaded yet).
std::vector<std::string_view> staff_menu_keys(const std::optional<client::User>& me,
                                              const chart::ChartInfo& info,
                                              const std::optional<client::Chart>& chart);

// DELETE "/chart/{id}".
asio::awaitable<support::Result<std::string>> delete_chart_online(std::int32_t id);
// POST "/chart/{id}/review".
asio::awaitable<support::Result<std::string>> approve_chart_review(std::int32_t id);
asio::awaitable<support::Result<std::string>> deny_chart_review(std::int32_t id, std::string reason);
// POST "/chart/{id}/stabilize".
asio::awaitable<support::Result<std::string>> approve_stabilization(std::int32_t id,
                                                                    client::StabilizeAs kind);
asio::awaitable<support::Result<std::string>> deny_stabilization(std::int32_t id, std::string reason);
// POST "/chart/{id}/stabilize-comment".
asio::awaitable<support::Result<std::string>> comment_stabilization(std::int32_t id, std::string comment);
// POST "/chart/{id}/req-stabilize" with the body null.
asio::awaitable<support::Result<void>> request_stabilization(std::int32_t id);

// GET "/chart/{id}/rate": the player's rating, 0 when not rated.
asio::awaitable<support::Result<std::int16_t>> fetch_my_rating(std::int32_t id);
// POST "/chart/{id}/rate".
asio::awaitable<support::Result<void>> rate_chart(std::int32_t id, std::int16_t score);
// POST "/chart/{id}/edit-tags".
asio::awaitable<support::Result<void>> edit_chart_tags(std::int32_t id, std::vector<std::string> tags);

// The tag list a tags dialog answers with: the wanted tags in order, the division last.
std::vector<std::string> tag_list(std::span<const std::string> wanted, std::string_view division);

// `text` with every mention that has no id linked to the user of its name: one search per
// mention, in text order, and the first user whose name is the same bytes wins. The first
// name nobody has stops it with "collab-autocomplete-failed".
asio::awaitable<support::Result<std::string>> complete_collaborators(std::string text);

}  // namespace tarvo::scene

/*
 * Decides which moderation and uploader entries the song menu offers, and carries out those
 * actions and a few related ones as coroutines against the service. The requests take their path
 * from chart_path; those with a body go through post_json, and post_read also parses the answer. A
 * failure to build the body, send it or read the answer goes back to the caller as the error of
 * the Result. Several actions return the localised text to show the player, while rating, tag
 * editing and the stabilization request return plain success.
 */
#include "app/scene/song/staff.h"

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/answers.h"
#include "service/client/model/permissions.h"
#include "service/client/model/read.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/mentions.h"

namespace tarvo::scene {

namespace {

using http::Method;

// POST "/chart/{}/stabilize" and its denial.
struct StableResp {
  // Zero means the decision was recorded; any other value selects the "-passed" wording, both when
  // approving and when denying.
  std::int8_t status = 0;
  static constexpr auto fields() {
    return support::record("StableR", support::required("status", &StableResp::status));
  }
};

// The rest is appended as it stands, so it must bring its own slash: chart_path(12, "/rate") gives
// "/chart/12/rate", and chart_path(12) gives "/chart/12".
std::string chart_path(std::int32_t id, std::string_view rest = {}) {
  return fmt::format("/chart/{}{}", id, rest);
}

asio::awaitable<support::Result<http::Response>> post_json(std::string path,
                                                           support::Result<std::string> body) {
  // The body arrives as a Result so that callers can pass an encoder's output straight in; a body
  // that could not be built ends here and nothing is sent.
  if (!body) co_return std::unexpected(std::move(body).error());
  auto answer = co_await client::send(client::request(Method::Post, path).json_text(std::move(*body)));
  co_return answer;
}

// T is named by the caller because it cannot be deduced; it must be a type that client::read can
// parse from the answer's body.
template <class T>
asio::awaitable<support::Result<T>> post_read(std::string path, support::Result<std::string> body) {
  auto answer = co_await post_json(std::move(path), std::move(body));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return client::read<T>(answer->body);
}

}  // namespace

// The keys are views of string literals, so they stay valid after the vector is gone. Their order
// is the order in the menu, and SongScene::run_menu_action matches the same spellings, so a
// renamed key must change in both places.
std::vector<std::string_view> staff_menu_keys(const std::optional<client::User>& me,
                                              const chart::ChartInfo& info,
                                              const std::optional<client::Chart>& chart) {
  std::vector<std::string_view> keys;
  if (!info.id) return keys;
  // A player who is not logged in gets a default Permissions value, which lets the checks below
  // run without a separate branch.
  const client::Permissions perms = me ? client::Roles{me->roles}.permissions() : client::Permissions{};
  const bool uploader = me && info.uploader && *info.uploader == me->id;
  if (me && chart && client::can_review(perms, *chart)) {
    keys.push_back("review-approve");
    keys.push_back("review-deny");
  }
  if (me && client::can_edit_tags(perms)) keys.push_back("review-edit-tags");
  // Being the uploader is enough here, with no staff permission, but the entry disappears once the
  // chart is stable or a request is already pending.
  if (uploader && chart && !chart->stable && !chart->stable_request) keys.push_back("stabilize");
  if (chart && client::can_stabilize(perms, *chart)) {
    keys.push_back("stabilize-approve");
    keys.push_back("stabilize-approve-ranked");
    keys.push_back("stabilize-comment");
    keys.push_back("stabilize-deny");
  }
  // The player's own id goes along with the permissions, or nullopt when nobody is logged in, so
  // the rule can take ownership into account.
  if (chart && client::can_delete(perms, *chart, me ? std::optional(me->id) : std::nullopt))
    keys.push_back("review-del");
  return keys;
}

asio::awaitable<support::Result<std::string>> delete_chart_online(std::int32_t id) {
  auto answer = co_await client::send(client::request(Method::Delete, chart_path(id)));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return song::tr("review-deleted");
}

asio::awaitable<support::Result<std::string>> approve_chart_review(std::int32_t id) {
  auto resp =
      co_await post_read<client::ReviewResp>(chart_path(id, "/review"), client::review_approve_body());
  if (!resp) co_return std::unexpected(std::move(resp).error());
  // One reviewer's approval may or may not complete the review; the answer's passed field tells
  // which, and the text follows it.
  co_return song::tr(resp->passed ? "review-passed" : "review-approved");
}

asio::awaitable<support::Result<std::string>> deny_chart_review(std::int32_t id, std::string reason) {
  auto answer = co_await post_json(chart_path(id, "/review"), client::review_deny_body(reason));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return song::tr("review-denied");
}

asio::awaitable<support::Result<std::string>> approve_stabilization(std::int32_t id,
                                                                    client::StabilizeAs kind) {
  auto resp = co_await post_read<StableResp>(chart_path(id, "/stabilize"), client::stabilize_body(kind));
  if (!resp) co_return std::unexpected(std::move(resp).error());
  co_return song::tr(resp->status != 0 ? "stabilize-approved-passed" : "stabilize-approved");
}

asio::awaitable<support::Result<std::string>> deny_stabilization(std::int32_t id, std::string reason) {
  auto resp =
      co_await post_read<StableResp>(chart_path(id, "/stabilize"), client::stabilize_deny_body(reason));
  if (!resp) co_return std::unexpected(std::move(resp).error());
  co_return song::tr(resp->status != 0 ? "stabilize-denied-passed" : "stabilize-denied");
}

asio::awaitable<support::Result<std::string>> comment_stabilization(std::int32_t id, std::string comment) {
  auto answer =
      co_await post_json(chart_path(id, "/stabilize-comment"), client::stabilize_comment_body(comment));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return song::tr("stabilize-commented");
}

asio::awaitable<support::Result<void>> request_stabilization(std::int32_t id) {
  // The endpoint takes no parameters, but post_json needs a body, so the JSON literal null is
  // sent.
  auto answer = co_await post_json(chart_path(id, "/req-stabilize"), std::string("null"));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return support::Result<void>{};
}

asio::awaitable<support::Result<std::int16_t>> fetch_my_rating(std::int32_t id) {
  auto answer = co_await client::send(client::request(Method::Get, chart_path(id, "/rate")));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  auto resp = client::read<client::RateResp>(answer->body);
  if (!resp) co_return std::unexpected(std::move(resp).error());
  co_return resp->score;
}

asio::awaitable<support::Result<void>> rate_chart(std::int32_t id, std::int16_t score) {
  auto answer = co_await post_json(chart_path(id, "/rate"), client::rate_body(score));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return support::Result<void>{};
}

asio::awaitable<support::Result<void>> edit_chart_tags(std::int32_t id, std::vector<std::string> tags) {
  auto answer = co_await post_json(chart_path(id, "/edit-tags"), client::edit_tags_body(tags));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return support::Result<void>{};
}

// The division travels as an ordinary tag at the end: wanted {"a", "b"} with division "x" gives
// {"a", "b", "x"}. A division already among the wanted tags would appear twice.
std::vector<std::string> tag_list(std::span<const std::string> wanted, std::string_view division) {
  std::vector<std::string> out(wanted.begin(), wanted.end());
  out.emplace_back(division);
  return out;
}

asio::awaitable<support::Result<std::string>> complete_collaborators(std::string text) {
  // The mentions describe places in this exact text, so it must stay unchanged until link_mentions
  // uses them at the end.
  const auto mentions = find_unlinked_mentions(text);
  std::vector<std::int32_t> ids;
  ids.reserve(mentions.size());
  for (const auto& mention : mentions) {
    // A named query: g++ 12 mishandles a temporary inside a co_await.
    client::Query<client::User> search;
    search.query("search", mention.name);
    auto page = co_await search.send();
    if (!page) co_return std::unexpected(std::move(page).error());
    std::optional<std::int32_t> found;
    for (const auto& user : page->results) {
      // A search can return names that merely resemble the one asked for, so just an exact,
      // case-sensitive match counts: "Ann" does not accept "Anna".
      if (user.name == mention.name) {
        found = user.id;
        break;
      }
    }
    // One unknown name fails the whole completion, so the caller gets either a text with all
    // mentions linked or an error naming the missing user, not a half-linked text.
    if (!found) {
      l10n::L10nArgs args;
      args.set("name", mention.name);
      co_return support::fail(song::tr("collab-autocomplete-failed", args));
    }
    // Ids are added in the order of the mentions, one for each, because link_mentions receives the
    // two lists side by side.
    ids.push_back(*found);
  }
  co_return link_mentions(text, mentions, ids);
}

}  // namespace tarvo::scene

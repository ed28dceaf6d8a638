// The favourites page's dealings with the service and the small rules around them: which
// charts may go to the service, the typed readers, the like cache, and the jobs.

#include <regex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/collection_sync.h"
#include "service/client/model/read.h"
#include "service/data/data.h"
#include "app/page/favorites.h"
#include "app/kit/helpers.h"
#include "app/page/library/chart_refs.h"
#include "internal.h"
#include "support/json/write.h"
#include "support/utf8.h"
#include "service/text/decimal.h"
#include "ui/dialog.h"

namespace tarvo::page::favorites {

namespace {

using support::Result;

// A JSON object of one boolean field.
struct LikeAnswer {
  bool like = false;
  static constexpr auto fields() {
    return support::record("LikeAnswer", support::required("like", &LikeAnswer::like));
  }
};

// Attaches a JSON body only when one is given, so GET and DELETE calls go out without one. A
// failed send comes back as the error of the Result, for the caller to check.
asio::awaitable<Result<http::Response>> send_request(http::Method method, std::string path,
                                                     std::optional<std::string> body) {
  auto builder = client::request(method, path);
  if (body) builder.json_text(std::move(*body));
  auto answer = co_await client::send(std::move(builder));
  co_return answer;
}

// Sends the request and decodes the answer's body into T. A failed send is passed on as it is, and
// a body that cannot be read as T fails through the same Result, so callers have a single error
// path.
template <class T>
asio::awaitable<Result<T>> send_read(http::Method method, std::string path, std::optional<std::string> body) {
  auto answer = co_await send_request(method, std::move(path), std::move(body));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return client::read<T>(answer->body);
}

}  // namespace

// ---- Rules and readers --------------------------------------------------------------

bool is_mine(const data::LocalCollection& collection, std::optional<std::int32_t> me) {
  // A collection without an id was never tied to the service, so it counts as the player's own
  // even when nobody is signed in. With an id, both the owner and the signed-in user must be known
  // and equal: owner 7 with no user signed in gives false.
  if (!collection.id) return true;
  return collection.owner && me && *collection.owner == *me;
}

bool is_mine(const data::LocalCollection& collection) {
  std::optional<std::int32_t> me;
  {
    // The user id is copied out inside this block, so the data handle is gone before the
    // comparison runs.
    auto data = data::get_data();
    if (data->me) me = data->me->id;
  }
  return is_mine(collection, me);
}

// Names the charts at the given paths for a message, in the order of the paths. A path that no
// known chart has is left out, so the result can be shorter than the list or empty.
std::string local_chart_names(const std::vector<std::string>& paths) {
  std::string names;
  auto data = data::get_data();
  for (const std::string& path : paths) {
    for (const data::LocalChart& chart : data->charts) {
      if (chart.local_path != path) continue;
      names += chart.info.name;
      names += ", ";
      // The first chart with the path gives the name, so a path adds at most one.
      break;
    }
  }
  // Cuts the separator after the last name, "A, B, " becoming "A, B". The check matters: on an
  // empty string the subtraction would wrap round to a huge size.
  if (!names.empty()) names.resize(names.size() - 2);
  return names;
}

// Gathers the service ids of the collection's charts in their order. With skip_local the charts
// that have no id are passed over and a value is always returned, which the batch import relies
// on. Without it a single such chart makes the answer nullopt, after a dialog that names all of
// them, so callers need not report anything themselves.
std::optional<std::vector<std::int32_t>> collect_online_chart_ids(const data::LocalCollection& collection,
                                                                  bool skip_local) {
  std::vector<std::int32_t> ids;
  std::vector<std::string> local;
  for (const data::ChartRef& ref : collection.charts) {
    if (auto id = client::online_chart_id(ref.path)) {
      ids.push_back(*id);
    } else if (!skip_local) {
      local.push_back(ref.path);
    }
  }
  if (local.empty()) return ids;
  l10n::L10nArgs args;
  args.set("charts", local_chart_names(local));
  ui::Dialog::simple(common_tr("favorites-online-only", args)).show();
  return std::nullopt;
}

// Reads ids separated by commas, spaces or both: "12, 34 56" gives 12, 34 and 56, the empty piece
// between comma and space being skipped. One piece that is not an id fails the whole text, while
// an empty text gives an empty list and no error.
support::Result<std::vector<std::int32_t>> parse_chart_ids(std::string_view text) {
  std::vector<std::int32_t> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    // The clamp to the text's size ends the loop: without it the "not found" value plus one would
    // wrap to 0 and the scan would start again from the beginning.
    const std::size_t end = std::min(text.find_first_of(", ", start), text.size());
    const std::string_view piece = support::trim_white_space(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    auto id = text::parse_decimal_i32(piece);
    if (!id)
      return support::fail(fmt::format("invalid chart id: {}", piece), support::ErrorKind::InvalidInput);
    out.push_back(*id);
  }
  return out;
}

// Builds the ECMAScript pattern that finds a collection link and captures its id. The scheme and
// trailing slashes are dropped, so a base of "a.b/" after its scheme gives a\.b/collection/
// followed by the digits, and a link pasted with another scheme still matches.
std::string import_link_pattern(std::string_view web_base_url) {
  // The site's host, and its path when it lives below one: the links it gives are the
  // base address followed by "/collection/{id}".
  std::string_view host = web_base_url;
  if (auto scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  while (host.ends_with('/')) host.remove_suffix(1);
  std::string pattern;
  for (char c : host) {
    // Characters with a meaning in a regex are escaped, so a dot in the host matches a dot and
    // nothing else.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  // An i32 has at most 10 digits: a longer run cannot be an id, and a bounded repeat keeps
  // the matcher's depth small whatever the text holds.
  pattern += "/collection/(\\d{1,11})(?!\\d)";
  // The lookahead refuses a run of 12 or more digits as a whole; without it the first 11 would be
  // taken as the id.
  return pattern;
}

// Accepts either a bare id or a text that holds a link of this site. The number is tried first, so
// the regex runs only for other texts, and nullopt means that neither was found.
std::optional<std::int32_t> read_import_text(std::string_view text, std::string_view web_base_url) {
  const std::string_view trimmed = support::trim_white_space(text);
  if (auto id = text::parse_decimal_i32(trimmed)) return id;
  // One pattern per site, built once per thread.
  thread_local std::string built_for;
  thread_local std::optional<std::regex> pattern;
  // The compiled pattern is kept between calls and rebuilt only when the base address differs from
  // the one it was built for.
  if (!pattern || built_for != web_base_url) {
    built_for = std::string(web_base_url);
    pattern.emplace(import_link_pattern(web_base_url), std::regex::ECMAScript);
  }
  std::match_results<std::string_view::const_iterator> found;
  // This searches rather than matches the whole text, so a link inside a longer pasted sentence is
  // found too.
  if (!std::regex_search(trimmed.begin(), trimmed.end(), found, *pattern)) return std::nullopt;
  const auto digits = found[1];
  // Taking the address of the first digit is valid because the group needs at least one. The view
  // points into the caller's text and is used up before the return.
  return text::parse_decimal_i32(std::string_view(&*digits.first, std::size_t(digits.length())));
}

// Keeps the order and the count of the keys, because the popup reports its choice as an index that
// is then looked up in the key list.
std::vector<std::string> localize_options(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const std::string& key : keys) out.push_back(tr(key));
  return out;
}

// These keys serve twice: as the names of the translated labels and as the values
// handle_menu_choice compares. A key changed here must change in both places.
std::vector<std::string> edit_menu_options() { return {"rename", "set-description", "set-cover"}; }

// The default collection offers neither "set-as-default" nor "delete". A collection of another
// player that is not the default gets just "duplicate" and "delete"; the player's own default gets
// "duplicate" and "batch-import".
std::vector<std::string> more_menu_options(const data::LocalCollection& collection, bool mine) {
  std::vector<std::string> out;
  if (!collection.is_default && mine) out.emplace_back("set-as-default");
  out.emplace_back("duplicate");
  if (mine) out.emplace_back("batch-import");
  if (!collection.is_default) out.emplace_back("delete");
  return out;
}

// Without an id there is nothing on the service to sync, so uploading is the sole choice. A
// collection of another player can only be fetched, since the remaining entries change the
// service's copy.
std::vector<std::string> cloud_menu_options(const data::LocalCollection& collection, bool mine) {
  if (!collection.id) return {"upload-to-cloud"};
  std::vector<std::string> out;
  if (mine) out.emplace_back("sync-to-cloud");
  out.emplace_back("sync-from-cloud");
  if (mine) {
    // The label names the state the choice leads to, which fits handle_menu_choice sending the
    // opposite of is_public.
    out.emplace_back(collection.is_public ? "make-private" : "make-public");
    out.emplace_back("delete-from-cloud");
  }
  return out;
}

// ---- Like cache -----------------------------------------------------------------------

std::optional<bool> LikeCache::get(std::int32_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  // An entry lives for kLikeCacheSeconds from the moment it was stored and still counts at the
  // exact second of expiry. Old entries are dropped when they are looked up, not by a timer.
  support::UtcTime expiry = it->second.stored;
  expiry.seconds += kLikeCacheSeconds;
  if (expiry < now()) {
    entries_.erase(it);
    return std::nullopt;
  }
  return it->second.liked;
}

// Overwrites an earlier entry for the id and restarts its lifetime.
void LikeCache::put(std::int32_t id, bool liked) { entries_[id] = Entry{liked, now()}; }

// One cache per thread: it needs no lock, but a value put on one thread is not seen from another.
LikeCache& like_cache() {
  thread_local LikeCache cache;
  return cache;
}

// On a miss the output is left as it was, so a caller can pass its own state directly.
bool like_cache_get(std::int32_t id, bool& liked) {
  auto found = like_cache().get(id);
  if (!found) return false;
  liked = *found;
  return true;
}

void like_cache_put(std::int32_t id, bool liked) { like_cache().put(id, liked); }

// ---- Service jobs -------------------------------------------------------------------

asio::awaitable<Result<std::vector<client::Chart>>> chart_multi_get_job(std::vector<std::int32_t> ids) {
  auto charts = co_await library::multi_get_charts(std::move(ids));
  co_return charts;
}

// Has two ways to set a cover. With a service collection the cover is patched there and the answer
// is the updated collection. Without one nothing changes on the service: the chart is merely
// looked up for its illustration's address, which the page stores locally.
asio::awaitable<Result<CoverResult>> cover_job(std::optional<std::int32_t> collection, std::int32_t chart) {
  if (collection) {
    std::string path = fmt::format("/collection/{}", *collection);
    auto copy = co_await send_read<client::Collection>(
        http::Method::Patch, std::move(path),
        client::write_collection_patch(client::CollectionPatch::cover(chart)));
    if (!copy) co_return std::unexpected(std::move(copy).error());
    co_return CoverResult(std::move(*copy));
  }
  auto record = co_await client::fetch<client::Chart>(chart);
  if (!record) co_return std::unexpected(std::move(record).error());
  // The alternative is chosen by index: 1 is the address, while the other branch returns the
  // collection.
  co_return CoverResult(std::in_place_index<1>, (*record)->illustration.url);
}

asio::awaitable<Result<client::Collection>> collection_create_job(data::CollectionCreateBody body) {
  auto text = support::json::write(body);
  if (!text) co_return std::unexpected(std::move(text).error());
  std::string path = "/collection";
  auto copy = co_await send_read<client::Collection>(http::Method::Post, std::move(path), std::move(*text));
  co_return copy;
}

asio::awaitable<Result<client::Collection>> visibility_job(std::int32_t id, bool is_public) {
  std::string path = fmt::format("/collection/{}", id);
  auto copy = co_await send_read<client::Collection>(
      http::Method::Patch, std::move(path),
      client::write_collection_patch(client::CollectionPatch::visibility(is_public)));
  co_return copy;
}

// Replaces the service's copy and keeps "outdated" apart from failure. The status has to be seen
// before check_response runs, since 412 is an ordinary result here that leads the page to ask the
// player.
asio::awaitable<Result<library::CollectionUpdateResult>> collection_update_job(
    std::int32_t id, data::CollectionUpdateBody body) {
  auto text = support::json::write(body);
  if (!text) co_return std::unexpected(std::move(text).error());
  auto builder = client::request(http::Method::Put, fmt::format("/collection/{}", id));
  builder.json_text(std::move(*text));
  auto answer = co_await client::execute_with_refresh(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  // The service refuses a write over a newer copy with 412, in whatever words.
  if (answer->status == 412) co_return library::CollectionUpdateResult(library::CollectionOutdated{});
  auto checked = client::check_response(std::move(*answer));
  if (!checked) co_return std::unexpected(std::move(checked).error());
  auto copy = client::read<client::Collection>(checked->body);
  if (!copy) co_return std::unexpected(std::move(copy).error());
  co_return library::CollectionUpdateResult(std::move(*copy));
}

asio::awaitable<Result<void>> collection_delete_job(std::int32_t id) {
  auto answer = co_await send_request(http::Method::Delete, fmt::format("/collection/{}", id), std::nullopt);
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return Result<void>{};
}

asio::awaitable<Result<bool>> like_status_job(std::int32_t id) {
  auto answer =
      co_await send_read<LikeAnswer>(http::Method::Get, fmt::format("/collection/{}/like", id), std::nullopt);
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return answer->like;
}

// Takes the state before the tap and sends its opposite: liked false asks for a like, true takes
// it back. The shared pointer, held by the coroutine, keeps the collection alive while the request
// waits.
asio::awaitable<Result<void>> like_job(std::shared_ptr<const data::LocalCollection> collection, bool liked) {
  if (!collection->id) co_return support::fail("the collection is not on the service");
  auto text = support::json::write(data::CollectionLikeBody{!liked});
  if (!text) co_return std::unexpected(std::move(text).error());
  auto answer =
      co_await send_request(http::Method::Post, fmt::format("/collection/{}/like", *collection->id), *text);
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return Result<void>{};
}

// Gives nullopt when a chart has no service id; the dialog has been shown by then.
std::optional<data::CollectionUpdateBody> update_body(const data::LocalCollection& collection, bool force) {
  auto ids = collect_online_chart_ids(collection, false);
  if (!ids) return std::nullopt;
  data::CollectionUpdateBody body;
  body.name = collection.name;
  body.description = collection.description;
  body.charts = std::move(*ids);
  body.is_public = collection.is_public;
  // A normal write carries the time of the service copy last seen here. A forced one leaves it
  // out, which is how "sync anyway" differs from a plain sync.
  if (!force) body.updated = collection.remote_updated;
  return body;
}

// Prepares the upload of the collection at the index. Each nullopt has already been shown to the
// player as an error or a dialog, so callers only check whether there is a task.
std::optional<library::CollectionUpdateTask> replace_cloud_collection(std::size_t index, bool force) {
  auto collection = data::get_data()->collection_at(index);
  if (!collection) {
    show_error(collection.error());
    return std::nullopt;
  }
  const data::LocalCollection& c = **collection;
  if (!c.id) {
    show_error(support::Error("the collection is not on the service"));
    return std::nullopt;
  }
  auto body = update_body(c, force);
  if (!body) return std::nullopt;
  return library::CollectionUpdateTask(collection_update_job(*c.id, std::move(*body)));
}

}  // namespace tarvo::page::favorites

/*
 * Changes a local collection, saves it, and prepares a request that carries the complete resulting
 * list of online chart ids when the collection has an online id and the app is not offline.
 * sync_collection_to_cloud decides and saves, collection_sync_task numbers the change, and
 * send_newest sends it when its turn comes. apply_collection_sync then writes the answer over the
 * local copy, but only while no newer change has been numbered. The Channel kept for each online
 * id is the state these steps share.
 */
#include "service/client/collection_sync.h"

#include "service/text/decimal.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/model/read.h"
#include "service/data/data.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "support/async_mutex.h"
#include "support/json/write.h"
#include "support/panic.h"

namespace tarvo::client {

namespace {

// collection_chart_path and local_collection_from_remote spell the same prefix out in their format
// strings. All three must agree, or the references they write would no longer count as online.
constexpr std::string_view kOnlinePrefix = "download/";
// An info.yml is a few hundred bytes; anything near this is not one.
constexpr std::uintmax_t kInfoCap = 1 << 20;

// What one collection of the service has been told and is about to be told. The lock keeps
// its changes going out one at a time; it is taken before any other lock.
struct Channel {
  // Held by send_newest from before it copies the list until its answer has been parsed.
  support::AsyncMutex sending;
  // Guards the two fields below for short moments, never across a co_await.
  std::mutex mutex;
  std::uint64_t newest = 0;       // the number of the newest change
  std::vector<std::int32_t> ids;  // that change's list
};

// Finds or makes the Channel of one online collection. Entries are never removed, so the numbers
// only grow while the process runs and an old answer cannot match a count that started over.
std::shared_ptr<Channel> channel(std::int32_t online_id) {
  static std::mutex mutex;
  static std::map<std::int32_t, std::shared_ptr<Channel>> channels;
  std::lock_guard lock(mutex);
  auto& c = channels[online_id];
  if (!c) c = std::make_shared<Channel>();
  return c;
}

// The chart's name from "{charts}/{path}/info.yml"; none when the reference leaves the
// charts folder or the file cannot be read as a description.
std::optional<std::string> local_chart_name(const std::string& charts, const std::string& path) {
  auto folder = engine::fs::join_inside(charts, path);
  if (!folder) return std::nullopt;
  const std::filesystem::path file = *folder / "info.yml";
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Checked before the buffer is made, so an oversized file costs no memory.
  if (ec || size > kInfoCap) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  // Fails when the file could not be opened or has become shorter since its size was taken.
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
  auto info = chart::read_chart_info(text);
  if (!info) return std::nullopt;
  return std::move(info->name);
}

// The refusal of local charts offered to a collection of the service.
LocalChartsRefused refuse_local_charts(const std::vector<const data::ChartRef*>& local,
                                       const DataRoot& root) {
  LocalChartsRefused refused;
  if (auto charts = root.charts_dir()) {
    // Charts whose name cannot be read are skipped, so the list can be shorter than the number of
    // refused charts, or empty. The refusal stands either way.
    for (const data::ChartRef* ref : local)
      if (auto name = local_chart_name(*charts, ref->path)) refused.names.push_back(std::move(*name));
  }
  return refused;
}

// Sends whatever list is newest when its turn comes, not the one its own caller gave. If changes 1
// and 2 are both numbered before the first job gets the lock, both jobs send list 2 and both
// results carry the number 2.
asio::awaitable<support::Result<CollectionSyncResult>> send_newest(std::int32_t online_id, bool add,
                                                                   std::shared_ptr<Channel> ch) {
  // Lives until the coroutine ends, so the next job cannot send before this answer is in.
  auto turn = co_await ch->sending.lock();
  std::uint64_t change;
  std::vector<std::int32_t> ids;
  {
    // Number and list are copied under one lock so that they belong to the same change.
    std::lock_guard lock(ch->mutex);
    change = ch->newest;
    ids = ch->ids;
  }
  auto body = support::json::write(CollectionPatch::set(std::move(ids)));
  if (!body) co_return std::unexpected(std::move(body).error());
  auto answer = co_await send(
      request(http::Method::Patch, fmt::format("/collection/{}", online_id)).json_text(std::move(*body)));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  auto collection = read<Collection>(answer->body);
  if (!collection) co_return std::unexpected(std::move(collection).error());
  co_return CollectionSyncResult{std::move(*collection), add, change};
}

}  // namespace

data::ChartRef collection_chart_path(std::optional<std::int32_t> online_id,
                                     std::optional<std::string> local_path) {
  // The id wins when both are given: id 42 becomes "download/42" and the local path is ignored.
  if (online_id) return data::ChartRef{fmt::format("download/{}", *online_id), std::nullopt};
  if (!local_path) support::panic("chart ref must have either id or local path");
  return data::ChartRef{std::move(*local_path), std::nullopt};
}

bool is_online_ref(const data::ChartRef& ref) { return online_chart_id(ref.path).has_value(); }

// "download/42" gives 42. A path with the prefix whose rest is refused by the decimal parser gives
// none, and is_online_ref then treats it as a local chart.
std::optional<std::int32_t> online_chart_id(std::string_view path) {
  if (!path.starts_with(kOnlinePrefix)) return std::nullopt;
  return text::parse_decimal_i32(path.substr(kOnlinePrefix.size()));
}

std::string write_collection_patch(const CollectionPatch& patch) {
  // Three plain shapes of numbers and a flag: writing cannot fail.
  return support::json::write(patch).value();
}

// Rebuilds the collection from the service's answer. Of the local copy only is_default survives,
// so a local cover is not kept when the remote one is missing.
data::LocalCollection local_collection_from_remote(const data::LocalCollection& local,
                                                   const Collection& remote) {
  data::LocalCollection c;
  c.id = remote.id;
  c.owner = remote.owner;
  if (remote.cover) c.cover = data::CoverUrl{*remote.cover};
  c.name = remote.name;
  c.description = remote.description;
  c.charts.reserve(remote.charts.size());
  for (const Chart& chart : remote.charts)
    c.charts.push_back(
        data::ChartRef{fmt::format("download/{}", chart.id),
                       data::ChartRefChartInfo{chart.to_brief_info(), chart.illustration.url}});
  c.remote_updated = remote.updated;
  c.is_public = remote.is_public;
  c.is_default = local.is_default;
  return c;
}

asio::awaitable<support::Result<CollectionSyncResult>> collection_sync_task(std::int32_t online_id,
                                                                            std::vector<std::int32_t> ids,
                                                                            bool add) {
  // Numbered now, on the caller's thread, not when the job first runs: jobs may start in
  // any order, the changes may not.
  auto ch = channel(online_id);
  {
    std::lock_guard lock(ch->mutex);
    ++ch->newest;
    ch->ids = std::move(ids);
  }
  // Plain return, not co_return: as a coroutine this function would put off the numbering above
  // until somebody awaited it.
  return send_newest(online_id, add, std::move(ch));
}

// Adds or removes the given charts. The outcome is a refusal with names, monostate when nothing
// changed, the error of a failed save, or CollectionChanged, which holds a task only when there is
// something to send.
CollectionSyncOutcome sync_collection_to_cloud(const support::Uuid& uuid, data::LocalCollection collection,
                                               std::vector<data::ChartRef> refs, bool add,
                                               const DataRoot& root) {
  // The same chart twice in one call counts once.
  {
    std::set<std::string> seen;
    std::vector<data::ChartRef> unique;
    // The set stores its own copy of the path, so the reference can be moved afterwards. The first
    // of several duplicates is kept.
    for (data::ChartRef& r : refs)
      if (seen.insert(r.path).second) unique.push_back(std::move(r));
    refs = std::move(unique);
  }
  bool upload = false;
  // One local chart refuses the whole call, for removal as well as for adding: "download/5"
  // together with "mine" changes nothing. A collection without an online id takes local charts
  // freely.
  if (collection.id) {
    std::vector<const data::ChartRef*> local;
    for (const data::ChartRef& r : refs)
      if (!is_online_ref(r)) local.push_back(&r);
    if (!local.empty()) return refuse_local_charts(local, root);
    // Offline, the change is still saved locally, but no task is made and no number is taken.
    upload = !data::get_data()->config.offline_mode;
  }

  std::set<std::string> present;
  for (const data::ChartRef& c : collection.charts) present.insert(c.path);
  bool changed = false;
  if (add) {
    // The set of present paths need not grow in this loop, because the references were made unique
    // above.
    for (data::ChartRef& r : refs) {
      if (present.contains(r.path)) continue;
      collection.charts.push_back(std::move(r));
      changed = true;
    }
  } else {
    // These views point into the paths of refs, which stay untouched while the set is in use.
    std::set<std::string_view> gone;
    for (const data::ChartRef& r : refs) gone.insert(r.path);
    const auto before = collection.charts.size();
    std::erase_if(collection.charts, [&](const data::ChartRef& c) { return gone.contains(c.path); });
    changed = collection.charts.size() != before;
  }
  // Leaves before saving, so a call without effect neither writes the file nor overtakes a change
  // on its way.
  if (!changed) return std::monostate{};

  // Ids and online id are taken out here because the collection is moved into the save below.
  // Local charts in it contribute no id.
  std::vector<std::int32_t> ids;
  for (const data::ChartRef& c : collection.charts)
    if (auto id = online_chart_id(c.path)) ids.push_back(*id);
  const std::optional<std::int32_t> online_id = collection.id;

  // The local file changes before the service is asked; when it cannot, nothing is sent.
  auto saved = data::get_data()->save_collection(uuid, std::move(collection), root);
  if (!saved) return std::move(saved).error();
  if (!upload) return CollectionChanged{std::nullopt, add};
  // The upload flag is set only when the collection has an online id, so the dereference holds.
  // Numbering happens after the save, so a failed save takes no number.
  return CollectionChanged{CollectionSyncTask(collection_sync_task(*online_id, std::move(ids), add)), add};
}

// True means the answer was saved; false means that a newer change exists or that no local
// collection has this online id.
support::Result<bool> apply_collection_sync(const CollectionSyncResult& result, const DataRoot& root) {
  {
    auto ch = channel(result.collection.id);
    std::lock_guard lock(ch->mutex);
    // An answer that carries change 2 is dropped once change 3 is numbered, since it would undo
    // the newer local edit.
    if (result.change != ch->newest) return false;
  }
  auto data = data::get_data();
  for (const support::Uuid& uuid : data->collection_uuids) {
    auto entry = data->collection(uuid, root);
    // An entry that cannot be loaded is passed over, so it does not stop the search for the right
    // one.
    if (!entry) continue;
    const data::LocalCollection& local = **entry;
    if (local.id != result.collection.id) continue;
    TRY(data->save_collection(uuid, local_collection_from_remote(local, result.collection), root));
    return true;
  }
  return false;
}

}  // namespace tarvo::client

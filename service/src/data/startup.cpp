#include "service/data/startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "log/log.h"
#include "platform/os_error.h"
#include "support/utf8.h"
#include "service/text/decimal.h"

namespace tarvo::data {

namespace {

using support::Error;
using support::ErrorKind;
using support::Result;

constexpr std::string_view kTarget = "tarvo::data";
constexpr std::uint8_t kRetryLimit = 2;

enum class Presence { there, gone, unknown };

// Only "not found" counts as gone: a permission error or a symlink loop may pass, and the
// player's entry must not be dropped for it.
Presence presence(const std::string& path, int* error = nullptr) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return Presence::there;
  const int e = errno;
  if (error) *error = e;
  return e == ENOENT || e == ENOTDIR ? Presence::gone : Presence::unknown;
}

Result<std::string> dir(const DataRoot& root, std::string_view relative) { return root.ensure_dir(relative); }

// The entries of a folder as text; names that are not UTF-8 are passed over (the program
// never makes them).
Result<std::vector<std::string>> list(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (support::is_valid_utf8(name)) out.push_back(std::move(name));
  }
  if (ec) return std::unexpected(::platform::os_error(fmt::format("cannot list {}", folder), ec.value()));
  return out;
}

// An interrupted found-chart import leaves its hidden ".import-…" staging folder beside
// the downloaded charts; nothing in it is the player's yet.
Result<void> remove_staging_folders(const DataRoot& root) {
  const std::string folder = TRY(dir(root, "data/charts/download"));
  const engine::fs::Dir base = TRY(engine::fs::Dir::open(folder));
  const std::vector<std::string> names = TRY(list(folder));
  for (const std::string& name : names) {
    if (!name.starts_with(".import-")) continue;
    QUIL_INFO(kTarget, "removing the staging folder of an interrupted import: {}", name);
    // Left for the next start when it cannot go now: the scan passes over it either way.
    if (auto removed = base.remove_dir_all(name); !removed)
      QUIL_WARN(kTarget, {tarvo_log::field("err", removed.error().one_line())},
                "failed to remove the staging folder {}", name);
  }
  return {};
}

struct Scan {
  std::string_view prefix;  // "custom/" or "download/"
  bool download;
};

asio::awaitable<Result<void>> scan(Data& data, const StartupContext& ctx, const Scan& kind,
                                   const std::unordered_set<std::string>& known, StartupNotes& notes) {
  auto folder_r = dir(ctx.root, kind.download ? "data/charts/download" : "data/charts/custom");
  if (!folder_r) co_return std::unexpected(std::move(folder_r).error());
  auto names_r = list(*folder_r);
  if (!names_r) co_return std::unexpected(std::move(names_r).error());
  for (const std::string& name : *names_r) {
    std::optional<std::int32_t> id;
    if (kind.download) {
      id = text::parse_decimal_i32(name);
      if (!id) continue;
    }
    const std::string key = std::string(kind.prefix) + name;
    if (known.contains(key)) {
      data.import_scan_retry.erase(key);
      continue;
    }
    if (auto it = data.import_scan_retry.find(key);
        it != data.import_scan_retry.end() && it->second >= kRetryLimit) {
      // Kept on disk: a failure twice may still be passing (a full disk, a file in use),
      // and the folder is the player's.
      QUIL_WARN(kTarget, "skip startup import scan after retry limit reached: {}", key);
      notes.skipped_charts.push_back(key);
      continue;
    }
    const std::uint8_t before = data.import_scan_retry.contains(key) ? data.import_scan_retry[key] : 0;
    note_import_attempt(data.import_scan_retry, key);
    if (!persist_import_retry(data, ctx.root)) {
      // Without the count on disk, a crash inside this load would retry it forever.
      if (before == 0)
        data.import_scan_retry.erase(key);
      else
        data.import_scan_retry[key] = before;
      continue;
    }
    const std::string path = *folder_r + "/" + name;
    auto fs = ctx.loader.open(path);
    if (!fs) {
      if (kind.download) QUIL_WARN(kTarget, "failed to open file system for downloaded chart: {}", key);
      notes.skipped_charts.push_back(key);
      continue;
    }
    auto info = co_await ctx.loader.load_info(**fs);
    if (!info) {
      QUIL_WARN(kTarget, {tarvo_log::field("err", info.error().one_line())},
                "failed to parse startup {} import candidate: {}", kind.download ? "downloaded" : "custom",
                key);
      notes.skipped_charts.push_back(key);
      continue;
    }
    data.import_scan_retry.erase(key);
    LocalChart chart;
    chart.info = BriefChartInfo::from_chart_info(std::move(info).value());
    chart.info.id = id;
    chart.local_path = key;
    data.charts.push_back(std::move(chart));
  }
  co_return Result<void>{};
}

}  // namespace

Result<std::unique_ptr<engine::fs::FileSystem>> DefaultChartLoader::open(const std::string& path) {
  return engine::fs::fs_from_path(path);
}

asio::awaitable<Result<chart::ChartInfo>> DefaultChartLoader::load_info(engine::fs::FileSystem& fs) {
  auto r = co_await chart::load_info(fs);
  co_return r;
}

void note_import_attempt(std::unordered_map<std::string, std::uint8_t>& retry, const std::string& key) {
  std::uint8_t& n = retry[key];
  if (n < kRetryLimit) ++n;
}

bool persist_import_retry(const Data& data, const DataRoot& root) {
  auto folder = root.data_dir();
  Result<void> r;
  if (!folder) {
    r = std::unexpected(std::move(folder).error().context("failed to get root directory"));
  } else {
    r = write_data_file(*folder, data);
    if (!r && !r.error().is(ErrorKind::InvalidInput))
      r.error().context(fmt::format("failed to write to {}/data.json", *folder));
  }
  if (r) return true;
  QUIL_WARN(kTarget, {tarvo_log::field("err", r.error().one_line())},
            "failed to persist import scan retry state");
  return false;
}

asio::awaitable<Result<StartupNotes>> init_data(Data& data, StartupContext ctx) {
  StartupNotes notes;
  // Legacy collections kept inside the record move into files of their own.
  auto collections = dir(ctx.root, "data/collections");
  if (!collections) co_return std::unexpected(std::move(collections).error());
  std::vector<LocalCollection> legacy = std::move(data.collections);
  data.collections.clear();
  for (LocalCollection& c : legacy) {
    const support::Uuid id = support::Uuid::new_v4();
    data.collection_uuids.push_back(id);
    auto saved = data.save_collection(id, std::move(c), ctx.root);
    if (!saved) co_return std::unexpected(std::move(saved).error());
  }

  // Load the listed collections. Only a missing file drops its UUID: an unreadable one
  // stays listed (uncached), so a passing fault or a bad edit costs no collection.
  std::vector<support::Uuid> kept;
  for (const support::Uuid& id : data.collection_uuids) {
    auto c = load_collection(id, ctx.root);
    if (c) {
      data.collection_cache.insert(id, std::make_shared<const LocalCollection>(std::move(c).value()));
      kept.push_back(id);
      continue;
    }
    QUIL_WARN(kTarget, {tarvo_log::field("err", c.error().one_line())},
              "failed to load collection info during migration, skipping: {}", id.to_text());
    if (!c.error().is(ErrorKind::NotFound)) {
      kept.push_back(id);
      notes.unreadable_collections.push_back(id);
    }
  }
  data.collection_uuids = std::move(kept);

  // Library entries whose folders are gone.
  auto charts = dir(ctx.root, "data/charts");
  if (!charts) co_return std::unexpected(std::move(charts).error());
  std::erase_if(data.charts, [&](const LocalChart& c) {
    int e = 0;
    const Presence p = presence(*charts + "/" + c.local_path, &e);
    if (p == Presence::unknown)
      QUIL_WARN(kTarget, "cannot tell whether chart {} still exists, keeping it: {}", c.local_path,
                ::platform::os_error("", e).message());
    return p == Presence::gone;
  });

  std::unordered_set<std::string> known;
  for (const LocalChart& c : data.charts) known.insert(c.local_path);

  auto staged = remove_staging_folders(ctx.root);
  if (!staged) co_return std::unexpected(std::move(staged).error());

  auto custom = co_await scan(data, ctx, {"custom/", false}, known, notes);
  if (!custom) co_return std::unexpected(std::move(custom).error());
  auto download = co_await scan(data, ctx, {"download/", true}, known, notes);
  if (!download) co_return std::unexpected(std::move(download).error());

  // Counts of candidates that are definitely gone are of no use.
  std::erase_if(data.import_scan_retry,
                [&](const auto& kv) { return presence(*charts + "/" + kv.first) == Presence::gone; });

  // Resource packs.
  std::unordered_set<std::string> packs(data.respacks.begin(), data.respacks.end());
  auto respack = dir(ctx.root, "data/respack");
  if (!respack) co_return std::unexpected(std::move(respack).error());
  auto pack_names = list(*respack);
  if (!pack_names) co_return std::unexpected(std::move(pack_names).error());
  for (std::string& name : *pack_names)
    if (packs.insert(name).second) data.respacks.push_back(std::move(name));
  data.respack_id = std::min<std::uint64_t>(data.respack_id, data.respacks.size());

  if (data.config.res_pack_path && data.config.res_pack_path->starts_with('/'))
    data.config.res_pack_path = "chart.zip";

  if (data.read_tos_and_policy) {
    QUIL_DEBUG(kTarget, "migrating from old version");
    data.terms_modified = "Mon, 05 Aug 2024 17:32:41 GMT";
    data.read_tos_and_policy = false;
  }

  // The default favourites collection.
  bool has_default = false;
  for (const support::Uuid& id : data.collection_uuids) {
    auto c = data.collection_cache.get(id);
    if (c && (*c)->is_default) {
      has_default = true;
      break;
    }
  }
  if (!has_default) {
    LocalCollection fav;
    fav.name = ctx.default_collection_name;
    fav.is_default = true;
    const support::Uuid id = support::Uuid::new_v4();
    auto saved = data.save_collection(id, std::move(fav), ctx.root);
    if (!saved) co_return std::unexpected(std::move(saved).error());
    data.collection_uuids.insert(data.collection_uuids.begin(), id);
  }

  // Local results of charts whose folders are gone. A built-in chart's key (":song:level")
  // names no folder: its files come from the assets, so its result always stays.
  auto charts_again = dir(ctx.root, "data/charts");
  if (!charts_again) co_return std::unexpected(std::move(charts_again).error());
  std::erase_if(data.local_records, [&](const auto& kv) {
    return !kv.first.starts_with(':') && presence(*charts_again + "/" + kv.first) == Presence::gone;
  });

  // The old autoplay switch becomes the autoplay mod, at every start while it is set.
  if (data.config.autoplay) {
    if (*data.config.autoplay)
      data.config.mods.bits |= engine::config::Mods::AUTOPLAY;
    else
      data.config.mods.bits &= ~engine::config::Mods::AUTOPLAY;
  }
  co_return notes;
}

}  // namespace tarvo::data

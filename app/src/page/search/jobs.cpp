// The search page's two background jobs: the search itself and the found-chart import.

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/data/data.h"
#include "app/page/search.h"
#include "chart/info.h"
#include "engine/fs.h"
#include "engine/unzip.h"
#include "log/log.h"
#include "platform/os_error.h"
#include "support/runtime.h"
#include "support/uuid.h"

namespace tarvo::page::search {

namespace {

using support::ErrorKind;
using support::Result;

constexpr std::string_view kTarget = "tarvo::page::search";

// A hidden name beside the chart folders: the start-up scan passes over names that are no
// number, and the start-up pass removes what an interrupted import left.
std::string staging_name(std::int32_t id) {
  return fmt::format(".import-{}-{}", id, support::Uuid::new_v4().to_text());
}

// Makes a new staging folder in `base` (a name that is taken is drawn again).
Result<std::string> make_staging(const engine::fs::Dir& base, std::int32_t id) {
  for (;;) {
    std::string name = staging_name(id);
    auto made = base.create_dir(name);
    if (made) return name;
    if (!made.error().is(ErrorKind::AlreadyExists)) return std::unexpected(std::move(made).error());
  }
}

Result<void> rename_in(const engine::fs::Dir& base, const std::string& from, const std::string& to) {
  const auto a = base.path() / from, b = base.path() / to;
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0)
    return std::unexpected(
        ::platform::os_error(fmt::format("cannot move {} to {}", a.string(), b.string()), errno));
  return {};
}

// The steps after the download, in the staging folder `staging` of `base`; the chart's
// folder is touched only by the last renames.
Result<void> install(const engine::fs::Dir& base, const std::string& staging, const client::Chart& chart,
                     std::span<const std::uint8_t> archive) {
  const std::string name = fmt::format("{}", chart.id);
  auto target = TRY(engine::fs::join_inside(base.path(), name));
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(target, ec);
  const bool existed = std::filesystem::exists(status);
  if (existed && !std::filesystem::is_directory(status))
    return support::fail("not dir", ErrorKind::InvalidInput);

  auto dir = TRY(engine::fs::Dir::open(base.path() / staging));
  TRY(engine::ext::unzip_into(archive, dir, false));

  ::platform::UniqueFd file = TRY(open_info_yml(dir.path()));
  auto text = TRY(::platform::read_capped(file.get(), chart::kMaxInfoFileBytes));
  file.reset();
  // As every description is read: a byte-order mark decides, else UTF-8 or the detector.
  chart::ChartInfo info = TRY(chart::read_chart_info(chart::decode_info_text(text)));
  info.id = chart.id;
  info.uploader = chart.uploader.id;
  info.created = chart.created;
  info.updated = chart.updated;
  info.chart_updated = chart.chart_updated;
  TRY(chart::save_chart_info(dir.path(), info));

  if (!existed) return rename_in(base, staging, name);
  // The older folder is set aside (under a staging name, so an interruption leaves
  // nothing the scan would take) and removed once the new one is in place.
  const std::string aside = staging_name(chart.id);
  TRY(rename_in(base, name, aside));
  if (auto moved = rename_in(base, staging, name); !moved) {
    if (auto back = rename_in(base, aside, name); !back)
      QUIL_WARN(kTarget, {tarvo_log::field("err", back.error().one_line())},
                "failed to put the older chart folder back: {}", aside);
    return moved;
  }
  if (auto removed = base.remove_dir_all(aside); !removed)
    QUIL_WARN(kTarget, {tarvo_log::field("err", removed.error().one_line())},
              "failed to remove the replaced chart folder {}", aside);
  return {};
}

Result<std::string> import_downloaded(const DataRoot& root, const client::Chart& chart,
                                      std::span<const std::uint8_t> archive) {
  const std::string base_path = TRY(root.downloaded_charts_dir());
  const engine::fs::Dir base = TRY(engine::fs::Dir::open(base_path));
  const std::string staging = TRY(make_staging(base, chart.id));
  auto installed = install(base, staging, chart, archive);
  if (!installed) {
    // Only the staging folder goes; what was in place before stays.
    if (auto gone = base.remove_dir_all(staging); !gone && !gone.error().is(ErrorKind::NotFound))
      QUIL_WARN(kTarget, {tarvo_log::field("err", gone.error().one_line())},
                "failed to remove the staging folder {}", staging);
    return std::unexpected(std::move(installed).error());
  }
  return fmt::format("download/{}", chart.id);
}

}  // namespace

asio::awaitable<SearchResult> search_users_and_charts(std::string query) {
  auto users = co_await client::Query<client::User>().query("search", query).send();
  if (!users) co_return std::unexpected(std::move(users).error().context("failed to search players"));
  auto charts = co_await client::Query<client::Chart>().query("search", query).send();
  if (!charts) co_return std::unexpected(std::move(charts).error().context("failed to search charts"));
  co_return Found{std::move(users->results), std::move(charts->results)};
}

support::Error search_failure(support::Error error) {
  const bool unreachable = error.is(ErrorKind::Network) || error.is(ErrorKind::Timeout);
  return std::move(error).context(unreachable
                                      ? "The search failed: the service cannot be reached. Check the "
                                        "connection and try again."
                                      : "The search failed: the service could not answer it. Try again "
                                        "later.");
}

Result<::platform::UniqueFd> open_info_yml(const std::filesystem::path& folder) {
  const auto path = TRY(engine::fs::join_inside(folder, "info.yml"));
  ::platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) return std::unexpected(::platform::os_error(fmt::format("cannot open {}", path.string()), errno));
  return fd;
}

asio::awaitable<FoundChartResult> import_found_chart(client::Chart chart, const DataRoot& root) {
  {
    auto data = data::get_data();
    for (const data::LocalChart& c : data->charts)
      if (c.info.id && *c.info.id == chart.id) co_return std::pair{std::move(chart), c.local_path};
  }
  auto bytes = co_await chart.file.fetch();
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  std::shared_ptr<const std::string> archive = std::move(*bytes);
  auto work = [&root, &chart, archive]() {
    return import_downloaded(
        root, chart, std::span(reinterpret_cast<const std::uint8_t*>(archive->data()), archive->size()));
  };
  auto path = co_await support::run_blocking(std::move(work));
  if (!path) co_return std::unexpected(std::move(path).error());
  co_return std::pair{std::move(chart), std::move(*path)};
}

}  // namespace tarvo::page::search

#include "app/scene/song/upload.h"

#include <filesystem>

#include "app/client/cache.h"
#include "app/client/client.h"
#include "app/client/model/answers.h"
#include "app/client/model/bodies.h"
#include "app/data/data.h"
#include "app/paths.h"
#include "app/scene/song/l10n.h"
#include "chart/info.h"
#include "engine/fs.h"
#include "engine/zip.h"
#include "platform/fd.h"

// GCC 12 pairs asio's frame allocator with the global delete when a coroutine's awaited
// steps are inlined; the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace tarvo::scene {

namespace {

using http::Method;
using support::Result;

Result<std::filesystem::path> chart_folder(const std::string& local_path) {
  const std::string charts = TRY(charts_dir());
  return quil::fs::join_inside(charts, local_path);
}

Result<quil::ChartInfo> read_info(const std::filesystem::path& folder) {
  const std::filesystem::path path = TRY(quil::fs::join_inside(folder, "info.yml"));
  const std::string text = TRY(support::with_context(::platform::read_capped(path, quil::kMaxInfoFileBytes),
                                                     [&] { return "cannot read " + path.string(); }));
  return quil::read_chart_info(text);
}

}  // namespace

asio::awaitable<Result<data::BriefChartInfo>> upload_chart(std::string local_path,
                                                           std::optional<std::int32_t> id,
                                                           std::optional<support::UtcTime> created) {
  // What the chart request needs is checked before anything is sent.
  std::optional<std::int32_t> me;
  {
    auto data = data::get_data();
    if (data->me) me = data->me->id;
  }
  if (id && !created) co_return support::fail("chart has no creation time");
  if (!id && !me) co_return support::fail("not logged in");

  const std::filesystem::path folder = CO_TRY(chart_folder(local_path));
  const std::vector<std::uint8_t> archive = CO_TRY(quil::ext::zip_dir_to_memory(folder));
  auto file_id = co_await client::upload_file("chart.zip", std::string(archive.begin(), archive.end()));
  if (!file_id)
    co_return std::unexpected(std::move(file_id).error().context(song::tr("upload-chart-failed")));

  quil::ChartInfo info;
  if (!id) {
    const std::string body = CO_TRY(client::chart_upload_body(*file_id));
    auto answer = co_await client::send(client::request(Method::Post, "/chart/upload").json_text(body));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    const auto resp = CO_TRY(client::read<client::ChartUploadResp>(answer->body));
    info = CO_TRY(read_info(folder));
    info.id = resp.id;
    info.uploader = me;
    info.created = support::UtcTime(resp.created);
    info.updated = support::UtcTime(resp.created);
    info.chart_updated = support::UtcTime(resp.created);
  } else {
    const std::string body = CO_TRY(client::chart_edit_body(*created, *file_id));
    auto answer =
        co_await client::send(client::request(Method::Patch, fmt::format("/chart/{}", *id)).json_text(body));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    const auto resp = CO_TRY(client::read<client::ChartEditResp>(answer->body));
    info = CO_TRY(read_info(folder));
    info.updated = support::UtcTime(resp.updated);
    info.chart_updated = support::UtcTime(resp.chart_updated);
  }
  CO_TRY(quil::save_chart_info(folder, info));
  co_return data::BriefChartInfo::from_chart_info(std::move(info));
}

}  // namespace tarvo::scene

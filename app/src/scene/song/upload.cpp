/*
 * Zips a local chart folder in memory, uploads the archive, then uses the returned file id either
 * to create a chart on the server or, when an id is passed in, to patch that existing chart. The
 * times the server answers with are merged into the info read from the folder, which is saved back
 * and returned in brief form. Each step returns early on failure, so the local info is rewritten
 * only after the server has accepted the chart.
 */
#include "app/scene/song/upload.h"

#include <filesystem>

#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/answers.h"
#include "service/client/model/bodies.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/l10n.h"
#include "chart/info.h"
#include "engine/fs.h"
#include "engine/zip.h"
#include "folders.h"
#include "platform/fd.h"

namespace tarvo::scene {

namespace {

using http::Method;
using support::Result;

}  // namespace

asio::awaitable<Result<data::BriefChartInfo>> upload_chart(std::string local_path,
                                                           std::optional<std::int32_t> id,
                                                           std::optional<support::UtcTime> created) {
  // What the chart request needs is checked before anything is sent.
  std::optional<std::int32_t> me;
  {
    // Only the id is copied out, and the block ends the life of the handle before the first
    // co_await can suspend.
    auto data = data::get_data();
    if (data->me) me = data->me->id;
  }
  if (id && !created) co_return support::fail("chart has no creation time");
  // A new chart needs me as its uploader; an edit never reads it.
  if (!id && !me) co_return support::fail("not logged in");

  const std::filesystem::path folder = CO_TRY(detail::chart_folder(local_path));
  const std::vector<std::uint8_t> archive = CO_TRY(engine::ext::zip_dir_to_memory(folder));
  auto file_id = co_await client::upload_file("chart.zip", std::string(archive.begin(), archive.end()));
  if (!file_id)
    co_return std::unexpected(std::move(file_id).error().context(song::tr("upload-chart-failed")));

  chart::ChartInfo info;
  if (!id) {
    const std::string body = CO_TRY(client::chart_upload_body(*file_id));
    auto answer = co_await client::send(client::request(Method::Post, "/chart/upload").json_text(body));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    const auto resp = CO_TRY(client::read<client::ChartUploadResp>(answer->body));
    info = CO_TRY(detail::read_info_yml(folder));
    info.id = resp.id;
    info.uploader = me;
    info.created = support::UtcTime(resp.created);
    info.updated = support::UtcTime(resp.created);
    // A new chart starts with all three times equal to resp.created.
    info.chart_updated = support::UtcTime(resp.created);
  } else {
    const std::string body = CO_TRY(client::chart_edit_body(*created, *file_id));
    auto answer =
        co_await client::send(client::request(Method::Patch, fmt::format("/chart/{}", *id)).json_text(body));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    const auto resp = CO_TRY(client::read<client::ChartEditResp>(answer->body));
    info = CO_TRY(detail::read_info_yml(folder));
    // id, uploader and created stay as the folder's info has them.
    info.updated = support::UtcTime(resp.updated);
    info.chart_updated = support::UtcTime(resp.chart_updated);
  }
  // Saving must come first, because the next line moves info away.
  CO_TRY(chart::save_chart_info(folder, info));
  co_return data::BriefChartInfo::from_chart_info(std::move(info));
}

}  // namespace tarvo::scene

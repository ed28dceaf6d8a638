/*
 * Changes charts that are already on disk. save_chart_edit writes picked files and the description
 * into the chart's folder, while overwrite_chart imports an archive into a fresh folder and swaps
 * it over the old one. Both end in load_local_chart, so the caller gets the chart as it now is on
 * disk. The remaining two functions are checks: one decides from the local info whether a chart
 * may be edited, the other asks the service about the chart file's checksum.
 */
#include "app/scene/song/edit.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <vector>

#include "service/client/client.h"
#include "service/client/model/chart.h"
#include "service/client/model/read.h"
#include "app/kit/illustration.h"
#include "service/paths.h"
#include "app/charts/import.h"
#include "app/scene/song/l10n.h"
#include "chart/info.h"
#include "engine/atomic_file.h"
#include "engine/fs.h"
#include "log/log.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "folders.h"
#include "support/runtime.h"
#include "support/sha256.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::song";

using http::Method;
using support::Result;
namespace stdfs = std::filesystem;

asio::awaitable<Result<std::string>> read_outside_file(std::string path) {
  // The closure owns its path, and the read goes through run_blocking so that a large file does
  // not hold up the coroutine's thread.
  auto read = [path = std::move(path)]() -> Result<std::string> {
    return support::with_context(::platform::read_capped(stdfs::path(path), engine::fs::kMaxFileBytes),
                                 [&] { return "cannot read " + path; });
  };
  co_return co_await support::run_blocking(std::move(read));
}

// The files a save writes besides the description: chart folder name to content.
asio::awaitable<Result<std::map<std::string, std::string>>> picked_files(const ui::ChartInfoEdit& edit) {
  // All picks are read into memory before the caller writes the first of them, so an unreadable
  // one leaves the chart folder untouched. Names are the keys: if two picks share one, the later
  // in wanted is kept.
  std::map<std::string, std::string> files;
  std::vector<std::pair<std::string, std::string>> wanted;  // name in the folder, outside path
  if (edit.chart) wanted.emplace_back(edit.info.chart, *edit.chart);
  if (edit.music) wanted.emplace_back(edit.info.music, *edit.music);
  if (edit.illustration) wanted.emplace_back(edit.info.illustration, *edit.illustration);
  // The editor names the chart's own "unlock.mp4" when the switch is only turned on; only a
  // picked file (a full path) is read from outside.
  if (edit.enable_unlock_video && edit.unlock_video && stdfs::path(*edit.unlock_video).is_absolute())
    wanted.emplace_back(edit.info.unlock_video.value_or("unlock.mp4"), *edit.unlock_video);
  for (auto& [name, path] : wanted) {
    auto bytes = co_await read_outside_file(path);
    if (!bytes) co_return std::unexpected(std::move(bytes).error());
    files[name] = std::move(*bytes);
  }
  co_return files;
}

}  // namespace

// A chart without an id may always be edited. One with an id needs a created time as well as a
// matching uploader, which is why overwrite_chart carries the times over.
bool chart_edit_permission(const data::BriefChartInfo& info, std::optional<std::int32_t> me) {
  if (!info.id) return true;
  return info.created.has_value() && info.uploader == me;
}

asio::awaitable<Result<LoadedChart>> save_chart_edit(std::string local_path, ui::ChartInfoEdit edit,
                                                     engine::SharedTexture placeholder,
                                                     bool chart_permission) {
  const stdfs::path folder = CO_TRY(detail::chart_folder(local_path));
  // The opened folder is not used; this only stops the save early when it cannot be opened.
  CO_TRY(engine::fs::Dir::open(folder));
  auto files = co_await picked_files(edit);
  if (!files) co_return std::unexpected(std::move(files).error().context(song::tr("edit-load-file-failed")));
  // A trial run: the text is not written from here, but a description that cannot be serialised
  // ends the save before any file has changed.
  auto description = chart::write_chart_info(edit.info);
  if (!description)
    co_return std::unexpected(std::move(description).error().context(song::tr("edit-load-file-failed")));
  // Only the chart file itself is barred without permission; music, illustration and description
  // can still be saved.
  if (!chart_permission && files->contains(edit.info.chart))
    co_return support::fail(song::tr("edit-downloaded"));

  // Each file is replaced atomically on its own, but the set is not, so a failure midway leaves
  // the earlier files written. The description follows the loop and is saved only when every file
  // went through.
  for (const auto& [name, bytes] : *files) {
    const stdfs::path path = CO_TRY(engine::fs::join_inside(folder, name));
    CO_TRY(
        support::with_context(engine::write_file_atomic(path.parent_path(), path.filename().string(), bytes),
                              [&] { return "cannot write " + path.string(); }));
  }
  CO_TRY(chart::save_chart_info(folder, edit.info));

  const std::string thumbnail = CO_TRY(page::image_cache_path(local_path));
  std::error_code ec;
  stdfs::remove(thumbnail, ec);
  co_return co_await load_local_chart(std::move(edit.info), std::move(local_path), std::move(placeholder));
}

asio::awaitable<Result<LoadedChart>> overwrite_chart(std::string local_path, std::string archive_path,
                                                     engine::SharedTexture placeholder, std::int32_t id,
                                                     std::int32_t uploader) {
  const CustomChartDir fresh = CO_TRY(create_custom_chart_dir());
  // Both the steps and the cleanup after them refer to the fresh folder by this path.
  const stdfs::path fresh_path = fresh.path;
  // The fresh folder goes with every failure; the old chart stays as it was.
  auto steps = [&]() -> asio::awaitable<Result<chart::ChartInfo>> {
    const stdfs::path old = CO_TRY(detail::chart_folder(local_path));
    const int fd = ::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      co_return std::unexpected(::platform::os_error(archive_path, errno).context("cannot open file"));
    // OwnedFile takes over the descriptor, so it is not closed by hand here.
    auto imported =
        co_await import_chart_into(fresh.path, "custom/" + fresh.uuid.to_text(), OwnedFile(fd), {});
    if (!imported) co_return std::unexpected(std::move(imported).error());

    auto fs = CO_TRY(engine::fs::fs_from_path(fresh.path));
    auto loaded = co_await chart::load_info(*fs);
    if (!loaded) co_return std::unexpected(std::move(loaded).error());
    chart::ChartInfo info = std::move(*loaded);
    // The caller's id and uploader replace whatever the imported archive says.
    info.id = id;
    info.uploader = uploader;
    // The service's times stay: without them the chart no longer reads as its owner's.
    if (auto previous = detail::read_info_yml(old)) {
      info.created = previous->created;
      info.updated = previous->updated;
      info.chart_updated = previous->chart_updated;
    } else {
      QUIL_WARN(kTarget, "overwrite keeps no times of {}: {}", old.string(), previous.error().one_line());
    }
    // Saved in the fresh folder first, so the old chart is touched by nothing but the swap that
    // follows.
    CO_TRY(chart::save_chart_info(fresh_path, info));
    CO_TRY(detail::replace_folder(fresh_path, old));
    co_return info;
  };
  // The lambda captures by reference, so it is awaited here, while the variables it refers to are
  // still alive.
  auto info = co_await steps();
  if (!info) {
    std::error_code ec;
    // The folder may no longer be at this path if the swap got far enough to move it. When the
    // removal itself fails, its error is returned in place of the first one.
    if (stdfs::exists(stdfs::symlink_status(fresh_path, ec))) {
      if (auto removed = detail::remove_tree(fresh_path); !removed)
        co_return std::unexpected(std::move(removed).error());
    }
    co_return std::unexpected(std::move(info).error());
  }
  co_return co_await load_local_chart(std::move(*info), std::move(local_path), std::move(placeholder));
}

asio::awaitable<Result<bool>> verify_chart(std::string local_path, std::optional<std::int32_t> id) {
  // A chart without an id has no counterpart on the service, so it passes without a request.
  if (!id) co_return true;
  auto fs = CO_TRY(chart_fs(local_path));
  auto info = co_await chart::load_info(*fs);
  if (!info) co_return std::unexpected(std::move(info).error());
  auto bytes = co_await fs->load_file(info->chart);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  // The checksum covers the chart file alone, so changed music or a changed description does not
  // affect the answer. False means the service said no; an error means there was no usable answer.
  const std::string checksum = support::sha256_hex(std::span<const std::uint8_t>(*bytes));
  auto answer = co_await client::send(
      client::request(Method::Get, fmt::format("/chart/{}/verify-cksum", *id)).query("checksum", checksum));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  const auto resp = CO_TRY(client::read<client::VerifyR>(answer->body));
  co_return resp.ok;
}

}  // namespace tarvo::scene

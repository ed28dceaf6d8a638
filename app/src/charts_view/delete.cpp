/*
 * Deletes a local chart in a fixed order: the folder on disk, the record in the data slot, the
 * save, then the announcement. A failed step returns early, so the record outlives a folder that
 * could not be removed. `chart_folder_inside` first makes sure the path names something below the
 * charts folder.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "app/charts_view.h"
#include "service/data/dirty.h"
#include "engine/fs.h"
#include "platform/os_error.h"

namespace tarvo::charts_view {

// Accepts only a relative path with at least one named part; an absolute path, or one with no name
// in it, is InvalidInput.
support::Result<std::filesystem::path> chart_folder_inside(const std::filesystem::path& charts,
                                                           std::string_view path) {
  const auto parts = engine::fs::split_path(path);
  bool named = false;
  for (const auto& part : parts) {
    using Kind = engine::fs::PathComponent::Kind;
    if (part.kind == Kind::Prefix || part.kind == Kind::Root)
      return support::fail(fmt::format("not a chart path: \"{}\" is absolute", path),
                           support::ErrorKind::InvalidInput);
    if (part.kind == Kind::Name) named = true;
  }
  if (!named)
    return support::fail(fmt::format("not a chart path: \"{}\"", path), support::ErrorKind::InvalidInput);
  auto joined = TRY(engine::fs::join_inside(charts, path));
  // A path such as "a/.." has a name yet leads back to the charts folder, and deleting that would
  // take every chart. Appending "" ends both sides with a separator, so "charts" and "charts/"
  // compare equal.
  if (joined.lexically_normal() == charts.lexically_normal() ||
      (joined / "").lexically_normal() == (charts / "").lexically_normal())
    return support::fail(fmt::format("not a chart path: \"{}\" names the charts folder", path),
                         support::ErrorKind::InvalidInput);
  return joined;
}

support::Result<void> delete_local_chart(std::string_view path, const DataRoot& root,
                                         const data::DataSlot& slot) {
  const std::filesystem::path charts = TRY(root.charts_dir());
  const auto folder = TRY(chart_folder_inside(charts, path));
  // The entry itself, not what a link points at.
  struct stat st;
  // A folder that is already gone is no failure: the record is still dropped below.
  if (::lstat(folder.c_str(), &st) == 0) {
    auto dir = TRY(engine::fs::Dir::open(charts));
    TRY(support::with_context(dir.remove_dir_all(path),
                              fmt::format("cannot remove the chart folder {}", path)));
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return std::unexpected(
        platform::os_error(fmt::format("cannot look at the chart folder {}", path), errno));
  }
  {
    // The block ends the life of `data` before the slot is saved.
    auto data = slot.get_mut();
    auto& list = data->charts;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const data::LocalChart& c) { return c.local_path == path; });
    if (it != list.end()) list.erase(it);
  }
  auto folder_of_record = TRY(root.data_dir());
  TRY(slot.save(folder_of_record));
  // Comes last, so listeners hear of the change only once it is saved.
  slot.announce(data::Change::LocalCharts);
  return {};
}

}  // namespace tarvo::charts_view

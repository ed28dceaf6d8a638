/*
 * Locates a chart's folder and its info file, and swaps or deletes whole folders on disk. Failures
 * travel up as support::Result, each step ending the function through TRY or an early return.
 * replace_folder takes its rename step as a parameter and hands the old folder to
 * remove_tree_or_warn, since by then the new folder is in place and a leftover does not change the
 * result.
 */
#include "folders.h"

#include <cerrno>
#include <cstdio>

#include "service/paths.h"
#include "engine/fs.h"
#include "log/log.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/uuid.h"

namespace tarvo::scene::detail {

namespace {
constexpr std::string_view kTarget = "tarvo::scene::song";
}

support::Result<std::filesystem::path> chart_folder(std::string_view local_path) {
  const std::string charts = TRY(charts_dir());
  return engine::fs::join_inside(charts, local_path);
}

support::Result<chart::ChartInfo> read_info_yml(const std::filesystem::path& folder) {
  const std::filesystem::path path = TRY(engine::fs::join_inside(folder, "info.yml"));
  const std::string text = TRY(support::with_context(::platform::read_capped(path, chart::kMaxInfoFileBytes),
                                                     [&] { return "cannot read " + path.string(); }));
  return chart::read_chart_info(text);
}

support::Result<void> os_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    return std::unexpected(
        ::platform::os_error(fmt::format("cannot rename {} to {}", from.string(), to.string()), errno));
  return {};
}

support::Result<void> remove_tree(const std::filesystem::path& path) {
  // The parent is opened and the entry removed by its name, so `path` has to end in a name: with a
  // trailing slash filename() would be empty.
  auto parent = TRY(engine::fs::Dir::open(path.parent_path()));
  return parent.remove_dir_all(path.filename().string());
}

void remove_tree_or_warn(const std::filesystem::path& path, std::string_view what) {
  if (auto removed = remove_tree(path); !removed)
    QUIL_WARN(kTarget, "failed to remove {} {}: {}", what, path.string(), removed.error().one_line());
}

support::Result<void> replace_folder(const std::filesystem::path& fresh, const std::filesystem::path& dest,
                                     const RenameFn& rename) {
  std::error_code ec;
  // symlink_status looks at a link itself, so a dangling link at `dest` counts as present and is
  // moved aside too.
  const auto status = std::filesystem::symlink_status(dest, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected(::platform::os_error("cannot look at " + dest.string(), ec.value()));
  if (!std::filesystem::exists(status)) return rename(fresh, dest);

  // The aside name stays in the same parent, and its new UUID keeps it from meeting a leftover of
  // an earlier swap.
  const std::filesystem::path aside =
      dest.parent_path() / (dest.filename().string() + ".old-" + support::Uuid::new_v4().to_text());
  TRY(rename(dest, aside));
  if (auto moved = rename(fresh, dest); !moved) {
    if (auto back = rename(aside, dest); !back)
      QUIL_WARN(kTarget, "failed to put {} back: {}", dest.string(), back.error().one_line());
    // The caller gets the error of the move itself; a failed put-back is only logged, and the old
    // folder then stays under its aside name.
    return moved;
  }
  remove_tree_or_warn(aside, "old chart folder");
  return {};
}

}  // namespace tarvo::scene::detail

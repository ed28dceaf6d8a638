#pragma once
// Folder steps the chart jobs share: a local chart's folder and description, putting a
// newly made chart folder in the place of an old one without a moment where neither is
// there, and removing a folder tree.

#include <filesystem>
#include <functional>
#include <string_view>

#include "chart/info.h"
#include "support/error.h"

namespace tarvo::scene::detail {

// The folder of `local_path` below "data/charts" (made when missing, as the charts folder is).
support::Result<std::filesystem::path> chart_folder(std::string_view local_path);
// "info.yml" of `folder`, read and decoded.
support::Result<chart::ChartInfo> read_info_yml(const std::filesystem::path& folder);

using RenameFn =
    std::function<support::Result<void>(const std::filesystem::path& from, const std::filesystem::path& to)>;
support::Result<void> os_rename(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `fresh` to `dest`. Anything at `dest` (a folder, or a file) is first renamed aside
// beside it and removed only once `fresh` is in; when moving `fresh` in fails, the old one
// is put back and the error returned. A failed removal of the old one is only logged.
support::Result<void> replace_folder(const std::filesystem::path& fresh, const std::filesystem::path& dest,
                                     const RenameFn& rename = os_rename);

// Removes `path` and, for a folder, everything in it; links are removed, not followed.
support::Result<void> remove_tree(const std::filesystem::path& path);
// remove_tree, with a WARN line naming `what` when it fails.
void remove_tree_or_warn(const std::filesystem::path& path, std::string_view what);

}  // namespace tarvo::scene::detail

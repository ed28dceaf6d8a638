#pragma once
// The song scene's jobs on a local chart's folder: saving the chart-info editor's changes
// (with newly picked files), overwriting an uploaded chart with a picked archive, and
// asking the service whether the chart file is the one it has.

#include <cstdint>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "service/data/records.h"
#include "app/scene/song/download.h"
#include "engine/ext/shared_texture.h"
#include "support/error.h"
#include "ui/chart_info_edit.h"

namespace tarvo::scene {

// Whether the player may replace the chart file of a chart: always for a chart never
// uploaded; otherwise only with a creation time and when the uploader is the logged-in
// user `me` (both absent counts as equal).
bool chart_edit_permission(const data::BriefChartInfo& info, std::optional<std::int32_t> me);

// Writes the edited description as "info.yml" and the picked files under the description's
// names (the unlock video only while `edit.enable_unlock_video`), then loads the chart.
// Without `chart_permission` a new chart file is "edit-downloaded".
asio::awaitable<support::Result<LoadedChart>> save_chart_edit(std::string local_path, ui::ChartInfoEdit edit,
                                                              engine::SharedTexture placeholder,
                                                              bool chart_permission);

// Replaces the chart at `local_path` with the archive at `archive_path`, keeping the local
// path, `id`, `uploader` and the three timestamps; the old folder stays until the new one
// is in place.
asio::awaitable<support::Result<LoadedChart>> overwrite_chart(std::string local_path,
                                                              std::string archive_path,
                                                              engine::SharedTexture placeholder,
                                                              std::int32_t id, std::int32_t uploader);

// True when the chart file's SHA-256 is the service's for `id` (at once without an id).
asio::awaitable<support::Result<bool>> verify_chart(std::string local_path, std::optional<std::int32_t> id);

}  // namespace tarvo::scene

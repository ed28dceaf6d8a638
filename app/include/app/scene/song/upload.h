#pragma once
// Uploading a local chart: its folder packed into a zip archive in memory, sent as a file,
// then the service's chart created (no online id yet) or pointed at the new file, and the
// answer written into the chart's "info.yml".

#include <cstdint>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "service/data/records.h"
#include "support/datetime.h"
#include "support/error.h"

namespace tarvo::scene {

// The upload job for the chart at `local_path` (below "data/charts"), with the online `id`
// and `created` of the scene's description. An update without `created` fails before
// anything is sent. The result is the short description of the rewritten "info.yml".
asio::awaitable<support::Result<data::BriefChartInfo>> upload_chart(std::string local_path,
                                                                    std::optional<std::int32_t> id,
                                                                    std::optional<support::UtcTime> created);

}  // namespace tarvo::scene

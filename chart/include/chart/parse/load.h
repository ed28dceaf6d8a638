#pragma once
// Reading a chart from its folder: the extras, the chart file, its format, the reader of
// that format and the pictures of texture lines, up to a model ready for play.

#include "support/error.h"
#include "support/frame_task.h"

#include "chart/core/chart.h"
#include "chart/info.h"
#include "engine/fs.h"

namespace chart::parse {

struct ChartLoad {
  core::ChartModel chart;
  engine::fs::Bytes chart_bytes;  // the chart file exactly as read
  ChartFormat format = ChartFormat::Rpe;
};

// Reads "extra.json" when there is one (text that is not UTF-8 fails with the decoding
// error alone; other failures under "Failed to parse extra"), then the chart file
// `info.chart`; a name ending in ".pec" that cannot be read is tried again with ".json"
// in its place, and a chart still missing is "Cannot find chart file" under "Failed to
// load chart". A name that leaves the folder (an error of kind PathTraversal) fails as it
// is, with no fallback. The format is detect_format's; the binary format drops the
// extras. The text and binary readers run on the blocking pool; the RPE reader and the
// texture lines' uploads are polled on the window thread. `info.hold_partial_cover` is
// copied into the settings.
support::FrameTask<support::Result<ChartLoad>> load_chart(engine::fs::FileSystem& fs, const ChartInfo& info);

}  // namespace chart::parse

#pragma once
// What every chart reader builds before the chart model: the lines with their multiple-note
// marks, the offset, the tempo list and the format's settings. The extras join at the end.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "support/error.h"

#include "engine/core/bpm.h"
#include "engine/core/chart.h"
#include "engine/core/line.h"

namespace quil::parse {

struct ParsedChart {
  float offset = 0.0f;  // seconds
  std::vector<core::JudgeLine> lines;
  core::BpmList bpm;
  core::ChartSettings settings;
};

// Readers convert their lines on several threads once a chart holds this many entries
// (notes and events); below it, starting the threads costs about what they save.
inline constexpr std::size_t PARALLEL_ENTRIES = 20'000;
// The threads a reader converts a chart of `entries` entries on: one below
// PARALLEL_ENTRIES, else one per core up to eight.
std::size_t conversion_workers(std::size_t entries);

// A chart's lines converted one by one, convert(i) making line i, on `workers` threads
// that each take a run of lines of about equal total weight. Fails with the error of the
// first failing line by index, wrapped in "judge-line-location", as a reading in order
// would.
support::Result<std::vector<core::JudgeLine>> convert_lines(
    std::span<const std::size_t> weights, std::size_t workers,
    const std::function<support::Result<core::JudgeLine>(std::size_t)>& convert);

// Refuses links the model must not follow (a parent that names no line, parents in a
// cycle, a video attached to a missing line), then builds the model.
support::Result<core::ChartModel> build_chart(ParsedChart chart, core::ChartExtra extra);

}  // namespace quil::parse

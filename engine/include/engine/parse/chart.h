#pragma once
// What every chart reader builds before the chart model: the lines with their multiple-note
// marks, the offset, the tempo list and the format's settings. The extras join at the end.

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

// Refuses links the model must not follow (a parent that names no line, parents in a
// cycle, a video attached to a missing line), then builds the model.
support::Result<core::ChartModel> build_chart(ParsedChart chart, core::ChartExtra extra);

}  // namespace quil::parse

#pragma once
// The PEC chart reader: the text (read by read_pec_text) converted into the chart model.

#include <cstddef>
#include <string_view>

#include "support/error.h"

#include "engine/core/chart.h"
#include "engine/core/line.h"
#include "engine/parse/pec/text.h"

namespace quil::parse {

// One PEC line as a judge line: the floor position integrated from its speed events
// (stable-sorted by time first), event values scaled to the model's units, the notes'
// heights, and the four transform anims. A line without speed events stays at height 0;
// a line without any entry (it exists only because a higher number was named) is hidden
// with a constant alpha of 0. `number` is the line's number in the text.
support::Result<core::JudgeLine> parse_pec_judge_line(PecLine line, std::size_t number, double end_time);

// The whole chart; `extra` is handed to the model as it is. An error of one line is
// wrapped in "judge-line-location".
support::Result<core::ChartModel> parse_pec(std::string_view text, core::ChartExtra extra);

}  // namespace quil::parse

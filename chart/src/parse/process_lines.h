#pragma once
// `process_lines` over the chart model's judge lines.

#include <vector>

#include "chart/core/line.h"

namespace chart::parse {

// Marks every note whose time another note of the chart shares (mark_multiple_notes).
void process_lines(std::vector<core::JudgeLine>& lines);

}  // namespace chart::parse

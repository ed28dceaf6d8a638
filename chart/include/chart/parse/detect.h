#pragma once
// Which reader a chart file needs.

#include <string_view>

#include "chart/info.h"

namespace chart::parse {

// The description's format when it names one (the bytes are not looked at). Otherwise:
// bytes that are not UTF-8 are the binary format; a text whose first byte after JSON white
// space (space, tab, LF, CR) is not "{" is PEC; a JSON text holding the quoted word "META"
// anywhere is RPE; any other JSON text is the official format. Never fails.
//
// Leading white space is skipped because no PEC text starts with "{", while JSON files
// written by editors often begin with a line break. A byte-order mark is not skipped: the
// JSON readers refuse it, so such a file goes to the PEC reader as before.
ChartFormat detect_format(const ChartInfo& info, std::string_view bytes);

}  // namespace chart::parse

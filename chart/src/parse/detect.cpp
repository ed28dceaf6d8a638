/*
 * Picks the chart format: one named in the info wins, bytes that are not UTF-8 mean Vbk, text not
 * opening with a brace Pec, and a quoted META key tells Rpe from Kvl.
 */
#include "chart/parse/detect.h"

#include "support/utf8.h"

namespace chart::parse {

ChartFormat detect_format(const ChartInfo& info, std::string_view bytes) {
  if (info.format) return *info.format;
  if (!support::is_valid_utf8(bytes)) return ChartFormat::Vbk;
  const std::size_t first = bytes.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos || bytes[first] != '{') return ChartFormat::Pec;
  if (bytes.find("\"META\"") != std::string_view::npos) return ChartFormat::Rpe;
  return ChartFormat::Kvl;
}

}  // namespace chart::parse

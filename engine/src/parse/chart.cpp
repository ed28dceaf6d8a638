// The readers' last step, kept apart from the readers themselves: it is the only part that
// needs the whole chart model (effects and videos included).
#include "engine/parse/chart.h"

#include "engine/parse/bin/binary.h"
#include "engine/parse/kvl/kvl.h"
#include "engine/parse/pec/pec.h"

namespace quil::parse {

support::Result<core::ChartModel> build_chart(ParsedChart chart, core::ChartExtra extra) {
  TRY(core::check_chart_links(chart.lines, extra));
  return core::ChartModel(chart.offset, std::move(chart.lines), std::move(chart.bpm), chart.settings,
                          std::move(extra), {});
}

support::Result<core::ChartModel> parse_pec(std::string_view text, core::ChartExtra extra) {
  return build_chart(TRY(read_pec_chart(text)), std::move(extra));
}

support::Result<core::ChartModel> parse_kvl(std::string_view text, core::ChartExtra extra) {
  return build_chart(TRY(read_kvl_chart_lines(text)), std::move(extra));
}

support::Result<core::ChartModel> read_binary_chart(BinaryReader& r) {
  return build_chart(TRY(read_binary_lines(r)), core::ChartExtra());
}

}  // namespace quil::parse

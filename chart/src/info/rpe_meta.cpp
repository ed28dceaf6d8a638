/*
 * Finds the META object in an RPE chart's JSON text and reads it in two steps: the chart first
 * becomes a MetaOnly holding META as a raw JSON value, then read_rpe_meta turns that value into
 * RPEMeta.
 */
#include "info/rpe_meta.h"

#include "support/json/read.h"
#include "support/utf8.h"

namespace chart::parse {

namespace {

// A chart seen only for its META member; every other member is skipped unread.
struct MetaOnly {
  std::optional<support::json::Value> meta;

  static constexpr auto fields() {
    using S = MetaOnly;
    return support::record("RPEChart", support::RecordOptions{.positional = false},
                           support::optional("META", &S::meta));
  }
};

}  // namespace

support::Result<RPEMeta> read_rpe_meta(const support::json::Value& meta) {
  return support::json::read_from<RPEMeta>(meta);
}

// Each failing step ends in nullopt, so callers learn nothing of the cause.
std::optional<RPEMeta> find_rpe_meta(std::string_view chart_text) {
  if (!support::is_valid_utf8(chart_text)) return std::nullopt;
  auto chart = support::json::read<MetaOnly>(chart_text);
  if (!chart || !chart->meta) return std::nullopt;
  auto meta = read_rpe_meta(*chart->meta);
  if (!meta) return std::nullopt;
  return std::move(*meta);
}

}  // namespace chart::parse

/*
 * Adds a localised message naming the chart to an error and hands the same error back.
 */
#include "app/scene/batch_import.h"

#include "app/scene/l10n.h"

namespace tarvo::scene {

support::Error with_batch_chart_context(support::Error error, const std::string& chart) {
  l10n::L10nArgs args;
  args.set("chart", chart);
  error.context(module_l10n().format("batch-import-failed-chart", args).str());
  return error;
}

}  // namespace tarvo::scene

/*
 * Keeps the logging call out of the templates' header, which then needs no logger include.
 */
#include "parse/kvl/events.h"

#include "log/log.h"

namespace chart::parse::detail {

void warn_invalid_time_range() { QUIL_WARN("quil::parse::kvl", "invalid time range, ignoring"); }

}  // namespace chart::parse::detail

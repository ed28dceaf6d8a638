#include "parse/kvl/events.h"

#include "log/log.h"

namespace quil::parse::detail {

void warn_invalid_time_range() { QUIL_WARN("quil::parse::kvl", "invalid time range, ignoring"); }

}  // namespace quil::parse::detail

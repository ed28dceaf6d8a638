/*
 * Wraps a double as NotNan, panicking on NaN; infinities pass.
 */
#include "engine/ext/not_nan.h"

#include <cmath>

#include "support/panic.h"

namespace engine {

NotNan not_nan(double v) {
  if (std::isnan(v)) support::panic("not_nan: the value is NaN");
  return NotNan(v);
}

}  // namespace engine

/*
 * Logs a warning naming the text saved for a non-finite number; an empty field reads "a value".
 */
#include "service/real.h"

#include "log/log.h"

namespace tarvo {

void warn_not_finite(std::string_view field, std::string_view written) {
  QUIL_WARN("tarvo::data", "{} is not a finite number; saving {} instead", field.empty() ? "a value" : field,
            written);
}

}  // namespace tarvo

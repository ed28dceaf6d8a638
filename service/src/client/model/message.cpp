/*
 * Splits the action text of a message into a type and a parameter and turns it into a command, and
 * decides when a stored check time has to move forward.
 */
#include "service/client/model/message.h"

#include <fmt/format.h>

#include "service/text/decimal.h"
#include "support/utf8_text.h"

namespace tarvo::client {

MessageCommand parse_message_action(std::string_view action) {
  // Only the first colon splits, so "url:a:b" opens "a:b" with its own colon kept.
  const auto colon = action.find(':');
  if (colon == std::string_view::npos)
    return ActionWarning{fmt::format("invalid action: {}", support::escaped_excerpt(action))};
  const std::string_view type = action.substr(0, colon);
  const std::string_view param = action.substr(colon + 1);
  if (type == "url") return OpenUrl{std::string(param)};
  if (type == "user") {
    // "user:12" opens user 12; a parameter that is no 32-bit decimal number becomes a warning, not
    // an error.
    if (auto id = text::parse_decimal_i32(param)) return OpenUser{*id};
    return ActionWarning{fmt::format("invalid user id: {}", support::escaped_excerpt(param))};
  }
  if (type == "chart") {
    if (auto id = text::parse_decimal_i32(param)) return OpenChart{*id};
    return ActionWarning{fmt::format("invalid chart id: {}", support::escaped_excerpt(param))};
  }
  return ActionWarning{fmt::format("unknown action type: {}", support::escaped_excerpt(type))};
}

// Gives the time to store, or none when the current one is equal or later, so the check time never
// moves back.
std::optional<support::UtcTime> raise_check_time(std::optional<support::UtcTime> current,
                                                 support::UtcTime opened) {
  if (current && *current >= opened) return std::nullopt;
  return opened;
}

}  // namespace tarvo::client

#pragma once
// Reading a time written as seconds, minutes:seconds or hours:minutes:seconds.

#include <optional>
#include <string_view>

namespace engine {

// "s", "m:s" or "h:m:s": seconds a finite non-negative decimal number, minutes and hours
// unsigned 32-bit integers (an optional "+"). Nothing when the text does not read.
std::optional<double> parse_time(std::string_view text);

}  // namespace engine

#pragma once
// The program's version as it reports it to the service (logins, the update check).

#include <string_view>

namespace tarvo {

inline constexpr std::string_view CLIENT_VERSION = "0.8.4";

}  // namespace tarvo

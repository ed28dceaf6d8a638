#pragma once
// The program's version as it reports it to the service (logins, the update check), and
// the machine it was built for.

#include <string_view>

namespace tarvo {

inline constexpr std::string_view CLIENT_VERSION = "0.8.4";

// The machine the program was built for, as crash reports and log exports name it.
inline constexpr std::string_view BUILD_ARCH =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#else
    "unknown";
#endif

}  // namespace tarvo

#pragma once
// The platform-free part of the GL context set-up: the framebuffer-configuration choice,
// the extension test and the 3.2-then-2.1 context request.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace window {

// One usable framebuffer configuration; sizes are -1 when not queried.
struct FormatCandidate {
  std::int32_t red = -1, green = -1, blue = -1, alpha = -1;
  std::int32_t depth = -1, stencil = -1, samples = -1;
  std::int32_t pixel_format = 0;
  bool double_buffer = false;
};

// The index of the best double-buffered candidate for `sample_count` samples: fewest missing
// components (alpha, depth, stencil, and samples when some are wanted), then the closest
// colour sizes to 8 bits, then the closest stencil and sample counts. Ties keep the earlier
// candidate. None when no candidate is double-buffered.
std::optional<std::size_t> choose_pixel_format(std::span<const FormatCandidate> candidates,
                                               std::int32_t sample_count);

// A plain substring search of the extension string; no string means no.
bool extension_supported(std::optional<std::string_view> extensions, std::string_view name);

// Context attributes (GLX_ARB_create_context).
inline constexpr int kGlxContextMajorVersion = 0x2091;
inline constexpr int kGlxContextMinorVersion = 0x2092;
inline constexpr int kGlxContextFlags = 0x2094;
inline constexpr int kGlxContextProfileMask = 0x9126;
inline constexpr int kGlxContextDebugBit = 0x1;
inline constexpr int kGlxContextForwardCompatibleBit = 0x2;
inline constexpr int kGlxContextCoreProfileBit = 0x1;

// Why a context request was refused.
enum class ContextRefusal : std::uint8_t { Other, Version, Profile };

struct ContextAttempt {
  void* context = nullptr;  // null when refused
  ContextRefusal refusal = ContextRefusal::Other;
};

// Asks `create` for a 3.2 core forward-compatible context; when refused prints
// "GLX: failed to create 3.2 context, trying 2.1" on standard output and asks for 2.1 with
// the debug flag. A second refusal stops with a message naming the cause.
void* create_context_with_fallback(
    const std::function<ContextAttempt(std::span<const int> attributes)>& create);

}  // namespace window

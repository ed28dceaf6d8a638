/*
 * Picks the framebuffer format closest to what is wanted and creates an OpenGL context, trying 3.2
 * core before 2.1. The caller supplies the candidates and the creation function, so the choices
 * here make no GLX call themselves.
 */
#include "window/pixel_format.h"

#include <cstdio>

#include "support/panic.h"

namespace window {

// Returns the index of the best double-buffered candidate, or nothing if there is none. Missing
// buffers weigh most, then colour distance, then stencil and sample distance; on a full tie the
// earlier candidate stays.
std::optional<std::size_t> choose_pixel_format(std::span<const FormatCandidate> candidates,
                                               std::int32_t sample_count) {
  const std::int64_t s = sample_count;
  std::int64_t best_missing = 1'000'000;
  std::int64_t best_colour = 10'000'000;
  std::int64_t best_extra = 10'000'000;
  std::optional<std::size_t> best;
  auto sq = [](std::int64_t v) { return v * v; };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const FormatCandidate& c = candidates[i];
    if (!c.double_buffer) continue;
    const std::int64_t missing =
        (c.alpha == 0) + (c.depth == 0) + (c.stencil == 0) + ((s > 0 && c.samples == 0) ? 1 : 0);
    // Distance from 8 bits per channel, squared: 8/8/8 gives 0, and 5/6/5 gives 9 + 4 + 9 = 22.
    const std::int64_t colour = sq(8 - c.red) + sq(8 - c.green) + sq(8 - c.blue);
    std::int64_t extra = sq(8 - c.stencil);
    // A sample count of -1 means no preference. With 4 wanted, 8 samples add 16 and 2 samples add
    // 4.
    if (s != -1) extra += sq(s - c.samples);
    const bool better =
        missing < best_missing ||
        (missing == best_missing && (colour < best_colour || (colour == best_colour && extra < best_extra)));
    if (better) {
      best = i;
      best_missing = missing;
      best_colour = colour;
      best_extra = extra;
    }
  }
  return best;
}

bool extension_supported(std::optional<std::string_view> extensions, std::string_view name) {
  return extensions && extensions->find(name) != std::string_view::npos;
}

void* create_context_with_fallback(
    const std::function<ContextAttempt(std::span<const int> attributes)>& create) {
  // Name and value pairs, closed by a single 0 that marks the end of the list.
  const int core[] = {kGlxContextMajorVersion,
                      3,
                      kGlxContextMinorVersion,
                      2,
                      kGlxContextFlags,
                      kGlxContextForwardCompatibleBit,
                      kGlxContextProfileMask,
                      kGlxContextCoreProfileBit,
                      0};
  ContextAttempt attempt = create(core);
  if (attempt.context != nullptr) return attempt.context;
  std::printf("GLX: failed to create 3.2 context, trying 2.1\n");
  std::fflush(stdout);
  const int legacy[] = {kGlxContextMajorVersion, 2, kGlxContextMinorVersion, 1, kGlxContextFlags,
                        kGlxContextDebugBit,     0};
  attempt = create(legacy);
  if (attempt.context != nullptr) return attempt.context;
  // The reason comes from the second attempt, as attempt has been overwritten.
  switch (attempt.refusal) {
    case ContextRefusal::Version:
      support::panic("GLX: Driver does not support OpenGL version 2.1");
    case ContextRefusal::Profile:
      support::panic("GLX: Driver does not support the requested OpenGL profile");
    case ContextRefusal::Other:
      break;
  }
  support::panic("GLX: Failed to create OpenGL context");
}

}  // namespace window

/*
 * Gathers small helpers that keep no state between calls: texture coordinates for a scaled fill,
 * the viewport in pixels, time text turned into seconds, links and files handed to xdg-open, and a
 * number checked against NaN. The viewport code keeps the lookup of graphics state apart from the
 * decision, which works on plain values. Both openers check their argument first and then share
 * one routine that starts the child process and leaves a detached thread to reap it. Bad time text
 * gives an empty optional, a refused link an error result, and NaN a panic.
 */
#include "engine/ext.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/context.h"
#include "support/panic.h"

extern char** environ;

namespace quil {

// ---------------------------------------------------------------------------------------
// Texture fill

framework::Rect texture_fill_uv(float texture_width, float texture_height, const framework::Rect& target,
                                ScaleType scale) {
  const framework::Rect whole{0, 0, 1, 1};
  // Float division by zero gives infinity or NaN instead of trapping, so both ratios can be taken
  // before the check below sorts them out.
  const float rt = target.w / target.h;
  const float ri = texture_width / texture_height;
  // An empty (or not-yet-loaded) texture or a degenerate target would give NaN or infinite
  // coordinates; the whole texture is the sound answer.
  if (!(std::isfinite(rt) && rt > 0 && std::isfinite(ri) && ri > 0)) return whole;
  switch (scale) {
    case ScaleType::CropCenter:
      // The target is wider than the texture, so the full width is kept and the height is cut
      // evenly. A 100x100 texture in a 200x100 target has rt 2 and ri 1, so h is 0.5 and the
      // result is {0, 0.25, 1, 0.5}.
      if (rt > ri) {
        const float h = ri / rt;
        return {0, 0.5f - h / 2, 1, h};
      } else {
        const float w = rt / ri;
        return {0.5f - w / 2, 0, w, 1};
      }
    case ScaleType::Inside:
      // The ratios are the inverse of CropCenter's, so the rectangle reaches outside 0..1. With
      // the same 100x100 texture and 200x100 target, w is 2 and the result is {-0.5, 0, 2, 1}: the
      // texture fills the middle half of the target.
      if (rt > ri) {
        const float w = rt / ri;
        return {0.5f - w / 2, 0, w, 1};
      } else {
        const float h = ri / rt;
        return {0, 0.5f - h / 2, 1, h};
      }
    case ScaleType::Fit:
      return whole;
  }
  return whole;
}

TextureShading TextureShading::create(framework::Texture2D texture, framework::Rect target, ScaleType scale,
                                      framework::Color color) {
  const framework::Rect uv = texture_fill_uv(texture.width(), texture.height(), target, scale);
  return {texture, uv, target, color};
}

// ---------------------------------------------------------------------------------------
// Viewport

namespace {

std::int32_t saturate_i32(float v) {
  // Casting a NaN or out-of-range float to an integer is undefined behaviour, so those cases leave
  // before the cast. The limit is 2^31 because INT32_MAX itself has no exact float value. In
  // range, the fraction is dropped: 2.9 gives 2.
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

Viewport choose_viewport(std::optional<framework::IRect> override_viewport,
                         std::optional<std::pair<std::uint32_t, std::uint32_t>> target_size,
                         float screen_width, float screen_height) {
  // An explicit viewport wins over the render target, and the target over the screen. Only the
  // explicit one can have an offset.
  if (override_viewport)
    return {override_viewport->x, override_viewport->y, override_viewport->w, override_viewport->h};
  if (target_size)
    return {0, 0, static_cast<std::int32_t>(target_size->first),
            static_cast<std::int32_t>(target_size->second)};
  return {0, 0, saturate_i32(screen_width), saturate_i32(screen_height)};
}

Viewport current_viewport() {
  const framework::QuadGl& gl = framework::get_context().quad_gl;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> target;
  // Outside a render pass the target stays empty and the screen size decides.
  if (auto pass = gl.get_render_pass()) {
    const window::Texture t = pass->texture(framework::get_quad_context());
    target = {{t.width, t.height}};
  }
  return choose_viewport(gl.get_viewport(), target, framework::screen_width(), framework::screen_height());
}

float viewport_aspect() {
  const Viewport v = current_viewport();
  // The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would give
  // 1.
  return static_cast<float>(v.width) / static_cast<float>(v.height);
}

// ---------------------------------------------------------------------------------------
// Time text

namespace {

std::optional<std::uint32_t> parse_u32(std::string_view s) {
  // from_chars takes no plus sign, so one is removed here. "+5" gives 5, while "++5", "-1", " 5"
  // and 4294967296 all fail.
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Parsing stops at the first character that does not fit, so the end must be compared too, or
  // "5x" would pass as 5.
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_seconds(std::string_view s) {
  std::string_view digits = s;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.starts_with('+')) return std::nullopt;
  double v = 0;
  const auto [p, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
  if (ec != std::errc{} || p != digits.data() + digits.size()) return std::nullopt;
  // "inf" and "nan" read as numbers but are no time.
  if (!std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

}  // namespace

// Accepts seconds, minutes:seconds or hours:minutes:seconds, where only the seconds may have a
// fraction. "1:02:03.5" gives 3.5 + 120 + 3600 = 3723.5. Fields are not held below 60, so "90:00"
// gives 5400, and an empty field, as in ":30", fails.
std::optional<double> parse_time(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
    // Stops at a fourth part, so text full of colons cannot grow the vector. Exactly four parts
    // end at the break above and are caught after the loop.
    if (parts.size() > 3) return std::nullopt;
  }
  if (parts.size() > 3) return std::nullopt;
  const auto seconds = parse_seconds(parts.back());
  if (!seconds) return std::nullopt;
  double total = *seconds;
  if (parts.size() >= 2) {
    const auto minutes = parse_u32(parts[parts.size() - 2]);
    if (!minutes) return std::nullopt;
    total += static_cast<double>(*minutes) * 60.0;
  }
  if (parts.size() == 3) {
    const auto hours = parse_u32(parts[0]);
    if (!hours) return std::nullopt;
    total += static_cast<double>(*hours) * 3600.0;
  }
  return total;
}

// ---------------------------------------------------------------------------------------
// Opening with the desktop's handler

namespace {

// Starts xdg-open with the one argument, without a shell, and reaps it in the background
// (xdg-open may wait for the program it starts).
support::Result<void> spawn_opener(const std::string& argument) {
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, hence strerror(rc) and not errno. Zero means
  // that the child was started, not that the link was opened.
  const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0)
    return support::failf(support::ErrorKind::Io, "failed to start xdg-open: {}", std::strerror(rc));
  try {
    // The pid is captured by value because this function returns while the thread may still be
    // waiting.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // The child is left to be reaped when the process ends; the link still opens.
  }
  return {};
}

bool has_web_scheme(std::string_view url) {
  auto lower_starts = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return lower_starts("http://") || lower_starts("https://");
}

}  // namespace

support::Result<void> open_url(std::string_view url) {
  if (!has_web_scheme(url))
    return support::failf(support::ErrorKind::InvalidInput,
                          "refusing to open \"{}\": only http and https links can be opened", url);
  // Reading the bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the "below 0x20" test.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F)
      return support::fail("refusing to open a link with control characters",
                           support::ErrorKind::InvalidInput);
  return spawn_opener(std::string(url));
}

support::Result<void> open_path(const std::filesystem::path& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::exists(absolute, ec))
    return support::failf(support::ErrorKind::NotFound, "cannot open {}: it does not exist", path.string());
  // Absolute, so it can never read as an option of xdg-open.
  return spawn_opener(absolute.string());
}

// ---------------------------------------------------------------------------------------

NotNan not_nan(double v) {
  // Infinities pass; only NaN is stopped.
  if (std::isnan(v)) support::panic("not_nan: the value is NaN");
  return NotNan(v);
}

}  // namespace quil

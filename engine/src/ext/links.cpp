/*
 * Checks a link or a path and hands it to the DesktopOpener given by the caller, whose result is
 * returned as it is. A link must be http or https and free of control characters; a path must
 * exist and is made absolute first. A refused argument never reaches the opener.
 */
#include "engine/ext/links.h"

#include <cctype>
#include <string>

namespace engine {

namespace {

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

support::Result<void> open_url(std::string_view url, platform::DesktopOpener& opener) {
  if (!has_web_scheme(url))
    return support::failf(support::ErrorKind::InvalidInput,
                          "refusing to open \"{}\": only http and https links can be opened", url);
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F)
      return support::fail("refusing to open a link with control characters",
                           support::ErrorKind::InvalidInput);
  return opener.open(std::string(url));
}

support::Result<void> open_path(const std::filesystem::path& path, platform::DesktopOpener& opener) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  // exists gives false when the lookup itself fails, so an unreadable parent folder is also
  // reported as NotFound.
  if (ec || !std::filesystem::exists(absolute, ec))
    return support::failf(support::ErrorKind::NotFound, "cannot open {}: it does not exist", path.string());
  // Absolute, so it can never read as an option of the handler.
  return opener.open(absolute.string());
}

}  // namespace engine

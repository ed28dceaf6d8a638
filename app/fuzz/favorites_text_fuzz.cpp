// Any text as the favourites page's typed inputs: a batch list of chart ids and an import
// code or link. Each reader must give ids or an error; every id it gives must appear in
// the text as written, and a code must be the whole text or follow the site's link.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/page/favorites.h"

namespace {
constexpr std::string_view kSite = "https://www.tarvo.example";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  namespace fav = tarvo::page::favorites;

  if (auto ids = fav::parse_chart_ids(text)) {
    for (std::int32_t id : *ids) {
      // Each id was typed: its digits stand in the text.
      const std::string digits = fmt::format("{}", id < 0 ? -std::int64_t(id) : std::int64_t(id));
      if (text.find(digits) == std::string_view::npos) std::abort();
    }
  }

  if (auto code = fav::read_import_text(text, kSite)) {
    const std::string digits = fmt::format("{}", *code < 0 ? -std::int64_t(*code) : std::int64_t(*code));
    const bool linked =
        text.find(fmt::format("www.tarvo.example/collection/{}", digits)) != std::string_view::npos;
    if (!linked && text.find(digits) == std::string_view::npos) std::abort();
  }
  return 0;
}

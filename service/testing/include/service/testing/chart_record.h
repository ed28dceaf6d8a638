#pragma once
// Service answers for tests: a chart record as the service sends it, every required key
// present, so that a test names only what it is about.

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace tarvo::testing {

inline std::string chart_record_json(int id, std::string_view name = "x",
                                     std::string_view illustration = "https://s/i.png") {
  return fmt::format(
      R"({{"id":{},"name":"{}","level":"IN Lv.1","difficulty":1,"charter":"c","composer":"m","illustrator":"i",)"
      R"("ranked":false,"reviewed":false,"stable":false,"stableRequest":false,"illustration":"{}",)"
      R"("preview":"https://s/p.ogg","file":"https://s/c.zip","uploader":7,"created":"2024-03-01T12:00:00Z",)"
      R"("updated":"2024-03-01T12:00:00Z","chartUpdated":"2024-03-01T12:00:00Z","tags":[]}})",
      id, name, illustration);
}

}  // namespace tarvo::testing

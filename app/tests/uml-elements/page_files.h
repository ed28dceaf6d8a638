#pragma once
// The files a page test serves or reads: pictures, collection records and the event page
// kept among the test data.

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "service/testing/chart_record.h"
#include "framework/image.h"
#include "support/error.h"
#include "support/panic.h"
#include "support/testing/temp_dir.h"

namespace umltest {

using support::testing::read_file;

// The picture as PNG file bytes, written through `dir`.
inline std::string png_of(const std::filesystem::path& dir, const framework::Image& image) {
  const auto path = dir / "picture.png";
  support::must(image.export_png(path.string()), "png");
  return read_file(path);
}

// A w × h PNG of one colour.
inline std::string png_bytes(const std::filesystem::path& dir, std::uint16_t w, std::uint16_t h,
                             framework::Color c) {
  return png_of(dir, framework::Image::gen_image_color(w, h, c));
}

inline std::string collection_json(int id, std::vector<int> charts) {
  std::string list;
  for (int c : charts) {
    if (!list.empty()) list += ",";
    list += tarvo::testing::chart_record_json(c, "chart " + std::to_string(c));
  }
  return fmt::format(R"({{"id":{},"owner":1,"name":"c","description":"","created":"2024-03-01T12:00:00Z",)"
                     R"("updated":"2024-03-01T12:00:00Z","charts":[{}],"public":true}})",
                     id, list);
}

// The page as the service would send it, its pictures served by `origin`.
inline std::string event_page(const std::string& origin) {
  std::string text = read_file(std::filesystem::path(TARVO_TEST_DATA) / "uml" / "event_page.uml");
  const std::string mark = "@ORIGIN@";
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
    text.replace(at, mark.size(), origin);
  return text;
}

}  // namespace umltest

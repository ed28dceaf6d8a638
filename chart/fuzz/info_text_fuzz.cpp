// Arbitrary bytes as an old description file: decoded (byte-order marks, encoding
// guesses), then read as info.txt and as info.csv, and searched for an RPE META block.
// Decoding always gives UTF-8, and a description the text forms accept always writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "chart/info.h"
#include "info/rpe_meta.h"
#include "support/utf8.h"

namespace {

void must_write(const chart::Result<chart::ChartInfo>& info, const char* form) {
  if (!info) return;
  if (auto w = chart::write_chart_info(*info); !w) {
    std::fprintf(stderr, "%s accepted a description that does not write: %s\n", form,
                 w.error().message().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = chart::decode_info_text(std::span<const std::uint8_t>(data, size));
  if (!support::is_valid_utf8(text)) {
    std::fprintf(stderr, "decoding gave bytes that are not UTF-8\n");
    std::abort();
  }
  must_write(chart::parse_info_txt(text), "info.txt");
  must_write(chart::parse_info_csv(text), "info.csv");
  (void)chart::parse::find_rpe_meta(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

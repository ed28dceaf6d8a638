// Arbitrary text typed into the chart-info form's checked rows: the preview range, the
// aspect ratio and the offset. A refused text leaves the description as it was; whatever
// is stored is finite, keeps the aspect ratio above 0 and never ends a preview before it
// starts, so the description still saves and loads. The same text is also read as the
// output of the open-file dialog.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chart/info.h"
#include "ui/input.h"
#include "ui/chart_info_edit.h"
#include "support/utf8.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s for %.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

template <class Rule>
void run_rule(Rule rule, std::string_view text) {
  chart::ChartInfo info;
  const chart::ChartInfo before = info;
  const auto complaint = rule(info, text);
  if (complaint && !(info == before)) fail("a refused text changed the description", text);
  if (!chart::check_chart_info(info)) fail("a stored value is not finite or out of range", text);
  if (info.preview_end && !(*info.preview_end >= info.preview_start))
    fail("a preview that ends before it starts was stored", text);
  (void)ui::preview_text(info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  run_rule(ui::apply_preview_text, text);
  run_rule(ui::apply_aspect_text, text);
  run_rule(ui::apply_offset_text, text);
  if (const auto v = ui::parse_f32(text); v && std::isfinite(*v)) (void)ui::preview_time_text(*v);

  // The same text as a file dialog's answer, with its exit status taken from the first
  // byte: a path comes back only for status 0, without NUL bytes, as valid UTF-8.
  if (!text.empty()) {
    const int status = static_cast<int>(static_cast<unsigned char>(text[0]) % 4) - 1;
    const auto path = ui::read_file_dialog_output(text.substr(1), status);
    if (path && *path) {
      if (status != 0) fail("a path came back for a status other than 0", text);
      if ((*path)->empty() || (*path)->find('\0') != std::string::npos)
        fail("an empty or NUL-holding path", text);
      if (!support::is_valid_utf8(**path)) fail("a path that is not UTF-8", text);
    }
  }
  return 0;
}

#include "chart/parse/load.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "framework/image.h"
#include "support/utf8.h"
#include "support/utf8_text.h"

#include "chart/core/line.h"
#include "chart/parse/bin/binary.h"
#include "chart/parse/detect.h"
#include "chart/parse/extra.h"
#include "chart/parse/kvl/kvl.h"
#include "chart/parse/pec/pec.h"
#include "chart/parse/rpe/convert.h"
#include "engine/ext/shared_texture.h"

namespace chart::parse {

namespace {

// The extras: no file, no extras; text that is not UTF-8 is refused with the decoding error.
support::FrameTask<support::Result<core::ChartExtra>> read_extra(engine::fs::FileSystem& fs) {
  auto read = fs.load_file("extra.json");
  auto bytes = co_await std::move(read);
  if (!bytes) co_return core::ChartExtra();
  std::string text(bytes->begin(), bytes->end());
  const std::size_t bad = support::invalid_utf8_at(text);
  if (bad != std::string::npos)
    co_return support::fail(fmt::format("invalid utf-8 sequence at byte {}", bad),
                            support::ErrorKind::InvalidData);
  auto parse = parse_extra(std::move(text), fs);
  auto parsed = co_await std::move(parse);
  if (!parsed) co_return std::unexpected(std::move(parsed).error().context("Failed to parse extra"));
  co_return std::move(*parsed);
}

// The chart file, with the old ".pec" name falling back to ".json".
support::FrameTask<support::Result<engine::fs::Bytes>> read_chart_file(engine::fs::FileSystem& fs,
                                                                       const std::string& name) {
  auto read = fs.load_file(name);
  auto first = co_await std::move(read);
  if (first) co_return std::move(*first);
  // A name that leaves the chart is refused as such, not passed off as a missing file.
  if (first.error().is(support::ErrorKind::PathTraversal))
    co_return std::unexpected(std::move(first).error());
  if (name.ends_with(".pec")) {
    std::string json = name.substr(0, name.size() - 4) + ".json";
    auto again = fs.load_file(std::move(json));
    auto second = co_await std::move(again);
    if (second) co_return std::move(*second);
  }
  co_return std::unexpected(
      support::Error("Cannot find chart file", support::ErrorKind::NotFound).context("Failed to load chart"));
}

// The readers of the formats without media of their own, on the blocking pool. The bytes
// go to the worker and come back, never copied: a copy of a chart of several megabytes,
// made on the window thread, was the longest step of a poll.
support::FrameTask<support::Result<core::ChartModel>> read_off_thread(engine::fs::Bytes& bytes,
                                                                      ChartFormat format,
                                                                      core::ChartExtra extra) {
  auto shared = std::make_shared<engine::fs::Bytes>(std::move(bytes));
  auto extra_box = std::make_shared<core::ChartExtra>(std::move(extra));
  auto work = [shared, extra_box, format]() -> support::Result<core::ChartModel> {
    const std::string_view view(reinterpret_cast<const char*>(shared->data()), shared->size());
    if (format == ChartFormat::Vbk) {
      BinaryReader reader(view);
      return read_binary_chart(reader);
    }
    std::string text = support::utf8_lossy_subparts(view);
    if (format == ChartFormat::Pec) return parse_pec(text, std::move(*extra_box));
    return parse_kvl(text, std::move(*extra_box));
  };
  auto parsed = co_await support::run_blocking(std::move(work));
  // The worker has finished with them.
  bytes = std::move(*shared);
  co_return parsed;
}

// Texture lines: read and decoded away from the window thread, uploaded here.
support::FrameTask<support::Result<void>> load_line_textures(engine::fs::FileSystem& fs,
                                                             core::ChartModel& model) {
  for (auto& line : model.lines) {
    auto* tex = std::get_if<core::TextureLine>(&line.kind);
    if (tex == nullptr) continue;
    auto read = fs.load_file(tex->path);
    auto file = co_await std::move(read);
    if (!file)
      co_return std::unexpected(std::move(file).error().context("failed to load illustration " + tex->path));
    auto decode = [data = std::move(*file)]() {
      return framework::Image::from_file_with_format(data, std::nullopt);
    };
    auto image = co_await support::run_blocking(std::move(decode));
    if (!image) co_return std::unexpected(std::move(image).error());
    tex->texture = engine::SharedTexture::from_image(*image);
  }
  co_return support::Result<void>{};
}

}  // namespace

support::FrameTask<support::Result<ChartLoad>> load_chart(engine::fs::FileSystem& fs, const ChartInfo& info) {
  auto extra_read = read_extra(fs);
  auto extra_got = co_await std::move(extra_read);
  core::ChartExtra extra = CO_TRY(std::move(extra_got));
  auto chart_read = read_chart_file(fs, info.chart);
  auto chart_got = co_await std::move(chart_read);
  engine::fs::Bytes bytes = CO_TRY(std::move(chart_got));

  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const ChartFormat format = detect_format(info, raw);
  std::optional<core::ChartModel> model;
  if (format == ChartFormat::Rpe) {
    // The RPE reader reads and uploads the chart's own images, so it is polled here.
    std::string text = support::utf8_lossy_subparts(raw);
    auto parse = parse_rpe(std::move(text), fs, std::move(extra), info.use_rpe_170_speed.value_or(false));
    auto parsed = co_await std::move(parse);
    model.emplace(CO_TRY(std::move(parsed)));
  } else {
    auto parse = read_off_thread(bytes, format, std::move(extra));
    auto parsed = co_await std::move(parse);
    model.emplace(CO_TRY(std::move(parsed)));
  }

  auto textures = load_line_textures(fs, *model);
  auto uploaded = co_await std::move(textures);
  CO_TRY(std::move(uploaded));
  model->settings.hold_partial_cover = info.hold_partial_cover;
  co_return ChartLoad{std::move(*model), std::move(bytes), format};
}

}  // namespace chart::parse

// The info.yml form of the chart description.
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "chart/info.h"

#include "engine/atomic_file.h"
#include "support/yaml/read.h"
#include "support/yaml/write.h"

namespace chart {

using support::Error;
using support::ErrorKind;

// The enumerator's value serves as the index into the names; a value cast from outside the enum
// gives "unknown" instead of a read past the end.
std::string_view chart_format_name(ChartFormat format) {
  constexpr auto spec = enum_spec(ChartFormat{});
  const auto i = static_cast<std::size_t>(format);
  return i < spec.names.size() ? spec.names[i] : std::string_view("unknown");
}

// Run both after reading and before writing, so the two directions accept the same values. The
// first problem found is the one reported.
Result<void> check_chart_info(const ChartInfo& info) {
  // An absent previewEnd stands in as 0, which passes the finite test.
  const std::pair<std::string_view, float> floats[] = {
      {"difficulty", info.difficulty},
      {"previewStart", info.preview_start},
      {"previewEnd", info.preview_end.value_or(0.0f)},
      {"aspectRatio", info.aspect_ratio},
      {"backgroundDim", info.background_dim},
      {"lineLength", info.line_length},
      {"offset", info.offset},
  };
  for (const auto& [key, value] : floats)
    if (!std::isfinite(value))
      return support::failf(ErrorKind::InvalidData, "invalid value: `{}` must be a finite number, not {}",
                            key, value);
  // These name files in the chart's folder or archive; paths end at a NUL byte, so one
  // would open another file than the text says.
  const std::pair<std::string_view, const std::string*> files[] = {
      {"chart", &info.chart},
      {"music", &info.music},
      {"illustration", &info.illustration},
      {"unlockVideo", info.unlock_video ? &*info.unlock_video : nullptr}};
  for (const auto& [key, name] : files)
    if (name && name->find('\0') != std::string::npos)
      return support::failf(ErrorKind::InvalidData, "invalid value: `{}` holds a NUL byte", key);
  // Infinity and NaN were refused above, so this stops zero and the negatives.
  if (!(info.aspect_ratio > 0.0f))
    return support::failf(ErrorKind::InvalidData, "invalid value: `aspectRatio` must be above 0, not {}",
                          info.aspect_ratio);
  // Dates stay within the years RFC 3339 can write, 0000 to 9999 in UTC.
  constexpr std::int64_t kFirst = -62167219200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253402300799;   // 9999-12-31T23:59:59Z
  const std::pair<std::string_view, const std::optional<support::UtcTime>*> dates[] = {
      {"created", &info.created}, {"updated", &info.updated}, {"chartUpdated", &info.chart_updated}};
  // A missing date passes. Nanoseconds stay below a full second, and the bounds are inclusive:
  // 253402300799 passes, while 253402300800 would be the year 10000 and fails.
  for (const auto& [key, date] : dates)
    if (*date && ((*date)->nanos >= 1'000'000'000 || (*date)->seconds < kFirst || (*date)->seconds > kLast))
      return support::failf(ErrorKind::InvalidData,
                            "invalid value: `{}` is no date-time between the years 0000 and 9999", key);
  return {};
}

Result<ChartInfo> read_chart_info(std::string_view text) {
  auto info = TRY(support::yaml::read<ChartInfo>(text));
  TRY(check_chart_info(info));
  return info;
}

// The check comes first, so a description that reading would refuse yields an error and no text.
Result<std::string> write_chart_info(const ChartInfo& info) {
  TRY(check_chart_info(info));
  return support::yaml::write(info);
}

// A missing description becomes the YAML null document, not an empty text.
Result<std::string> write_chart_info(const std::optional<ChartInfo>& info) {
  if (!info) return std::string("null\n");
  return write_chart_info(*info);
}

Result<void> save_chart_info(const std::filesystem::path& folder, const ChartInfo& info) {
  const std::string text = TRY(write_chart_info(info));
  return engine::write_file_atomic(folder, "info.yml", text, 0644);
}

}  // namespace chart

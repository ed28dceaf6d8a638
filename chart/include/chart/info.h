#pragma once
// The chart description: the record every chart carries (display texts, difficulty, the
// names of its files inside the chart source, preview range, per-chart play settings),
// its `info.yml` form, the older `info.txt` and `info.csv` forms, and its inference from
// the files of a chart source.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "engine/fs.h"
#include "support/datetime.h"
#include "support/error.h"
#include "support/record.h"

namespace chart {

using support::Result;

// The chart file formats, in this order: RPE JSON, PEC text, the official JSON format and
// the engine's own binary format.
enum class ChartFormat : std::uint8_t { Rpe, Pec, Kvl, Vbk };

constexpr auto enum_spec(ChartFormat) {
  return support::enum_names("ChartFormat", "rpe", "pec", "kvl", "vbk");
}

// "rpe", "pec", "kvl" or "vbk".
std::string_view chart_format_name(ChartFormat format);

struct ChartInfo {
  std::optional<std::int32_t> id;        // chart id on the online service
  std::optional<std::int32_t> uploader;  // uploader's user id on the online service
  std::string name = "UK";
  float difficulty = 10.0f;
  std::string level = "UK Lv.10";
  std::string charter = "UK";
  std::string composer = "UK";
  std::string illustrator = "UK";
  std::string chart = "chart.json";
  std::optional<ChartFormat> format;  // none: detected from the chart file's content
  std::string music = "song.mp3";
  std::string illustration = "background.png";
  std::optional<std::string> unlock_video;
  float preview_start = 0.0f;  // seconds
  std::optional<float> preview_end;
  float aspect_ratio = 16.0f / 9.0f;  // width over height of the play field
  float background_dim = 0.6f;
  float line_length = 6.0f;
  float offset = 0.0f;             // seconds
  std::optional<std::string> tip;  // none: the loading screen picks one of its own
  std::vector<std::string> tags;
  std::string intro;  // the chart's description
  bool hold_partial_cover = false;
  bool note_uniform_scale = false;
  bool force_aspect_ratio = false;
  std::optional<bool> use_rpe_170_speed;  // none differs from false
  std::optional<bool> use_attach_ui_fix;  // none differs from false
  std::optional<support::UtcTime> created;
  std::optional<support::UtcTime> updated;
  std::optional<support::UtcTime> chart_updated;

  bool operator==(const ChartInfo&) const = default;

  static constexpr auto fields() {
    using S = ChartInfo;
    using support::field;
    // Every key may be missing; only a mapping is a description (no array form).
    return support::record(
        "ChartInfo", support::RecordOptions{.positional = false, .fields = support::Presence::defaulted},
        field("id", &S::id), field("uploader", &S::uploader), field("name", &S::name),
        field("difficulty", &S::difficulty), field("level", &S::level), field("charter", &S::charter),
        field("composer", &S::composer), field("illustrator", &S::illustrator), field("chart", &S::chart),
        field("format", &S::format), field("music", &S::music), field("illustration", &S::illustration),
        field("unlockVideo", &S::unlock_video), field("previewStart", &S::preview_start),
        field("previewEnd", &S::preview_end), field("aspectRatio", &S::aspect_ratio),
        field("backgroundDim", &S::background_dim), field("lineLength", &S::line_length),
        field("offset", &S::offset), field("tip", &S::tip), field("tags", &S::tags),
        field("intro", &S::intro), field("holdPartialCover", &S::hold_partial_cover),
        field("noteUniformScale", &S::note_uniform_scale), field("forceAspectRatio", &S::force_aspect_ratio),
        field("useRpe170Speed", &S::use_rpe_170_speed), field("useAttachUiFix", &S::use_attach_ui_fix),
        field("created", &S::created), field("updated", &S::updated),
        field("chartUpdated", &S::chart_updated));
  }
};

// Description files larger than this are refused before they are decoded.
inline constexpr std::size_t kMaxInfoFileBytes = std::size_t(1) << 20;

// Every float of a description must be finite and the aspect ratio above 0: they feed the
// clock, preview seeks, sort keys and the play-area fit. The error names the key.
Result<void> check_chart_info(const ChartInfo& info);

// ---- info.yml ----

// One YAML document (already decoded to text). No document, comments only or a bare
// "---" give the default description; the top node must otherwise be a mapping. Unknown
// keys are skipped, a repeated key is an error, missing keys keep their defaults.
Result<ChartInfo> read_chart_info(std::string_view text);
// All thirty keys in declaration order; fails only for a record no reader would take back
// (a non-finite float, an aspect ratio not above 0, text that is not UTF-8).
Result<std::string> write_chart_info(const ChartInfo& info);
// An absent description is the single word null.
Result<std::string> write_chart_info(const std::optional<ChartInfo>& info);
// Writes `folder`/info.yml: a temporary file in the folder, flushed to disk, then renamed
// over info.yml, so a crash leaves either the old description or the new one.
Result<void> save_chart_info(const std::filesystem::path& folder, const ChartInfo& info);

// ---- loading ----

// The description of a chart source: ":info", else "info.yml", else "info.txt", else
// "info.csv"; the first that is there decides (only a missing file counts as absent; any
// other read error, or a file above kMaxInfoFileBytes, ends the loading). With none of
// them, the description is inferred (infer_info with fill_from_meta).
asio::awaitable<Result<ChartInfo>> load_info(engine::fs::FileSystem& fs);

// Completes the file names of `info` from the files of the source and, for an RPE chart,
// its META block (whose texts replace the description's when `fill_from_meta`). On
// failure `info` is left partly updated.
asio::awaitable<Result<void>> infer_info(engine::fs::FileSystem& fs, ChartInfo& info, bool fill_from_meta);

// Bytes of a description file as text: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE)
// decides and is removed; otherwise valid UTF-8 is taken as it is and anything else goes to
// the encoding detector. Malformed sequences become U+FFFD. Never fails.
std::string decode_info_text(std::span<const std::uint8_t> bytes);
std::string decode_info_text(std::string_view bytes);

// "#" on the first non-empty line, then "Key: Value" lines.
Result<ChartInfo> parse_info_txt(std::string_view text);
// A key record and a value record of RFC 4180 CSV.
Result<ChartInfo> parse_info_csv(std::string_view text);
// Splits at the first ": "; the key is a view of `line`, the value a copy (may be empty).
Result<std::pair<std::string_view, std::string>> parse_key_value_line(std::string_view line);
// Applies one key of the text forms ("Name", "Level", "AspectRatio", ...); unknown keys
// are dropped.
Result<void> set_info_field(ChartInfo& info, std::string_view key, std::string value);
// Sets `difficulty` from the run of ASCII digits that ends `level`, when there is one that
// fits 32 unsigned bits; otherwise leaves it.
void difficulty_from_level(ChartInfo& info, std::string_view level);
// Offers a found file name to an empty candidate slot; a slot holding another name keeps
// it and "found multiple {word}, using the first one" is logged.
void set_inferred_field(std::string_view word, std::optional<std::string>& slot, std::string name);

// The kinds of file that inference looks for, by extension (ASCII case ignored).
enum class InfoFileKind : std::uint8_t { Chart, Music, Illustration };
std::optional<InfoFileKind> info_file_kind(std::string_view file_name);

}  // namespace chart

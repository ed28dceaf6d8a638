// Obtaining the description of a chart source: from the description files it holds, or by
// inference from its file names and an RPE chart's META block.
#include <array>

#include "chart/info.h"
#include "log/log.h"
#include "info/rpe_meta.h"

namespace chart {

using support::Error;
using support::ErrorKind;

namespace {

constexpr std::string_view kTarget = "quil::fs";

// Plural words for the warning in set_inferred_field.
std::string_view kind_word(InfoFileKind kind) {
  switch (kind) {
    case InfoFileKind::Chart:
      return "charts";
    case InfoFileKind::Music:
      return "music files";
    case InfoFileKind::Illustration:
      return "illustrations";
  }
  return "files";
}

enum class Form { Yaml, Txt, Csv };

// Tried in this order by load_info; the first name that exists decides the form.
constexpr std::pair<std::string_view, Form> kForms[] = {
    {":info", Form::Yaml}, {"info.yml", Form::Yaml}, {"info.txt", Form::Txt}, {"info.csv", Form::Csv}};

Result<ChartInfo> read_form(Form form, std::string_view name, const engine::fs::Bytes& bytes) {
  // Checked before decoding, so an oversized file costs no conversion.
  if (bytes.size() > kMaxInfoFileBytes)
    return support::failf(ErrorKind::TooLarge, "{} is larger than {} bytes", name, kMaxInfoFileBytes);
  const std::string text = decode_info_text(std::span<const std::uint8_t>(bytes));
  switch (form) {
    case Form::Yaml:
      return read_chart_info(text);
    case Form::Txt:
      return parse_info_txt(text);
    case Form::Csv:
      return parse_info_csv(text);
  }
  return support::fail("unknown description form");
}

// Offers every listed name of the kinds in `slots` (nullptr: not looked for).
Result<void> offer_listing(engine::fs::FileSystem& fs, std::array<std::optional<std::string>*, 3> slots) {
  auto names = fs.list_root();
  if (!names) return std::unexpected(std::move(names).error().context("cannot list files"));
  for (std::string& name : *names) {
    const auto kind = info_file_kind(name);
    if (!kind) continue;
    // Slots are indexed by the numeric value of the kind, so the array order must follow the
    // InfoFileKind enumerators: chart, music, illustration.
    std::optional<std::string>* slot = slots[std::size_t(*kind)];
    if (slot) set_inferred_field(kind_word(*kind), *slot, std::move(name));
  }
  return {};
}

// keep_if_exists for a slot that is still empty; an empty name names no file.
asio::awaitable<Result<void>> fill_if_exists(engine::fs::FileSystem& fs, std::optional<std::string>& slot,
                                             std::string& candidate) {
  // A filled slot is left alone, which gives earlier callers priority over later ones.
  if (slot || candidate.empty()) co_return Result<void>();
  auto kept = co_await engine::fs::keep_if_exists(fs, candidate);
  if (!kept) co_return std::unexpected(std::move(kept).error());
  // The outer layer of kept is the error and the inner one tells whether the file exists; a
  // missing file leaves the slot empty and is no error.
  if (*kept) slot = std::move(**kept);
  co_return Result<void>();
}

}  // namespace

// Judges by the text after the last dot, ignoring ASCII case: "Song.Final.OGG" is music, and a
// name without a dot has no kind.
std::optional<InfoFileKind> info_file_kind(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(file_name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  static constexpr std::pair<std::string_view, InfoFileKind> table[] = {
      {"pec", InfoFileKind::Chart},         {"json", InfoFileKind::Chart},
      {"mp3", InfoFileKind::Music},         {"ogg", InfoFileKind::Music},
      {"wav", InfoFileKind::Music},         {"flac", InfoFileKind::Music},
      {"aac", InfoFileKind::Music},         {"png", InfoFileKind::Illustration},
      {"jpg", InfoFileKind::Illustration},  {"jpeg", InfoFileKind::Illustration},
      {"bmp", InfoFileKind::Illustration},  {"gif", InfoFileKind::Illustration},
      {"webp", InfoFileKind::Illustration}, {"avif", InfoFileKind::Illustration},
      {"ppm", InfoFileKind::Illustration},
  };
  for (const auto& [e, kind] : table)
    if (e == ext) return kind;
  return std::nullopt;
}

// The first name stays. Meeting the same name again gives no warning, which matters because the
// listing also contains files already chosen from the description or the META block.
void set_inferred_field(std::string_view word, std::optional<std::string>& slot, std::string name) {
  if (!slot) {
    slot = std::move(name);
  } else if (*slot != name) {
    QUIL_WARN(kTarget, "found multiple {}, using the first one", word);
  }
}

// Fills each file slot from its best source first: the names in info, then the META block for
// music and illustration, then the directory listing. Since a filled slot is never replaced, the
// order of the calls is the order of priority. info's own names are not cleared when their files
// are missing; they are only overwritten by a find.
asio::awaitable<Result<void>> infer_info(engine::fs::FileSystem& fs, ChartInfo& info, bool fill_from_meta) {
  std::optional<std::string> chart, music, illustration;
  // The description's own names win when their files are there. (co_await stays out of
  // CO_TRY: g++ 12 cannot compile a co_await inside a statement expression.)
  auto own_chart = co_await fill_if_exists(fs, chart, info.chart);
  if (!own_chart) co_return std::unexpected(std::move(own_chart).error());
  auto own_music = co_await fill_if_exists(fs, music, info.music);
  if (!own_music) co_return std::unexpected(std::move(own_music).error());
  auto own_illustration = co_await fill_if_exists(fs, illustration, info.illustration);
  if (!own_illustration) co_return std::unexpected(std::move(own_illustration).error());

  // Only the chart is looked for at this point, because its META block may still name the music
  // and illustration and must come before the listing.
  CO_TRY(offer_listing(fs, {&chart, nullptr, nullptr}));
  if (!chart) co_return support::fail("cannot find chart");
  info.chart = *chart;

  auto bytes = co_await fs.load_file(info.chart);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  auto meta =
      parse::find_rpe_meta(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // Releases the chart's bytes before the next co_await, so the coroutine does not hold them while
  // it waits on further file checks.
  bytes->clear();
  bytes->shrink_to_fit();
  if (meta) {
    // Without fill_from_meta the texts in info stay as they are, but the files named by the META
    // block are still used. Composer and illustrator are replaced only if the block has them.
    if (fill_from_meta) {
      info.name = meta->name;
      difficulty_from_level(info, meta->level);
      info.level = meta->level;
      info.charter = meta->charter;
      if (meta->composer) info.composer = *meta->composer;
      if (meta->illustration) info.illustrator = *meta->illustration;
    }
    // The chart's own background and song win over other files of their kinds.
    auto meta_background = co_await fill_if_exists(fs, illustration, meta->background);
    if (!meta_background) co_return std::unexpected(std::move(meta_background).error());
    auto meta_song = co_await fill_if_exists(fs, music, meta->song);
    if (!meta_song) co_return std::unexpected(std::move(meta_song).error());
  }

  // A listing without music or illustration is no failure; only a missing chart is. The fields
  // then keep what they held.
  CO_TRY(offer_listing(fs, {nullptr, &music, &illustration}));
  if (music) info.music = std::move(*music);
  if (illustration) info.illustration = std::move(*illustration);
  co_return Result<void>();
}

// A description file that exists but cannot be read or parsed ends the search with its error;
// later forms and inference are tried only after NotFound.
asio::awaitable<Result<ChartInfo>> load_info(engine::fs::FileSystem& fs) {
  for (const auto& [name, form] : kForms) {
    auto bytes = co_await fs.load_file(std::string(name));
    // Only a missing file is absent; any other failure is the outcome.
    if (bytes || !bytes.error().is(ErrorKind::NotFound))
      co_return bytes ? read_form(form, name, *bytes) : std::unexpected(std::move(bytes).error());
  }
  QUIL_WARN(kTarget, "none of info.yml, info.txt and info.csv is found, inferring");
  ChartInfo info;
  // Starts from a default ChartInfo, so the texts may come from the META block.
  auto inferred = co_await infer_info(fs, info, true);
  if (!inferred) co_return std::unexpected(std::move(inferred).error());
  co_return info;
}

}  // namespace chart

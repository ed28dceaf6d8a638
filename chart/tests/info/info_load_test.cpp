// Obtaining a chart source's description: which file decides, and inference from the
// source's files and an RPE chart's META block. Chart sources are temporary folders, plus
// a scripted file system for listing order and failures.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chart/info.h"
#include "info/info_cases.h"
#include "log/log.h"
#include "info/rpe_meta.h"
#include "log/testing/test_util.h"
#include "support/json/read.h"
#include "support/runtime.h"

using namespace engine;
using namespace chart;
using support::ErrorKind;
using testing::HasSubstr;

namespace {

// Files in listing order; named failures for load_file, exists and list_root.
class ScriptedFs final : public engine::fs::FileSystem {
 public:
  // Order matters: list_root hands the names out as they stand here, so a test can list z.mp3
  // before a.mp3, which a real folder gives no control over.
  std::vector<std::pair<std::string, std::string>> files;
  // Looked up before `files`, so a name listed here fails to load even when `files` also has a
  // text for it.
  std::map<std::string, support::Error> load_errors;
  // For these names the answer is an error instead of true or false, whether or not `files` has
  // them.
  std::set<std::string> exists_errors;
  bool list_fails = false;

  // The path is taken by value because a coroutine may run after the caller's argument is gone; a
  // by-value parameter is kept in the coroutine frame.
  asio::awaitable<Result<engine::fs::Bytes>> load_file(std::string path) override {
    if (auto e = load_errors.find(path); e != load_errors.end()) co_return std::unexpected(e->second);
    for (const auto& [name, text] : files)
      if (name == path) co_return engine::fs::Bytes(text.begin(), text.end());
    // The NotFound kind is what lets load_info go on to the next description file. Any other kind
    // would end the loading, so a plain missing name must not report one.
    co_return support::fail("No such file: " + path, ErrorKind::NotFound);
  }
  asio::awaitable<Result<bool>> exists(std::string path) override {
    if (exists_errors.count(path)) co_return support::fail("exists failed", ErrorKind::Io);
    for (const auto& f : files)
      if (f.first == path) co_return true;
    co_return false;
  }
  Result<std::vector<std::string>> list_root() override {
    if (list_fails) return support::fail("listing refused", ErrorKind::PermissionDenied);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.first);
    return names;
  }
  // The copy carries the scripted failures along with the files, so a clone fails in the same
  // places.
  std::unique_ptr<FileSystem> clone_box() const override { return std::make_unique<ScriptedFs>(*this); }
};

// `meta` is pasted in as raw JSON. Members stand on both sides of META, and the one after it nests
// arrays and objects, so a reader has to pass over values it does not want. The doubled braces are
// how fmt writes a single one: with meta {"a": 1} the text becomes {"BPMList": [], "META": {"a":
// 1}, "judgeLineList": [{"skipped": [1, 2, {}]}]}.
std::string rpe_chart(std::string_view meta) {
  return fmt::format("{{\"BPMList\": [], \"META\": {}, \"judgeLineList\": [{{\"skipped\": [1, 2, {{}}]}}]}}",
                     meta);
}

// Holds all seven texts that RPEMeta takes, plus two numbers it has no field for, so reading it
// also shows that unknown members do no harm.
constexpr std::string_view kFullMeta =
    R"({"RPEVersion": 150, "offset": 0, "name": "Track", "level": "IN Lv.14", "charter": "C", "composer": "M",
        "illustration": "Painter", "background": "bg.png", "song": "track.ogg"})";

// Tests over real folders go through load_dir; those that need a fixed listing order or a failure
// build a ScriptedFs and pass it to `run` themselves.
class InfoLoadTest : public testing::Test {
 protected:
  // Blocks the test thread until the coroutine has ended, so the file systems and descriptions
  // that tests pass by reference from their own stack outlive its use of them. An exception thrown
  // inside comes out of get().
  template <class T>
  T run(asio::awaitable<T> aw) {
    return asio::co_spawn(runtime.executor(), std::move(aw), asio::use_future).get();
  }
  // The description of a fresh folder holding `files`.
  Result<ChartInfo> load_dir(const std::vector<std::pair<std::string, std::string>>& files) {
    // The counter gives source-1, source-2 and so on, so a file left by an earlier load in the
    // same test cannot take part in a later one.
    folder = dir / fmt::format("source-{}", ++sources);
    std::filesystem::create_directory(folder);
    for (const auto& [name, text] : files) testutil::write_file(folder / name, text);
    auto fs = engine::fs::DirFileSystem::open(folder);
    EXPECT_TRUE(fs);
    return run(load_info(*fs));
  }
  bool warned(std::string_view text) const { return capture.contains(tarvo_log::Level::Warn, text); }

  support::Runtime runtime;
  testutil::TempDir dir;
  std::filesystem::path folder;  // the last one load_dir made
  int sources = 0;
  // Gathers records for the whole test, so a test that loads more than once has to clear it before
  // checking the warnings of one load.
  tarvo_log::LogCapture capture;
};

// Each case is a fresh folder with its files and what its description must be.
TEST_F(InfoLoadTest, FolderCases) {
  // The two bytes are the UTF-16 little-endian byte order mark.
  std::string utf16 = "\xFF\xFE";
  // Each ASCII character becomes its own byte followed by a zero byte, so '#' is 23 00. This holds
  // only for ASCII. Appending a braced list keeps the zero bytes, which appending a C string would
  // drop.
  for (char c : std::string_view("#\r\nName: Wide\r\n")) utf16 += {c, '\0'};
  struct Case {
    std::string_view what;
    std::vector<std::pair<std::string, std::string>> files;
    std::function<void(ChartInfo&)> expect;  // applied to the default
    // Each of these must be logged, and a warning that is not listed fails the case, apart from
    // the notice that inference has begun.
    std::vector<std::string_view> warnings = {};
  };
  // The first cases settle the order info.yml, info.txt, info.csv, the next ones the decoding of
  // info.txt, and the rest have no description file and are inferred. An empty `expect` means that
  // the default names chart.json, song.mp3 and background.png are there and are kept, whatever
  // else is listed.
  const Case cases[] = {
      {"info.yml wins over info.txt",
       {{"info.yml", "name: From yml\n"}, {"info.txt", "#\nName: From txt\n"}},
       [](ChartInfo& i) { i.name = "From yml"; }},
      {"info.txt wins over info.csv",
       {{"info.txt", "#\nName: From txt\n"}, {"info.csv", "Name\nFrom csv\n"}},
       [](ChartInfo& i) { i.name = "From txt"; }},
      {"info.csv",
       {{"info.csv", "Name,Level\nFrom csv,AT Lv.15\n"}},
       [](ChartInfo& i) { i.name = "From csv", i.level = "AT Lv.15", i.difficulty = 15; }},
      {"UTF-16LE info.txt with a mark", {{"info.txt", utf16}}, [](ChartInfo& i) { i.name = "Wide"; }},
      {"UTF-8 info.txt with a mark",
       {{"info.txt", "\xEF\xBB\xBF#\nName: \xE5\x8D\x83\n"}},
       [](ChartInfo& i) { i.name = "\xE5\x8D\x83"; }},
      {"UTF-8 info.txt without a mark",
       {{"info.txt", "#\nName: \xE5\x8D\x83\n"}},
       [](ChartInfo& i) { i.name = "\xE5\x8D\x83"; }},
      {"blank lines before #", {{"info.txt", "\n\n#\nName: Foo\n"}}, [](ChartInfo& i) { i.name = "Foo"; }},
      {"inference: PEC chart, ogg, jpg",
       {{"a.pec", "144\nbp 0.000 144.0\n"}, {"b.ogg", ""}, {"c.jpg", ""}},
       [](ChartInfo& i) { i.chart = "a.pec", i.music = "b.ogg", i.illustration = "c.jpg"; },
       {"none of info.yml, info.txt and info.csv is found, inferring"}},
      {"inference: the description's own names win",
       {{"chart.json", "{}"}, {"extra.json", "{}"}, {"song.mp3", ""}, {"background.png", ""}},
       [](ChartInfo&) {},
       {"found multiple charts, using the first one"}},
      {"inference: an RPE chart's background and song win",
       {{"chart.json", rpe_chart(kFullMeta)},
        {"bg.png", ""},
        {"other.jpg", ""},
        {"track.ogg", ""},
        {"other.mp3", ""}},
       [](ChartInfo& i) {
         // The texts come from META, and the difficulty follows from the level: "IN Lv.14" gives
         // 14.
         i.name = "Track", i.level = "IN Lv.14", i.difficulty = 14, i.charter = "C", i.composer = "M";
         // META's background and song are files of the folder, so they are taken over other.jpg
         // and other.mp3. The spare files still cause the two warnings below.
         i.illustrator = "Painter", i.illustration = "bg.png", i.music = "track.ogg";
       },
       {"found multiple music files, using the first one",
        "found multiple illustrations, using the first one"}},
      {"inference: a chart whose top level is an array",
       {{"chart.json", "[1, 2, 3]"}, {"x.png", ""}},
       [](ChartInfo& i) { i.illustration = "x.png"; }},
      {"inference: a META missing its song is no META",
       {{"chart.json", rpe_chart(R"({"name": "N", "level": "L", "charter": "C", "background": "bg.png"})")},
        {"bg.png", ""}},
       [](ChartInfo& i) { i.illustration = "bg.png"; }},
      {"inference: a chart alone",
       {{"only.json", "{\"META\": null}"}},
       [](ChartInfo& i) { i.chart = "only.json"; }},
      {"inference: extensions without regard to case",
       {{"c.PEC", ""}, {"Song.MP3", ""}, {"music.mp3.bak", ""}},
       [](ChartInfo& i) { i.chart = "c.PEC", i.music = "Song.MP3"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The capture is shared by all the cases; without this, a warning from an earlier case could
    // satisfy or fail this one.
    capture.clear();
    auto r = load_dir(c.files);
    ASSERT_TRUE(r) << r.error().one_line();
    // Starting from the default makes the comparison cover the fields a case does not mention:
    // they must have stayed as they were.
    ChartInfo expected;
    c.expect(expected);
    EXPECT_EQ(*r, expected);
    for (auto w : c.warnings) EXPECT_TRUE(warned(w)) << w;
    // The reverse of the check above: it catches warnings that nobody expected, such as one about
    // multiple files where there is a single candidate.
    for (const auto& rec : capture.records()) {
      if (rec.level != tarvo_log::Level::Warn) continue;
      EXPECT_EQ(rec.target, "quil::fs");
      const bool listed = std::find(c.warnings.begin(), c.warnings.end(), *rec.message) != c.warnings.end();
      // The notice is let through everywhere, so that inference cases need not each repeat it in
      // their list.
      EXPECT_TRUE(listed || rec.message == "none of info.yml, info.txt and info.csv is found, inferring")
          << *rec.message;
    }
  }
}

// Being there decides, not being readable: a broken info.yml gives its own error instead of
// falling back to the good info.txt or to inference from chart.json.
TEST_F(InfoLoadTest, TheFirstFileThereDecidesEvenWhenItFails) {
  auto r = load_dir({{"info.yml", "name: [broken\n"}, {"info.txt", "#\nName: Fine\n"}, {"chart.json", "{}"}});
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message(), HasSubstr("at line"));

  // The marker line has to be "#" alone, so info.txt fails here, and the good info.csv behind it
  // is not tried.
  r = load_dir({{"info.txt", "# not the marker\n"}, {"info.csv", "Name\nFine\n"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "expected the first line to be #");
}

TEST_F(InfoLoadTest, OnlyAMissingFileCountsAsAbsent) {
  // A description that cannot be read ends the loading with its error.
  auto r = load_dir({{"info.yml/inside", ""}, {"info.txt", "#\nName: Fine\n"}});
  // The slash in the name makes info.yml a folder, so its name is taken but it cannot be loaded as
  // a file.
  ASSERT_FALSE(r);
  // Only the kind that would mean "absent" is ruled out; which error a folder gives is left open.
  EXPECT_FALSE(r.error().is(ErrorKind::NotFound));

  ScriptedFs fs;
  fs.files = {{"info.txt", "#\nName: Fine\n"}};
  // info.yml is not in `files`, yet its load fails with something other than NotFound. That must
  // stop the search before the good info.txt.
  fs.load_errors.emplace("info.yml", support::Error("CRC error", ErrorKind::InvalidData));
  r = run(load_info(fs));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "CRC error");
}

TEST_F(InfoLoadTest, OversizedDescriptionsAreRefused) {
  std::string big = "#\nName: x\n";
  // The padding is line breaks, which info.txt skips as blank lines, so the text stays well-formed
  // and its size is the only reason to refuse it.
  big.resize(kMaxInfoFileBytes + 1, '\n');
  auto r = load_dir({{"info.txt", big}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(ErrorKind::TooLarge));
  // One byte less is exactly the limit, which is still accepted.
  big.resize(kMaxInfoFileBytes);
  r = load_dir({{"info.txt", big}});
  ASSERT_TRUE(r) << r.error().one_line();
  EXPECT_EQ(r->name, "x");
}

// An entry named ":info" is read before info.yml, so whoever supplies the source can override the
// description in the folder.
TEST_F(InfoLoadTest, ReservedInfoComesFirst) {
  testutil::write_file(dir / "info.yml", "name: From yml\n");
  auto inner = engine::fs::DirFileSystem::open(dir.path());
  // Shows first that the folder alone gives its own info.yml, so the different name further down
  // can only come from the overlay.
  ASSERT_EQ(run(load_info(*inner))->name, "From yml");
  ASSERT_TRUE(inner);
  std::map<std::string, engine::fs::Bytes> files;
  const std::string_view yaml = "name: From the source\n";
  files[":info"] = engine::fs::Bytes(yaml.begin(), yaml.end());
  // The overlay takes over the folder's file system, so `inner` is moved from here and not used
  // again.
  engine::fs::OverlayFileSystem overlay(std::make_unique<engine::fs::DirFileSystem>(std::move(*inner)),
                                        std::move(files));
  auto r = run(load_info(overlay));
  ASSERT_TRUE(r) << r.error().one_line();
  EXPECT_EQ(r->name, "From the source");
}

TEST_F(InfoLoadTest, InferenceFailures) {
  {
    // A chart is the one file that inference cannot do without: the folder with only.json alone
    // loads, while this one, with music but no chart, fails. A name without an extension, like
    // readme, is no candidate.
    auto r = load_dir({{"song.mp3", ""}, {"readme", ""}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "cannot find chart");
  }
  {
    ScriptedFs fs;
    fs.files = {{"chart.json", "{}"}};
    // The default chart.json is there and loads, but inference needs the listing all the same. Its
    // failure gets a message of its own, with the first error kept as root cause.
    fs.list_fails = true;
    auto r = run(load_info(fs));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "cannot list files");
    EXPECT_EQ(r.error().root_cause(), "listing refused");
  }
  {
    ScriptedFs fs;
    fs.files = {{"chart.json", "{}"}};
    // song.mp3 is the default music name. Failing to find out whether it exists is an error, not
    // the same as its being absent.
    fs.exists_errors = {"song.mp3"};
    auto r = run(load_info(fs));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "exists failed");
  }
  {
    ScriptedFs fs;
    fs.files = {{"chart.json", rpe_chart(kFullMeta)}};
    // This name occurs only in META, so the failure shows that the chart was read and its
    // background looked up.
    fs.exists_errors = {"bg.png"};
    auto r = run(load_info(fs));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "exists failed");
  }
  {
    ScriptedFs fs;
    fs.files = {{"a.json", "{}"}};
    // chart.json is not there, so a.json is picked from the listing and then read for its META. A
    // failure of that read is passed on unchanged.
    fs.load_errors.emplace("a.json", support::Error("read failed", ErrorKind::Io));
    auto r = run(load_info(fs));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "read failed");
  }
}

TEST_F(InfoLoadTest, InferenceCompletesADescriptionFromElsewhere) {
  ScriptedFs fs;
  // z.mp3 comes before a.mp3 so that "first" can only mean first in the listing, not first by
  // name. track.ogg, META's song, is left out on purpose.
  fs.files = {{"z.mp3", ""}, {"chart.json", rpe_chart(kFullMeta)}, {"a.mp3", ""}, {"bg.png", ""}};
  ChartInfo info;
  info.name = "Kept";
  info.chart = "missing.json";
  // `info` is completed in place; the result only tells whether that worked.
  auto r = run(infer_info(fs, info, false));
  ASSERT_TRUE(r) << r.error().one_line();
  EXPECT_EQ(info.name, "Kept");  // texts stay without fill_from_meta
  // Still the default level: META's "IN Lv.14" was not taken over.
  EXPECT_EQ(info.level, "UK Lv.10");
  // The description named missing.json, which does not exist, so the listed chart replaces it.
  EXPECT_EQ(info.chart, "chart.json");
  EXPECT_EQ(info.illustration, "bg.png");  // META background is there
  EXPECT_EQ(info.music, "z.mp3");          // META song is not: the first listed one
  EXPECT_TRUE(warned("found multiple music files, using the first one"));
  EXPECT_FALSE(warned("found multiple illustrations"));
}

TEST(InfoInference, CandidatesAndKinds) {
  tarvo_log::LogCapture capture;
  std::optional<std::string> slot;
  set_inferred_field("charts", slot, "a.json");
  // The same name offered twice is no conflict and must stay silent; only a different name warns,
  // and even then the first one stays.
  set_inferred_field("charts", slot, "a.json");
  EXPECT_TRUE(capture.records().empty());
  set_inferred_field("charts", slot, "b.json");
  EXPECT_EQ(slot, "a.json");
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "found multiple charts, using the first one"));

  // Only what follows the last dot counts, in any case: music.mp3.bak is a "bak" and has no kind.
  // "mp3" has no dot at all and "a." nothing after it, while ".png" counts although nothing stands
  // before the dot.
  const std::pair<std::string_view, std::optional<InfoFileKind>> kinds[] = {
      {"a.pec", InfoFileKind::Chart},
      {"a.JSON", InfoFileKind::Chart},
      {"a.flac", InfoFileKind::Music},
      {"a.aac", InfoFileKind::Music},
      {"a.Wav", InfoFileKind::Music},
      {"a.jpeg", InfoFileKind::Illustration},
      {"a.avif", InfoFileKind::Illustration},
      {"a.ppm", InfoFileKind::Illustration},
      {"a.webp", InfoFileKind::Illustration},
      {"music.mp3.bak", std::nullopt},
      {"mp3", std::nullopt},
      {".png", InfoFileKind::Illustration},
      {"a.", std::nullopt},
      {"a.mp4", std::nullopt},
  };
  for (const auto& [name, kind] : kinds) EXPECT_EQ(info_file_kind(name), kind) << name;
}

TEST(RpeMeta, ReadingTheMetaBlock) {
  auto full = chart::parse::find_rpe_meta(rpe_chart(kFullMeta));
  ASSERT_TRUE(full);
  // The order here is that of the fields: name, level, background, charter, composer,
  // illustration, song.
  EXPECT_EQ(*full, (chart::parse::RPEMeta{"Track", "IN Lv.14", "bg.png", "C", "M", "Painter", "track.ogg"}));

  auto value = support::json::read_value(R"({"name": "n", "level": "l", "background": "b", "charter": "c",
                                             "composer": null, "song": "s"})");
  ASSERT_TRUE(value);
  auto bare = chart::parse::read_rpe_meta(*value);
  ASSERT_TRUE(bare) << bare.error().message();
  // A null composer and a missing illustration both read as empty; the other five texts are
  // required.
  EXPECT_FALSE(bare->composer || bare->illustration);

  // A META may also be an array, its values taken in field order: the sixth is the illustration,
  // and null again leaves the composer empty.
  auto positional = support::json::read_value(R"(["n", "l", "b", "c", null, "i", "s"])");
  EXPECT_EQ(chart::parse::read_rpe_meta(*positional)->illustration, "i");

  auto missing = chart::parse::read_rpe_meta(*support::json::read_value(R"({"name": "n", "level": "l"})"));
  ASSERT_FALSE(missing);
  // charter and song are missing too; the error names the first gap in field order.
  EXPECT_THAT(missing.error().message(), HasSubstr("missing field `background`"));
  // A number is not turned into text, even where its digits would do as a name.
  auto wrong = chart::parse::read_rpe_meta(*support::json::read_value(
      R"({"name": 1, "level": "l", "background": "b", "charter": "c", "song": "s"})"));
  EXPECT_FALSE(wrong);

  // No META: not JSON, not an object, no member, a META of another kind, bytes that are no text,
  // a broken chart after the META.
  for (std::string text : {std::string("144\nbp 0 144\n"), std::string("[{\"META\": {}}]"), std::string("{}"),
                           std::string("{\"META\": \"x\"}"), rpe_chart(kFullMeta) + "\xff",
                           std::string("{\"META\": ") + std::string(kFullMeta) + ", \"x\": [}",
                           std::string("\xEF\xBB\xBF") + rpe_chart(kFullMeta)}) {
    // Three of these texts hold the complete META and still give none, because of a stray byte at
    // the end, a broken member after it, or a byte order mark in front. The whole text has to be
    // sound JSON.
    EXPECT_FALSE(chart::parse::find_rpe_meta(text)) << text;
  }
}

}  // namespace

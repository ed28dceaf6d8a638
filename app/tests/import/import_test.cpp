/*
 * Runs chart imports against temporary folders and zip archives written on the spot, then checks
 * the chart handed back, the description on disk, the folders left behind and the closing of the
 * archive. The fixture holds the data root, the runtime that drives the coroutines and a fake
 * reader whose list of texts shows whether a chart was read. One test leaves the fake out, so the
 * import uses its own reader. The chart step is also tested alone over an in-memory source that
 * records its loads. The last tests cover how local paths open their sources and how warnings
 * become text.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/charts/import.h"
#include "app/scene/l10n.h"
#include "service/testing/run.h"
#include "common/temp_dir.h"
#include "engine/testing/zip_writer.h"
#include "support/runtime.h"

namespace stdfs = std::filesystem;
using app_test::read_file;
using app_test::TempDir;
using app_test::write_file;
using engine::testing::ZipEntry;
using tarvo::scene::ImportedChart;
using tarvo::scene::ImportOptions;
using tarvo::scene::ImportWarnings;
using tarvo::scene::OwnedFile;
using tarvo::testing::run_on;
using testing::ElementsAre;

namespace {

// An RPE chart text (it holds "META"); the fake reader below looks for the marker words.
std::string rpe(std::string_view name, std::string_view markers = "") {
  // Doubled braces are literal braces to fmt. Name and markers go in unescaped, so neither may
  // hold a quote or a backslash. The markers land in a key of their own: rpe("M", "broken") ends
  // in "x":"broken".
  return fmt::format(
      R"({{"META":{{"name":"{}","level":"IN Lv.13","background":"bg.png","charter":"ch","song":"song.ogg"}},)"
      R"("judgeLineList":[],"x":"{}"}})",
      name, markers);
}

// Stands in for the RPE reader: "eased" and "attach" in the text raise the warnings,
// "broken" is a text it refuses. It notes every text it is given.
struct FakeRpeReader {
  // Shared, because scan() hands out a callable with its own copy of this pointer. The texts it
  // notes inside an import therefore stay visible to the test through the fixture's reader.
  std::shared_ptr<std::vector<std::string>> texts = std::make_shared<std::vector<std::string>>();
  tarvo::scene::RpeChartScan scan() const {
    return [texts = texts](std::string_view text) -> support::Result<ImportWarnings> {
      // Noted before the marker check, so a refused text counts as read too.
      texts->emplace_back(text);
      if (text.find("broken") != std::string_view::npos) return support::fail("expected value at line 1");
      // The order is speed_event, then attach_ui; a text with "eased" alone gives {true, false}.
      return ImportWarnings{text.find("eased") != std::string_view::npos,
                            text.find("attach") != std::string_view::npos};
    };
  }
};

// GoogleTest builds a new fixture for each test, so a test starts with an empty folder. The cases
// of a table inside one test share that folder and the reader's list.
class ImportTest : public testing::Test {
 protected:
  ImportTest() { root_.set(dir_.path().string()); }

  OwnedFile archive(const std::vector<ZipEntry>& entries) {
    return archive_bytes(engine::testing::write_zip(entries));
  }
  // Writes the bytes under a new number each time (archive-1.zip, archive-2.zip) so that cases in
  // one test do not overwrite each other. The bytes need not be a zip; the failure test passes
  // plain text.
  OwnedFile archive_bytes(const std::string& bytes) {
    const auto path = dir_ / fmt::format("archive-{}.zip", ++archives_);
    write_file(path, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    // Only the number is kept here, while ownership goes to the returned OwnedFile. Tests use it
    // later to ask whether the descriptor is still open, and must not close it themselves.
    last_fd_ = fd;
    return OwnedFile(fd);
  }

  support::Result<ImportedChart> import(OwnedFile file) {
    // The options carry a pointer to root_, not a copy. That holds because run_on gives back the
    // finished result before the fixture can go away.
    ImportOptions options{&root_, reader_.scan()};
    return run_on(rt_, tarvo::scene::import_chart_file(std::move(file), std::move(options)));
  }

  stdfs::path custom() const { return dir_ / "data/charts/custom"; }
  // Lists every entry, files included, in no fixed order. The error_code overload turns a missing
  // folder into an empty list, which matters when an import fails before the folder was made.
  std::vector<std::string> custom_folders() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(custom(), ec)) out.push_back(e.path().filename().string());
    return out;
  }
  // Reads the description from disk instead of trusting the one in memory. local_path is relative
  // to data/charts, so "custom/<uuid>" leads to data/charts/custom/<uuid>/info.yml.
  chart::ChartInfo written_info(const ImportedChart& chart) const {
    return support::must(
        chart::read_chart_info(read_file(dir_ / "data/charts" / chart.chart.local_path / "info.yml")),
        "written info.yml");
  }

  // Declared first, so it is built before the constructor body reads its path and destroyed last,
  // after the runtime and the data root.
  TempDir dir_;
  tarvo::DataRoot root_;
  support::Runtime rt_;
  FakeRpeReader reader_;
  int archives_ = 0;
  int last_fd_ = -1;
};

TEST_F(ImportTest, ArchivesImportWithTheirDescriptionCompleted) {
  // One import per case. For the two optional switches, nullopt means the written info.yml leaves
  // the key out, which differs from an explicit false.
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string name;                   // of the written description
    std::optional<std::int32_t> id;     // of the chart handed back
    std::optional<bool> rpe_170_speed;  // as written
    std::optional<bool> attach_ui_fix;
    ImportWarnings warnings;
    std::size_t rpe_reads;           // texts the RPE reader was given
    std::vector<std::string> files;  // at the top of the folder
  };
  // When the description leaves useAttachUiFix out, true is written back, even for a chart that is
  // not RPE; a missing useRpe170Speed stays missing. Only when both are set is the reading
  // skipped: the case that sets just useRpe170Speed still reads the chart once and gets both
  // warnings.
  const std::vector<Case> cases = {
      {"a folder wrapping every entry is left out",
       {{"Song/"}, {"Song/info.yml", "name: Wrapped\nchart: chart.json\n"}, {"Song/chart.json", rpe("Meta")}},
       "Wrapped",
       std::nullopt,
       std::nullopt,
       true,
       {},
       1,
       {"chart.json", "info.yml"}},
      {"without an info file the description is inferred, texts from META",
       {{"chart.json", rpe("From Meta")}, {"song.ogg", "o"}},
       "From Meta",
       std::nullopt,
       std::nullopt,
       true,
       {},
       1,
       {"chart.json", "info.yml", "song.ogg"}},
      {"an info.txt leaves the texts to META too",
       {{"info.txt", "#\nName: Txt\nChart: chart.json\n"}, {"chart.json", rpe("Meta Wins")}},
       "Meta Wins",
       std::nullopt,
       std::nullopt,
       true,
       {},
       1,
       {"chart.json", "info.txt", "info.yml"}},
      {"the description's id is kept",
       {{"info.yml", "id: 42\nname: Online\n"}, {"chart.json", rpe("Meta")}},
       "Online",
       42,
       std::nullopt,
       true,
       {},
       1,
       {"chart.json", "info.yml"}},
      {"both switches set: written back as they are, the chart is not read",
       {{"info.yml", "name: Set\nuseRpe170Speed: true\nuseAttachUiFix: false\n"},
        {"chart.json", rpe("Meta", "eased attach")}},
       "Set",
       std::nullopt,
       true,
       false,
       {},
       0,
       {"chart.json", "info.yml"}},
      {"the RPE reader's findings are the warnings",
       {{"info.yml", "name: Warn\nuseRpe170Speed: false\n"}, {"chart.json", rpe("Meta", "eased attach")}},
       "Warn",
       std::nullopt,
       false,
       true,
       {true, true},
       1,
       {"chart.json", "info.yml"}},
      {"a chart of another format raises none and is not given to the RPE reader",
       {{"info.yml", "name: Pec\nchart: a.pec\n"}, {"a.pec", "120\nbp 0 120\n# eased attach\n"}},
       "Pec",
       std::nullopt,
       std::nullopt,
       true,
       {},
       0,
       {"a.pec", "info.yml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list outlives each import, so without this rpe_reads would also count the texts of
    // earlier cases.
    reader_.texts->clear();
    auto got = import(archive(c.entries));
    ASSERT_TRUE(got) << got.error().one_line();
    // "custom/" and the folder's own name, a lower-case UUID.
    ASSERT_TRUE(got->chart.local_path.starts_with("custom/"));
    // 7 is the length of "custom/", checked just above.
    const std::string uuid = got->chart.local_path.substr(7);
    // Parsing and printing again must give the same text, so a folder name that parses but is
    // spelled another way fails here.
    EXPECT_EQ(support::must(support::Uuid::from_text(uuid), "uuid").to_text(), uuid);
    EXPECT_EQ(got->chart.info.name, c.name);
    EXPECT_EQ(got->chart.info.id, c.id);
    EXPECT_EQ(got->chart.record, std::nullopt);
    EXPECT_FALSE(got->chart.played_unlock);
    EXPECT_EQ(got->warn_speed_event, c.warnings.speed_event);
    EXPECT_EQ(got->warn_attach_ui, c.warnings.attach_ui);
    EXPECT_EQ(reader_.texts->size(), c.rpe_reads);
    // The name is checked twice, in the chart handed back and in the file, since either could be
    // completed without the other.
    const chart::ChartInfo info = written_info(*got);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.use_rpe_170_speed, c.rpe_170_speed);
    EXPECT_EQ(info.use_attach_ui_fix, c.attach_ui_fix);
    std::vector<std::string> files;
    for (const auto& e : stdfs::directory_iterator(custom() / uuid))
      files.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted; the expected lists in the
    // table must be sorted as well.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
  }
}

TEST_F(ImportTest, AFailedImportLeavesNoFolderAndSaysWhy) {
  // The message is the outermost text of the error and the cause is the one below it. A null
  // pointer leaves that part unchecked, so wording that comes from the zip layer is not pinned
  // here.
  struct Case {
    const char* what;
    std::optional<std::vector<ZipEntry>> entries;  // none: a file that is no archive
    const char* message;                           // nullptr: any
    const char* cause;                             // nullptr: none; "*": any
  };
  const std::vector<Case> cases = {
      {"not an archive", std::nullopt, nullptr, nullptr},
      {"a description that does not read",
       std::vector<ZipEntry>{{"info.yml", "name: [\n"}, {"chart.json", rpe("M")}}, "Failed to load info.",
       "*"},
      {"no chart file", std::vector<ZipEntry>{{"info.yml", "name: Lonely\n"}, {"song.ogg", "o"}},
       "Invalid chart.", "cannot find chart"},
      {"an RPE text its reader refuses", std::vector<ZipEntry>{{"chart.json", rpe("M", "broken")}},
       "Failed to parse chart JSON.", "expected value at line 1"},
      {"an entry that climbs out", std::vector<ZipEntry>{{"../x.json", rpe("M")}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without entries becomes a file of plain text. An empty entry list would be something
    // else: a valid zip with nothing in it.
    auto got = import(c.entries ? archive(*c.entries) : archive_bytes("plain text, no zip"));
    ASSERT_FALSE(got);
    const auto chain = got.error().chain();
    if (c.message) {
      EXPECT_EQ(chain[0], c.message);
    }
    if (c.cause) {
      // Fatal on purpose, because chain[1] is read next and does not exist for an error without a
      // cause.
      ASSERT_GE(chain.size(), 2u) << got.error().one_line();
      if (std::string_view(c.cause) != "*") {
        EXPECT_EQ(chain[1], c.cause);
      }
    }
    // F_GETFD fails with -1 on a number that is not open. This must come before the folder listing
    // below, since the kernel gives the lowest free number to the next file opened.
    EXPECT_EQ(::fcntl(last_fd_, F_GETFD), -1) << "the archive is closed";
    // The cases share one data root, so a leftover from one case would fail the later ones too.
    // Plain files are listed as well, so an entry that landed beside the import's own folder would
    // show.
    EXPECT_THAT(custom_folders(), testing::IsEmpty());
  }
  EXPECT_FALSE(stdfs::exists(dir_ / "data/charts/x.json"));
}

// A chart of the RPE reader with one line of the given keys.
std::string real_rpe(std::string_view line_keys) {
  // line_keys is pasted right after "isCover":1 inside the line object, so it must be empty or
  // begin with a comma, as in ,"eventLayers":[].
  return fmt::format(
      R"({{"META":{{"offset":0,"name":"Real","level":"IN Lv.1","background":"bg.png","charter":"c","song":"s.ogg"}},)"
      R"("BPMList":[{{"bpm":120,"startTime":[0,0,1]}}],)"
      R"("judgeLineList":[{{"Name":"l","Texture":"line.png","isCover":1{}}}]}})",
      line_keys);
}

// Gives the inside of an event layer without its braces, which the caller adds. The first event
// stays at 1 with easing 1; the second goes from 1 to 2 with the easing under test, so it alone
// decides the warning.
std::string speed_layer(int easing) {
  return fmt::format(
      R"("speedEvents":[{{"start":1,"end":1,"startTime":[0,0,1],"endTime":[1,0,1],"easingType":1}},)"
      R"({{"start":1,"end":2,"startTime":[1,0,1],"endTime":[2,0,1],"easingType":{}}}])",
      easing);
}

TEST_F(ImportTest, TheChartReaderFindsTheWarnings) {
  struct Case {
    const char* what;
    std::string chart;
    ImportWarnings warnings;
  };
  // Easing 1 raises nothing, while 2 and 3 do. The null in the second case shows that an empty
  // layer is passed over and the layer after it is still examined. An attachUI key is enough for
  // the other warning, whatever the events are.
  const std::vector<Case> cases = {
      {"linear speed events", real_rpe(",\"eventLayers\":[{" + speed_layer(1) + "}]"), {false, false}},
      {"an eased speed event", real_rpe(",\"eventLayers\":[null,{" + speed_layer(2) + "}]"), {true, false}},
      {"a line attached to the pause button",
       real_rpe(",\"eventLayers\":[{\"alphaEvents\":[]}],\"attachUI\":\"pause\""),
       {false, true}},
      {"both",
       real_rpe(",\"eventLayers\":[{" + speed_layer(3) + "}],\"attachUI\":\"combonumber\""),
       {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The options name no scan, so the import falls back to its own chart reader and not to the
    // fixture's fake.
    auto got = run_on(
        rt_, tarvo::scene::import_chart_file(archive({{"chart.json", c.chart}}), ImportOptions{&root_}));
    ASSERT_TRUE(got) << got.error().one_line();
    EXPECT_EQ(got->warn_speed_event, c.warnings.speed_event);
    EXPECT_EQ(got->warn_attach_ui, c.warnings.attach_ui);
    EXPECT_EQ(got->chart.info.name, "Real");
  }
  // A text the reader refuses (no tempo list) ends the import with its message as the cause.
  std::string broken = real_rpe(",\"eventLayers\":[]");
  // 9 is the length of "BPMList" with its two quotes. Keys are matched by exact case, so renaming
  // it to "bpmList" is the same as leaving the tempo list out.
  broken.replace(broken.find("\"BPMList\""), 9, "\"bpmList\"");
  auto refused =
      run_on(rt_, tarvo::scene::import_chart_file(archive({{"chart.json", broken}}), ImportOptions{&root_}));
  ASSERT_FALSE(refused);
  const auto chain = refused.error().chain();
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0], "Failed to parse chart JSON.");
  EXPECT_THAT(std::string(chain[1]), testing::HasSubstr("BPMList"));
}

// The chart step of the import over a source of its own, which shows what is read.
class RecordingFs final : public engine::fs::FileSystem {
 public:
  explicit RecordingFs(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  // Holds the path of each load in order, also of those that fail. Questions to exists() are not
  // noted.
  std::vector<std::string> reads;

  // The path is taken by value so that it lives in the coroutine's frame; a reference could dangle
  // once the caller's string is gone.
  asio::awaitable<support::Result<engine::fs::Bytes>> load_file(std::string path) override {
    reads.push_back(path);
    auto it = files_.find(path);
    if (it == files_.end())
      co_return support::fail("No such file or directory", support::ErrorKind::NotFound);
    co_return engine::fs::Bytes(it->second.begin(), it->second.end());
  }
  asio::awaitable<support::Result<bool>> exists(std::string path) override {
    co_return files_.contains(path);
  }
  support::Result<std::vector<std::string>> list_root() override { return std::vector<std::string>{}; }
  // A clone gets the files but an empty list of reads, so loads made through it would not show up
  // in the original.
  std::unique_ptr<engine::fs::FileSystem> clone_box() const override {
    return std::make_unique<RecordingFs>(files_);
  }

 private:
  std::map<std::string, std::string> files_;
};

TEST(ChartWarnings, TheChartFileAndItsJsonTwin) {
  support::Runtime rt;
  FakeRpeReader reader;
  // The description is passed by reference because the step fills in its switches; the checks
  // further down read them from the same object.
  auto step = [&](RecordingFs& fs, chart::ChartInfo& info) {
    return run_on(rt, tarvo::scene::chart_warnings(fs, info, reader.scan()));
  };

  // A ".pec" name falls back to the ".json" beside it; the case of ".pec" must match.
  RecordingFs twin({{"a.json", rpe("M", "attach")}});
  chart::ChartInfo info;
  info.chart = "a.pec";
  auto found = step(twin, info);
  ASSERT_TRUE(found) << found.error().one_line();
  EXPECT_TRUE(found->attach_ui);
  // The named file is tried first and the twin only after that load has failed.
  EXPECT_THAT(twin.reads, ElementsAre("a.pec", "a.json"));

  // "a.PEC" has an a.json beside it and still fails, since its ending does not match by case.
  // "missing.json" shows that a name with another ending gets no second try.
  for (const char* name : {"a.PEC", "missing.json"}) {
    RecordingFs fs({{"a.json", rpe("M")}});
    info.chart = name;
    auto missing = step(fs, info);
    ASSERT_FALSE(missing) << name;
    EXPECT_THAT(missing.error().chain(), ElementsAre("Failed to load chart", "Cannot find chart file"))
        << name;
    EXPECT_THAT(fs.reads, ElementsAre(name));
  }

  // A description that names RPE sends any bytes to the reader, malformed ones replaced.
  RecordingFs raw({{"c.json", std::string("{\"x\":\"\xff\"}")}});
  // The earlier steps may have filled in switches. Starting from a blank description makes sure
  // the values checked below were set by this step.
  info = {};
  info.chart = "c.json";
  info.format = chart::ChartFormat::Rpe;
  reader.texts->clear();
  ASSERT_TRUE(step(raw, info));
  ASSERT_EQ(reader.texts->size(), 1u);
  // The byte FF can never occur in UTF-8, so it arrives as EF BF BD, the encoding of U+FFFD: one
  // byte in, three out. In both literals the escaped quote after the hex digits also ends the
  // escape.
  EXPECT_EQ(reader.texts->front(), "{\"x\":\"\xEF\xBF\xBD\"}");
  EXPECT_EQ(info.use_attach_ui_fix, true);
  EXPECT_EQ(info.use_rpe_170_speed, std::nullopt);

  // Both switches set: nothing is read.
  RecordingFs untouched({});
  // The description still names c.json, which this source lacks. A load would fail, so success is
  // already a sign that none took place.
  info.use_rpe_170_speed = false;
  info.use_attach_ui_fix = false;
  auto settled = step(untouched, info);
  ASSERT_TRUE(settled);
  EXPECT_FALSE(settled->speed_event || settled->attach_ui);
  EXPECT_TRUE(untouched.reads.empty());
  // An explicit false is kept; the default of true is only for a missing value.
  EXPECT_EQ(info.use_attach_ui_fix, false);
}

// Sets or clears the immutable flag, which even root cannot remove past.
bool set_immutable(const stdfs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // The flags are read first and only the immutable bit is changed, so the file keeps its others.
  // Either ioctl can fail, on a file system without such flags or for a user without the
  // privilege, and the result is then false.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

TEST_F(ImportTest, AFailedCleanUpKeepsTheImportsError) {
  // The reader runs while the import's folder exists: it pins a file there, then refuses.
  std::optional<stdfs::path> pinned;
  // Takes the place of the chart reader, and is called after the archive was unpacked, so
  // chart.json is already there to pin. pinned is set only if the flag took hold, which later
  // decides between checking and skipping.
  ImportOptions options{&root_, [&](std::string_view) -> support::Result<ImportWarnings> {
                          for (const auto& e : stdfs::directory_iterator(custom()))
                            if (set_immutable(e.path() / "chart.json", true))
                              pinned = e.path() / "chart.json";
                          return support::fail("unexpected end");
                        }};
  auto got =
      run_on(rt_, tarvo::scene::import_chart_file(archive({{"chart.json", rpe("M")}}), std::move(options)));
  if (!pinned) GTEST_SKIP() << "this file system or user cannot set the immutable flag";
  // Cleared before the first assertion that can end the test, or the fixture could not remove its
  // temporary folder.
  set_immutable(*pinned, false);
  ASSERT_FALSE(got);
  // These are the reader's texts alone: the failed removal neither replaces them nor adds a line.
  EXPECT_THAT(got.error().chain(), ElementsAre("Failed to parse chart JSON.", "unexpected end"));
  // The folder stayed: its removal failed.
  EXPECT_THAT(custom_folders(), testing::SizeIs(1));
}

TEST_F(ImportTest, ImportIntoAFolderThatIsNoFolder) {
  write_file(dir_ / "plain", "x");
  // An existing file and a path that does not exist get the same answer.
  for (const stdfs::path& folder : {dir_ / "plain", dir_ / "missing"}) {
    ImportOptions options{&root_, {}};
    auto got =
        run_on(rt_, tarvo::scene::import_chart_into(folder.string(), "custom/x",
                                                    archive({{"chart.json", rpe("M")}}), std::move(options)));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().one_line(), "not dir");
    // The archive was closed on this path too.
    EXPECT_EQ(::fcntl(last_fd_, F_GETFD), -1);
  }
}

TEST_F(ImportTest, LocalPathsOpenTheirSources) {
  // A built-in chart reads the song's assets under its own names.
  engine::fs::set_assets_folder(dir_ / "assets");
  write_file(dir_ / "assets/res/song/demo/hard.json", "chart bytes");
  write_file(dir_ / "assets/res/song/demo/music", "music bytes");
  write_file(dir_ / "assets/res/song/demo/cover", "cover bytes");
  // A decoy: the song's own info.yml must not be used, because the description comes from the
  // value set below.
  write_file(dir_ / "assets/res/song/demo/info.yml", "name: not this");
  chart::ChartInfo builtin;
  builtin.name = "Built In";
  tarvo::scene::builtin_chart_info().set(builtin);

  auto fs = tarvo::scene::chart_fs(":demo:hard.json", root_);
  ASSERT_TRUE(fs) << fs.error().one_line();
  // Turns a failed load into text such as "error: not found", so that contents and failures can be
  // compared the same way.
  auto read = [&](engine::fs::FileSystem& source, const char* name) -> std::string {
    auto bytes = run_on(rt_, source.load_file(name));
    return bytes ? std::string(bytes->begin(), bytes->end()) : "error: " + bytes.error().one_line();
  };
  // ":chart" leads to the file named in the path, here hard.json; ":music" and ":illu" lead to the
  // song's music and cover files.
  EXPECT_EQ(read(**fs, ":chart"), "chart bytes");
  EXPECT_EQ(read(**fs, ":music"), "music bytes");
  EXPECT_EQ(read(**fs, ":illu"), "cover bytes");
  EXPECT_EQ(support::must(chart::read_chart_info(read(**fs, ":info")), "info").name, "Built In");
  // Names on disk do not work here, even for files that exist, and neither does ":cover", since
  // the picture is called ":illu".
  for (const char* name : {"info.yml", "hard.json", ":cover", ""}) {
    EXPECT_EQ(read(**fs, name), "error: not found") << name;
    EXPECT_FALSE(*run_on(rt_, (*fs)->exists(name))) << name;
  }
  // False although ":chart" loads above, so for this source exists() does not tell whether
  // load_file() will succeed.
  EXPECT_FALSE(*run_on(rt_, (*fs)->exists(":chart")));
  auto info = run_on(rt_, chart::load_info(**fs));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "Built In");
  // The chart file name may hold colons of its own.
  auto colons = tarvo::scene::chart_fs(":demo:a:b", root_);
  ASSERT_TRUE(colons);
  // Only the first colon after the leading one splits: ":demo:a:b" is song "demo" and chart "a:b".
  // There is no such file, so opening the source does not check that the chart exists.
  EXPECT_EQ((*colons)->as_any<tarvo::scene::BuiltinChartFs>()->chart(), "a:b");

  // A folder below the charts folder.
  write_file(dir_ / "data/charts/custom/abc/chart.json", "{}");
  auto folder = tarvo::scene::chart_fs("custom/abc", root_);
  ASSERT_TRUE(folder) << folder.error().one_line();
  EXPECT_EQ(read(**folder, "chart.json"), "{}");

  // A built-in path needs a song and a chart, neither of which may lead out of its folder: ":demo"
  // has no chart, "::x" has an empty song, and ".." or a slash in the song is refused. Plain paths
  // are checked separately, which is why the last two errors differ.
  const std::pair<const char*, const char*> refused[] = {
      {":demo", "invalid built-in chart path"},
      {":", "invalid built-in chart path"},
      {":..:hard.json", "invalid built-in chart path"},
      {":demo:../../x", "invalid built-in chart path"},
      {":de/mo:x", "invalid built-in chart path"},
      {"::x", "invalid built-in chart path"},
      {"custom/../../x", "path traversal"},
      {"C:\\x", "prefix inside dir"},
  };
  for (const auto& [path, error] : refused) {
    auto got = tarvo::scene::chart_fs(path, root_);
    ASSERT_FALSE(got) << path;
    EXPECT_EQ(got.error().one_line(), error) << path;
  }
}

TEST(ChartImportWarnings, OneLinePerWarning) {
  const std::string speed = "- " + tarvo::scene::module_l10n().format("warning-new-speed-event").str();
  const std::string attach = "- " + tarvo::scene::module_l10n().format("warning-attach-ui").str();
  // Checks real wording once. The comparisons below build both sides from the same lookup, so they
  // alone would not notice a missing translation.
  ASSERT_TRUE(speed.starts_with("- This chart uses the speed event easing"));
  EXPECT_EQ(tarvo::scene::chart_import_warnings(true, true), speed + "\n" + attach);
  EXPECT_EQ(tarvo::scene::chart_import_warnings(true, false), speed);
  EXPECT_EQ(tarvo::scene::chart_import_warnings(false, true), attach);
  // No warnings gives no text at all, not an empty string.
  EXPECT_EQ(tarvo::scene::chart_import_warnings(false, false), std::nullopt);
}

}  // namespace

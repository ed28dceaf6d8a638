// The edit save, overwrite and verification jobs on a local chart's folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/scene/song/edit.h"
#include "chart/info.h"
#include "fixture.h"
#include "platform/fd.h"
#include "play/scene/loading.h"
#include "support/sha256.h"

namespace {

using namespace cftest;
using ui::ChartInfoEdit;

// Drives save_chart_edit, overwrite_chart and verify_chart on the fixture's runtime and judges
// them by what is left on disk. The save tests write a folder with write_chart, read its
// description back into a ChartInfoEdit, change that edit and hand it to save. Files a player
// would pick are written to a separate temporary directory, so a file found in the chart folder
// must have been brought there by the job. The permission test is a plain table and needs neither
// folder nor runtime.
class Edit : public ChartFiles {
 protected:
  // Walks the folder recursively, so subfolders and their contents are listed too. Iteration order
  // is unspecified, hence the sort: two lists taken at different times can then be compared with
  // ==. A missing folder makes the iterator throw.
  std::vector<std::string> files_of(const std::string& local_path) {
    std::vector<std::string> names;
    for (const auto& e : stdfs::recursive_directory_iterator(charts / local_path))
      names.push_back(e.path().lexically_relative(charts / local_path).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Here permission is handed to the job as given, not worked out from the chart's uploader. A
  // test that wants a refusal has to pass false itself.
  support::Result<tarvo::scene::LoadedChart> save(const std::string& local_path, ChartInfoEdit edit,
                                                  bool permission = true) {
    return run(tarvo::scene::save_chart_edit(local_path, std::move(edit), play::scene::default_illustration(),
                                             permission));
  }
  support::testing::TempDir outside;
};

TEST(EditPermission, OnlyTheUploaderOfAnUploadedChartReplacesItsChartFile) {
  struct Case {
    std::optional<std::int32_t> id, uploader, me;
    bool created;
    bool allowed;
  };
  // With an id present, a creation time is needed and uploader must equal me. Two absent values
  // count as equal, so {5, none, none} passes, while 42 against none does not.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, false, true},  // never uploaded
      {5, 42, 42, true, true},
      {5, 7, 42, true, false},    // another uploader's
      {5, 42, 42, false, false},  // no creation time
      {5, std::nullopt, std::nullopt, true, true},
      {5, 42, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    tarvo::data::BriefChartInfo info;
    info.id = c.id;
    info.uploader = c.uploader;
    // Only the presence of a creation time varies between the cases, so a value-initialised one
    // will do.
    if (c.created) info.created = support::UtcTime{};
    EXPECT_EQ(tarvo::scene::chart_edit_permission(info, c.me), c.allowed)
        << c.id.value_or(-1) << " " << c.uploader.value_or(-1) << " " << c.me.value_or(-1) << " "
        << c.created;
  }
}

TEST_F(Edit, ChangedTextsWriteTheDescriptionAlone) {
  write_chart("custom/t", info_yml("before"));
  // Taken before the save: an unchanged write time shows that the music was not even rewritten
  // with the same bytes, which comparing contents would miss.
  const auto music_before = stdfs::last_write_time(charts / "custom/t/song.wav");
  auto before = files_of("custom/t");
  ChartInfoEdit edit(info_at("custom/t"));
  edit.info.name = "after";
  edit.info.composer = "someone";
  auto saved = save("custom/t", std::move(edit));
  ASSERT_TRUE(saved.has_value()) << saved.error().one_line();
  EXPECT_EQ(info_at("custom/t").name, "after");
  EXPECT_EQ(info_at("custom/t").composer, "someone");
  // The same list before and after means that the save neither dropped a file nor left a temporary
  // one behind.
  EXPECT_EQ(files_of("custom/t"), before);
  EXPECT_EQ(stdfs::last_write_time(charts / "custom/t/song.wav"), music_before);
  EXPECT_EQ(saved->info.name, "after");
  EXPECT_EQ(saved->local_path, "custom/t");
}

TEST_F(Edit, PickedFilesGoUnderTheDescriptionsNames) {
  // This folder starts without bg.png or unlock.mp4, though the description already names bg.png.
  // Both must be created by the save, while song.wav must be replaced.
  write_chart("custom/m", info_yml("m"));
  write_file(outside / "New Tune.wav", music(25));
  write_file(outside / "art.png", "picture");
  write_file(outside / "intro video.mp4", "video");
  ChartInfoEdit edit(info_at("custom/m"));
  edit.music = (outside / "New Tune.wav").string();
  edit.illustration = (outside / "art.png").string();
  edit.unlock_video = (outside / "intro video.mp4").string();
  edit.enable_unlock_video = true;
  auto saved = save("custom/m", std::move(edit));
  ASSERT_TRUE(saved.has_value()) << saved.error().one_line();
  // The old song lasts 20 s and the picked one 25 s, so equal sizes can't come from the old file
  // staying in place.
  EXPECT_EQ(stdfs::file_size(charts / "custom/m/song.wav"), stdfs::file_size(outside / "New Tune.wav"));
  EXPECT_EQ(support::testing::read_file(charts / "custom/m/bg.png"), "picture");
  EXPECT_EQ(support::testing::read_file(charts / "custom/m/unlock.mp4"), "video");
  EXPECT_FALSE(stdfs::exists(charts / "custom/m/New Tune.wav"));

  // With the switch off the picked video stays outside.
  ChartInfoEdit off(info_at("custom/m"));
  off.unlock_video = (outside / "intro video.mp4").string();
  off.enable_unlock_video = false;
  // The first save put this file here. It has to go before the second save, or the check below
  // would find the old copy.
  stdfs::remove(charts / "custom/m/unlock.mp4");
  ASSERT_TRUE(save("custom/m", std::move(off)).has_value());
  EXPECT_FALSE(stdfs::exists(charts / "custom/m/unlock.mp4"));
}

TEST_F(Edit, ADownloadedChartOfAnotherUploaderKeepsItsChartFile) {
  write_chart("download/30", info_yml("theirs", "id: 30\nuploader: 7\n"), 20, "original");
  write_file(outside / "mine.json", "replaced");
  write_file(outside / "other.wav", music(21));

  ChartInfoEdit chart(info_at("download/30"));
  chart.chart = (outside / "mine.json").string();
  // Without permission, picking a chart file fails the save. The second half of the test passes
  // the same false with only a name and music changed, and that goes through.
  auto refused = save("download/30", std::move(chart), false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Online charts can't be edited.");
  EXPECT_EQ(support::testing::read_file(charts / "download/30/chart.json"), "original");

  ChartInfoEdit music_and_text(info_at("download/30"));
  music_and_text.info.name = "renamed";
  music_and_text.music = (outside / "other.wav").string();
  ASSERT_TRUE(save("download/30", std::move(music_and_text), false).has_value());
  EXPECT_EQ(info_at("download/30").name, "renamed");
  // 21 s of music against the original 20 s, so the size tells the two apart.
  EXPECT_EQ(stdfs::file_size(charts / "download/30/song.wav"), stdfs::file_size(outside / "other.wav"));
}

TEST_F(Edit, SaveFailures) {
  write_chart("custom/f", info_yml("f"));
  struct Case {
    const char* what;
    std::string local_path;
    std::optional<std::string> music;
    std::optional<float> preview_end;
    std::string message;
  };
  // The folder's music lasts write_chart's default 20 s, so a preview end of 40 s lies past it.
  const Case cases[] = {
      {"no folder", "custom/none", std::nullopt, std::nullopt, "not dir"},
      {"a picked file that is gone", "custom/f", (outside / "gone.wav").string(), std::nullopt,
       "Failed to import external file."},
      {"a preview past the music", "custom/f", std::nullopt, 40.0f, "Preview time out of bounds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read from custom/f in each case, as info_at needs a real description. For the missing folder
    // only the path given to save differs.
    ChartInfoEdit edit(info_at("custom/f"));
    edit.music = c.music;
    edit.info.preview_end = c.preview_end;
    auto saved = save(c.local_path, std::move(edit));
    ASSERT_FALSE(saved.has_value());
    EXPECT_THAT(saved.error().message(), ::testing::HasSubstr(c.message));
  }
}

TEST_F(Edit, OverwriteKeepsThePathAndTheOnlineIdentity) {
  write_chart("download/31",
              info_yml("old",
                       "id: 31\nuploader: 42\ncreated: 2024-03-01T12:00:00Z\nupdated: 2024-03-02T12:00:00Z\n"
                       "chartUpdated: 2024-03-03T12:00:00Z\n"),
              20, "old chart");
  // The archive has no such file, so its absence afterwards shows that the folder is replaced as a
  // whole and not merged.
  write_file(charts / "download/31/old-only.txt", "old");
  const chart::ChartInfo before = info_at("download/31");
  // The archive claims id 999 and uploader 1. Neither may survive: the chart must keep 31 and 42.
  write_file(outside / "new.zip", chart_archive(info_yml("new", "id: 999\nuploader: 1\n"), 22, "new chart"));

  auto loaded = run(tarvo::scene::overwrite_chart("download/31", (outside / "new.zip").string(),
                                                  play::scene::default_illustration(), 31, 42));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().one_line();
  const chart::ChartInfo after = info_at("download/31");
  EXPECT_EQ(after.name, "new");
  EXPECT_EQ(after.id, 31);
  EXPECT_EQ(after.uploader, 42);
  // The archive's description has none of the three times, so they can only match if the job
  // carries them over from the old description.
  EXPECT_EQ(after.created, before.created);
  EXPECT_EQ(after.updated, before.updated);
  EXPECT_EQ(after.chart_updated, before.chart_updated);
  EXPECT_EQ(support::testing::read_file(charts / "download/31/chart.json"), "new chart");
  EXPECT_FALSE(stdfs::exists(charts / "download/31/old-only.txt"));
  EXPECT_EQ(loaded->local_path, "download/31");
  // The call throws when the path is missing, so this line also relies on the custom folder
  // existing after the overwrite.
  EXPECT_TRUE(stdfs::is_empty(charts / "custom"));
  // Neither the fresh folder nor the old one set aside is left.
  std::vector<std::string> downloads;
  for (const auto& e : stdfs::directory_iterator(charts / "download"))
    downloads.push_back(e.path().filename().string());
  EXPECT_THAT(downloads, ::testing::ElementsAre("31"));
}

TEST_F(Edit, AnArchiveThatFailsToImportLeavesTheOldChart) {
  write_chart("download/32", info_yml("old", "id: 32\nuploader: 42\n"), 20, "old chart");
  const auto before = files_of("download/32");
  // An empty string stands for no archive at all, the other for a file that exists but can't be
  // read as a zip.
  for (const std::string& archive : {std::string("not a zip"), std::string()}) {
    SCOPED_TRACE(archive.empty() ? "no such file" : "not a zip");
    const stdfs::path path = outside / "bad.zip";
    // Clears what the first pass wrote, so that the second really finds no file. Removing a
    // missing file is no error.
    stdfs::remove(path);
    if (!archive.empty()) write_file(path, archive);
    auto loaded = run(tarvo::scene::overwrite_chart("download/32", path.string(),
                                                    play::scene::default_illustration(), 32, 42));
    ASSERT_FALSE(loaded.has_value());
    if (archive.empty()) {
      EXPECT_EQ(loaded.error().message(), "cannot open file");
    }
    EXPECT_EQ(files_of("download/32"), before);
    EXPECT_EQ(support::testing::read_file(charts / "download/32/chart.json"), "old chart");
    // SetUp emptied the charts folder and this test writes only below download, so custom may not
    // exist. That is asked first because is_empty throws on a missing path.
    EXPECT_TRUE(!stdfs::exists(charts / "custom") || stdfs::is_empty(charts / "custom"));
  }
}

TEST_F(Edit, VerificationComparesTheChartFilesChecksum) {
  write_chart("custom/local", info_yml("local"));
  auto local = run(tarvo::scene::verify_chart("custom/local", std::nullopt));
  ASSERT_TRUE(local.has_value());
  EXPECT_TRUE(*local);
  // Without an id the answer is true and no request is made.
  EXPECT_TRUE(api.requests().empty());

  write_chart("download/33", info_yml("online", "id: 33\n"), 20, "the chart bytes");
  for (const bool ok : {true, false}) {
    // Routed anew in each pass, so the same address answers true first and false second.
    api.route("GET", std::string(kApi) + "/chart/33/verify-cksum",
              closing(200, ok ? R"({"ok":true})" : R"({"ok":false})"));
    auto verified = run(tarvo::scene::verify_chart("download/33", 33));
    // A mismatch is a successful result holding false. An error is kept for an answer that can't
    // be used, as at the end of the test.
    ASSERT_TRUE(verified.has_value()) << verified.error().one_line();
    EXPECT_EQ(*verified, ok);
  }
  const auto asked = api.requests_to(std::string(kApi) + "/chart/33/verify-cksum");
  ASSERT_EQ(asked.size(), 2u);
  // The checksum is the SHA-256, in hex, of the bytes of chart.json alone. Changing the music or
  // description would not alter it.
  EXPECT_EQ(asked[0].query, "checksum=" + support::sha256_hex(std::string_view("the chart bytes")));

  // An answer without "ok" must be an error and not be taken for a failed check.
  api.route("GET", std::string(kApi) + "/chart/33/verify-cksum", closing(200, R"({"fine":true})"));
  EXPECT_FALSE(run(tarvo::scene::verify_chart("download/33", 33)).has_value());
}

}  // namespace

// The main scene's start-up over an assets folder of small stand-in files.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/icons.h"
#include "app/kit/helpers.h"
#include "app/kit/slots.h"
#include "chart/core/resource.h"
#include "fixture.h"
#include "framework/context.h"
#include "framework/image.h"
#include "support/sha256.h"
#include "support/testing/temp_dir.h"

namespace main_test {
namespace {

namespace stdfs = std::filesystem;
using support::testing::read_file;
using support::testing::write_file;

// Plays the font shipped with the app: the fixture copies it to bold.ttf in the assets. It differs
// from the font below, so the checksum tells which of the two was loaded.
constexpr const char* kBuiltinBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDownloadedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The assets folder, texture slots and font slots are shared by the whole process. The fixture
// therefore resets them on both sides of a test, so neither an earlier test nor a later one is
// affected.
class MainSceneResources : public MainSceneTest {
 public:
  MainSceneResources() {
    auto png = [&](const std::string& name) {
      // Some names contain a folder, such as rank/V.png, and the export needs that folder to
      // exist.
      stdfs::create_directories((assets.path() / name).parent_path());
      ASSERT_TRUE(framework::Image::gen_image_color(2, 2, framework::WHITE)
                      .export_png((assets.path() / name).string()));
    };
    // Entries without a file name are skipped, as there is no picture to make for them.
    for (std::string_view icon : tarvo::icons::kIconFiles)
      if (!icon.empty()) png(std::string(icon));
    for (const char* rank : chart::core::RANK_ICON_FILES) png(rank);
    png("user.png");
    png("multiplayer.png");
    write_file(assets / "bold.ttf", read_file(kBuiltinBold));
    framework::set_assets_folder(assets.path().string());
    tarvo::scene::set_background_texture(engine::SharedTexture());
    tarvo::scene::set_back_icon_texture(engine::SharedTexture());
    tarvo::page::reset_font_slots_for_tests();
    std::error_code ec;
    // The overload with an error code does not throw, and the file is usually not there.
    stdfs::remove(data_folder() / "bold.ttf", ec);
  }
  ~MainSceneResources() override {
    framework::set_assets_folder(previous_assets.value_or(""));
    tarvo::scene::clear_texture_slots();
    tarvo::page::reset_font_slots_for_tests();
    std::error_code ec;
    stdfs::remove(data_folder() / "bold.ttf", ec);
  }

  // Polls the start-up by hand, without a frame loop. The limit of 1000 polls makes a load that
  // never finishes fail at the `done()` check and not hang the test run.
  support::Result<std::unique_ptr<tarvo::scene::MainScene>> load() {
    auto font = std::make_shared<const std::vector<std::uint8_t>>(tarvo::testing::read_ui_font());
    auto task = tarvo::scene::MainScene::load_resources(font);
    for (int i = 0; i < 1000 && !task.poll(); ++i) {
    }
    EXPECT_TRUE(task.done());
    return task.take_result();
  }

  support::testing::TempDir assets;
  // Initialised before the constructor's body runs, so it holds the folder from before the fixture
  // switched to its own. The destructor puts that one back.
  std::optional<std::string> previous_assets = framework::current_assets_folder();
};

TEST_F(MainSceneResources, TheBoldFontIsTheDownloadedOneWhenItParses) {
  const std::string builtin = support::sha256_hex(read_file(kBuiltinBold));
  const struct {
    const char* what;
    // No value means that no file is written, while an empty string means a file of zero bytes.
    // The two take different paths but must both end at the built-in font.
    std::optional<std::string> downloaded;  // "data/bold.ttf"
    std::string checksum;
  } cases[] = {
      {"a real font", read_file(kDownloadedBold), support::sha256_hex(read_file(kDownloadedBold))},
      {"an empty file is passed over", std::string(), builtin},
      {"no file", std::nullopt, builtin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The slots and the file would otherwise carry over from the previous case, and "no file"
    // could pass or fail on the font of an earlier row.
    tarvo::page::reset_font_slots_for_tests();
    std::error_code ec;
    stdfs::remove(data_folder() / "bold.ttf", ec);
    if (c.downloaded) write_file(data_folder() / "bold.ttf", *c.downloaded);
    // Leaves only the records of the coming load for the check on log levels.
    harness.log.clear();
    auto made = load();
    ASSERT_TRUE(made) << made.error().one_line();
    EXPECT_EQ(tarvo::page::bold_font_cksum(), c.checksum);
    for (const auto& record : harness.log.records())
      EXPECT_LT(record.level, tarvo_log::Level::Warn)
          << "a font passed over is not mentioned: " << record.message.value_or("");
    // The record is ready for its first page: nothing runs, nothing waits.
    const auto& scene = **made;
    EXPECT_TRUE(scene.pages.empty());
    EXPECT_FALSE(scene.import_task || scene.batch_task || scene.deeplink_download || scene.deeplink_opening ||
                 scene.pending_scene || scene.batch_pending || scene.mp_pos_save_at);
    EXPECT_EQ(scene.mp_button_pos, (std::array<float, 2>{0, 0}));
    EXPECT_TRUE(scene.song_opener) << "chart links and pages open the song scene";
    EXPECT_FALSE(scene.shared.fader.running());
    EXPECT_FLOAT_EQ(scene.shared.fader.duration, 0.7f);
    EXPECT_FLOAT_EQ(scene.shared.fader.distance, 0.2f);
  }
}

TEST_F(MainSceneResources, AMissingAssetEndsTheStartUpWithItsFileError) {
  for (const char* name : {"rank/V.png", "user.png", "multiplayer.png"}) {
    SCOPED_TRACE(name);
    // Kept so that it can be written back at the end of the round. Without that the next round
    // would lack two files, and the error might name the wrong one.
    const std::string kept = read_file(assets / name);
    stdfs::remove(assets / name);
    auto made = load();
    ASSERT_FALSE(made);
    // The error has to name the missing file, with its folder where it has one.
    EXPECT_NE(made.error().one_line().find(name), std::string::npos) << made.error().one_line();
    write_file(assets / name, kept);
  }
}

TEST_F(MainSceneResources, TheButtonPositionFile) {
  // The accepted form is strict: two finite numbers and one comma. A space after the comma, a
  // final newline or a third number refuses the whole text, so no half of a position is used.
  const struct {
    const char* text;
    std::array<float, 2> pos;
  } cases[] = {
      {"0.5,-0.25", {0.5f, -0.25f}},
      {"-1,0.125", {-1.0f, 0.125f}},
      {"0.5, -0.25", {0, 0}},
      {"0.5,-0.25\n", {0, 0}},
      {"1,2,3", {0, 0}},
      {"0.5", {0, 0}},
      {"", {0, 0}},
      {",", {0, 0}},
      // Floats in the standard syntax, but a button there could never be reached.
      {"nan,0", {0, 0}},
      {"inf,1", {0, 0}},
      {"0,-inf", {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = tarvo::scene::parse_mp_pos(c.text);
    // A refused text gives no value, which is turned into the centre here, the same place the
    // start-up falls back to.
    EXPECT_EQ(parsed.value_or(std::array<float, 2>{0, 0}), c.pos);
  }
  // The start-up reads the file; without one the button sits at the centre.
  write_file(data_folder() / "mp-pos", "0.5,-0.25");
  auto made = load();
  ASSERT_TRUE(made);
  EXPECT_EQ((*made)->mp_button_pos, (std::array<float, 2>{0.5f, -0.25f}));
  // Removed for the second load, which has to fall back to the centre, and so that no later test
  // finds the position.
  stdfs::remove(data_folder() / "mp-pos");
  made = load();
  ASSERT_TRUE(made);
  EXPECT_EQ((*made)->mp_button_pos, (std::array<float, 2>{0, 0}));
}

}  // namespace
}  // namespace main_test

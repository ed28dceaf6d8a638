/*
 * Checks a resource pack from its description text up to the finished pack. The first tests parse
 * and verify descriptions, colours and hold atlases without loading files. The PackLoad tests fill
 * an in-memory file map, run the whole load against it and compare both the result and the log of
 * reads, which shows the order of the steps and where a failing load stopped. Each load clears
 * that log first, so it describes the latest load only.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "chart/testing/draw_harness.h"
#include "chart/core/respack.h"
#include "chart/testing/resource.h"

namespace {

using chart::core::ResourcePack;
using chart::core::ResPackInfo;
using drawtest::bytes_of;
using drawtest::MemoryFs;
using framework::Color;
using testing::ElementsAre;
using testing::HasSubstr;

// Holds just the required keys and ends in a newline, so a case can append further keys. Its atlas
// fits the 30-pixel hold pictures of PackLoad: 10 + 10 leaves a body of 10 rows.
const std::string BASE =
    "name: Pack\nauthor: Someone\nhitFx: [4, 2]\nholdAtlas: [10, 10]\nholdAtlasMH: [10, 10]\n";

// The outcome of reading and checking a description: "" when it passes, else the error.
std::string check(const std::string& text) {
  // Errors of read get a "parse: " prefix and those of verify do not, so a case also pins down
  // which of the two steps refuses the text.
  auto info = ResPackInfo::read(text);
  if (!info) return "parse: " + info.error().one_line();
  auto ok = info->verify();
  return ok ? "" : ok.error().one_line();
}

TEST(ResPackInfoRead, KeysFormsAndChecks) {
  const std::string name100(100, 'a');
  std::string name102;
  // This is 34 x 3 = 102 bytes but only 34 characters. Its refusal, beside the 100 letters that
  // pass, shows that the limit counts bytes.
  for (int i = 0; i < 34; ++i) name102 += "\xE6\x97\xA5";  // 34 three-byte characters
  // The product of hitFx is bounded: 128 x 80 = 10240 passes and 10241 x 1 does not. 65536 x 65536
  // would be 0 in 32 bits and must still be refused. Numbers too large for their field, such as
  // 70000 in holdAtlas, already fail in read. The case with both an empty name and a long
  // description shows that the name is checked first.
  struct Case {
    std::string text;
    std::string expect;  // "" passes; otherwise a part of the error
  } cases[] = {
      {BASE, ""},
      {"", "parse: missing field `name`"},
      {"~\n", "parse: missing field `name`"},
      {"- a\n", "parse: invalid type"},
      {"Name: x\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n",
       "parse: missing field `name`"},
      {"name: x\nhitFx: [1, 1]\n", "parse: missing field `author`"},
      {"name: x\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [1, 1]\n", "parse: missing field `holdAtlasMH`"},
      {BASE + "name: again\n", "parse: duplicate field `name`"},
      {"name: " + name100 + "\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n", ""},
      {"name: " + name102 + "\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n",
       "name too long"},
      {"name: ''\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\ndescription: " +
           std::string(1001, 'd') + "\n",
       "empty name"},
      {BASE + "description: " + std::string(1000, 'd') + "\n", ""},
      {BASE + "description: " + std::string(1001, 'd') + "\n", "description too long"},
      {"name: x\nauthor: y\nhitFx: [128, 80]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n", ""},
      {"name: x\nauthor: y\nhitFx: [0, 4]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n", "Invalid hit_fx"},
      {"name: x\nauthor: y\nhitFx: [10241, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n", "Invalid hit_fx"},
      {"name: x\nauthor: y\nhitFx: [65536, 65536]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n",
       "Invalid hit_fx"},
      {"name: x\nauthor: y\nhitFx: [1, 1, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n", "parse:"},
      {"name: x\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [70000, 1]\nholdAtlasMH: [1, 1]\n", "parse:"},
      {"name: x\nauthor: y\nhitFx: [0b10, +3]\nholdAtlas: [0o7, 0x1F]\nholdAtlasMH: [1, 1]\n", ""},
      {BASE + "colorPerfect: 0x1FFFFFFFF\n", "parse:"},
      {BASE + "hitFxScale: .inf\n", "Invalid hitFxScale"},
      {BASE + "hitFxDuration: .nan\n", "Invalid hitFxDuration"},
      {BASE + "hitFxDuration: -0.5\n", "Invalid hitFxDuration"},
      {BASE + "hitFxDuration: 0\n", ""},
  };
  for (const auto& c : cases) {
    // Some texts hold a description of 1000 characters or more, so the trace is cut short.
    SCOPED_TRACE(c.text.substr(0, 120));
    const std::string got = check(c.text);
    // An empty expectation needs an exact comparison, since every string contains the empty one
    // and HasSubstr would accept any error.
    if (c.expect.empty())
      EXPECT_EQ(got, "");
    else
      EXPECT_THAT(got, HasSubstr(c.expect));
  }
}

TEST(ResPackInfoRead, ValuesAndDefaults) {
  auto info = ResPackInfo::read(
      "name: x\nauthor: y\nhitFx: [0b10, +3]\nholdAtlas: [0o7, 0x1F]\nholdAtlasMH: [1, 2]\n"
      "HitFxRotate: true\nholdRepeat: true\ncolorGood: 0xFF0000\n");
  ASSERT_TRUE(info) << info.error().one_line();
  // 0b10 reads as 2 and +3 as 3; below, 0o7 is 7 and 0x1F is 31.
  EXPECT_EQ(info->hit_fx, (std::array<std::uint32_t, 2>{2, 3}));
  EXPECT_EQ(info->hold_atlas, (std::array<std::uint16_t, 2>{7, 31}));
  EXPECT_FALSE(info->hit_fx_rotate);  // the key's case differs: skipped
  EXPECT_TRUE(info->hold_repeat);
  // From here to the description, the keys are absent from the text and the defaults show.
  EXPECT_EQ(info->hit_fx_duration, 0.5f);
  EXPECT_EQ(info->hit_fx_scale, 1.0f);
  EXPECT_TRUE(info->hit_fx_tinted);
  EXPECT_EQ(info->description, "");
  EXPECT_EQ(info->perfect_color(), (Color{1.0f, 236 / 255.0f, 159 / 255.0f, 225 / 255.0f}));
  EXPECT_EQ(info->good_color(), (Color{1, 0, 0, 1}));  // an alpha byte of 0 is opaque
}

TEST(ResPackInfoColors, AlphaByteAndTinting) {
  // Alpha sits in the top byte with red next: 0x80 gives 128 / 255, while 0 stands for opaque, so
  // a plain six-digit colour is fully visible.
  EXPECT_EQ(chart::core::pack_color(0x80FF0000u), (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(chart::core::pack_color(0x00FFFFFFu), (Color{1, 1, 1, 1}));
  ResPackInfo info = chart::testing::test_pack_info();
  info.color_perfect = 0x80112233u;
  EXPECT_EQ(info.fx_perfect_color(), info.perfect_color());
  // Without tinting the effect is plain opaque white, and even the alpha of 0x80 set above is
  // dropped.
  info.hit_fx_tinted = false;
  EXPECT_EQ(info.fx_perfect_color(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(info.fx_good_color(), (Color{1, 1, 1, 1}));
}

// The two atlas parts together must stay below the height: 30 + 20 = 50 fits into 51 but not into
// 50. 65535 + 10 would wrap to 9 in 16 bits and seem to fit, so that case requires a wider sum.
TEST(NoteSkinVerify, TheBodyKeepsARow) {
  struct Case {
    std::array<std::uint16_t, 2> atlas;
    std::uint32_t height;
    bool ok;
  } cases[] = {{{30, 20}, 51, true}, {{30, 20}, 50, false}, {{65535, 10}, 65535, false}, {{0, 0}, 1, true}};
  for (const auto& c : cases) {
    chart::core::NoteSkin skin = chart::testing::test_pack().note_skin;
    skin.hold = chart::testing::fake_texture(7, 16, c.height);
    skin.hold_atlas = c.atlas;
    auto r = skin.verify();
    EXPECT_EQ(r.has_value(), c.ok) << c.atlas[0] << "+" << c.atlas[1] << " of " << c.height;
    if (!r) {
      EXPECT_EQ(r.error().message(), "Invalid atlas");
    }
  }
}

// ---- loading -------------------------------------------------------------------------------

class PackLoad : public drawtest::HeadlessTest {
 protected:
  // FailuresInTheirOrder also calls this before each case. It assigns the standard files again,
  // which restores erased or spoiled ones, but it does not clear the map, so a name added by a
  // case stays.
  void SetUp() override {
    HeadlessTest::SetUp();
    for (const char* n : {"click", "hold", "flick", "drag"}) {
      files()[std::string(n) + ".png"] = drawtest::png_of_size(8, n == std::string("hold") ? 30 : 4);
      files()[std::string(n) + "_mh.png"] = drawtest::png_of_size(8, n == std::string("hold") ? 30 : 4);
    }
    files()["hit_fx.png"] = drawtest::png_of_size(16, 8);
    files()["info.yml"] = bytes_of(BASE);
    // The lengths differ so that a test can tell which file ended up as which sound. The bytes are
    // WAV under .ogg names, so these loads rely on the decoder going by content.
    files()["click.ogg"] = drawtest::wav(100);
    files()["drag.ogg"] = drawtest::wav(200);
    files()["flick.ogg"] = drawtest::wav(300);
    files()["ending.ogg"] = drawtest::wav(400);
  }
  std::map<std::string, engine::fs::Bytes>& files() { return shared->files; }
  support::Result<ResourcePack> load() {
    shared->reads.clear();
    return drawtest::run_frames(ResourcePack::load(std::make_unique<MemoryFs>(shared)));
  }
  // Shared with the MemoryFs given to load, so the fixture can change the files before a load and
  // still read the log after it.
  std::shared_ptr<MemoryFs::Shared> shared = std::make_shared<MemoryFs::Shared>();
};

TEST_F(PackLoad, ReadsInOrderAndBuildsThePack) {
  auto pack = load();
  ASSERT_TRUE(pack) << pack.error().one_line();
  EXPECT_THAT(shared->reads, ElementsAre("info.yml", "click.png", "hold.png", "flick.png", "drag.png",
                                         "click_mh.png", "hold_mh.png", "flick_mh.png", "drag_mh.png",
                                         "hit_fx.png", "click.ogg", "drag.ogg", "flick.ogg", "ending.ogg"));
  EXPECT_EQ(pack->info.name, "Pack");
  EXPECT_EQ(pack->note_skin.hold.height(), 30);
  EXPECT_EQ(pack->hit_fx.width(), 16);
  EXPECT_EQ(pack->sfx_click.frame_count(), 100u);
  EXPECT_EQ(pack->ending.frame_count(), 400u);
  EXPECT_FALSE(pack->note_skin.hold_body);
  EXPECT_FALSE(pack->note_skin_mh.hold_body);
}

TEST_F(PackLoad, FailuresInTheirOrder) {
  struct Case {
    std::string what;
    // Spoils the freshly restored files for one case.
    std::function<void(std::map<std::string, engine::fs::Bytes>&)> change;
    // Left empty where only the failure and the last read matter.
    std::string error;      // the outermost message
    std::string last_read;  // the file read last
  } cases[] = {
      {"no info.yml", [](auto& f) { f.erase("info.yml"); }, "Missing info.yml", "info.yml"},
      {"empty info.yml", [](auto& f) { f["info.yml"] = {}; }, "missing field `name`", "info.yml"},
      {"info.yml not UTF-8", [](auto& f) { f["info.yml"] = bytes_of(BASE + "author: \xff\n"); }, "UTF-8",
       "info.yml"},
      {"bad grid",
       [](auto& f) {
         // The description is verified before any picture is read, so info.yml is the last read.
         f["info.yml"] =
             bytes_of("name: x\nauthor: y\nhitFx: [0, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [1, 1]\n");
       },
       "Invalid hit_fx", "info.yml"},
      {"no drag_mh.png", [](auto& f) { f.erase("drag_mh.png"); }, "Missing drag_mh.png", "drag_mh.png"},
      {"undecodable flick.png", [](auto& f) { f["flick.png"] = bytes_of("not a picture"); }, "", "flick.png"},
      {"plain atlas too tall",
       [](auto& f) {
         // 15 + 15 = 30 leaves no row of the 30-pixel hold picture. The check comes once the four
         // plain pictures are read, before any _mh one.
         f["info.yml"] =
             bytes_of("name: x\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [15, 15]\nholdAtlasMH: [1, 1]\n");
       },
       "Invalid atlas", "drag.png"},
      {"bad MH atlas before the missing hit_fx.png",
       [](auto& f) {
         // Two faults at once: the _mh atlas, 20 + 10 = 30, is checked before hit_fx.png is looked
         // for, so its error is the one reported.
         f.erase("hit_fx.png");
         f["info.yml"] =
             bytes_of("name: x\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [1, 1]\nholdAtlasMH: [20, 10]\n");
       },
       "Invalid atlas", "drag_mh.png"},
      {"no hit_fx.png", [](auto& f) { f.erase("hit_fx.png"); }, "Missing hit_fx.png", "hit_fx.png"},
      {"undecodable click.ogg before a good click.wav",
       [](auto& f) {
         // Only a missing file leads on to the next extension. One that is there but cannot be
         // decoded ends the load, and click.wav is not tried.
         f["click.ogg"] = bytes_of("not a sound");
         f["click.wav"] = drawtest::wav(10);
       },
       "", "click.ogg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.change(files());
    auto pack = load();
    ASSERT_FALSE(pack);
    if (!c.error.empty()) {
      EXPECT_THAT(pack.error().message(), HasSubstr(c.error));
    }
    EXPECT_EQ(shared->reads.back(), c.last_read);
  }
}

TEST_F(PackLoad, SoundsFallBackByExtensionThenToTheAssets) {
  support::testing::TempDir assets;
  const auto click = drawtest::wav(777);
  support::testing::write_file(assets.path() / "click.ogg", std::string(click.begin(), click.end()));
  framework::set_assets_folder(assets.path().string());
  // drag.wav is tried before drag.mp3, so the result has 21 frames, not 22. click has no file left
  // under any extension and falls through to the asset with 777.
  files().erase("drag.ogg");
  files()["drag.wav"] = drawtest::wav(21);
  files()["drag.mp3"] = drawtest::wav(22);
  files().erase("click.ogg");
  auto pack = load();
  ASSERT_TRUE(pack) << pack.error().one_line();
  EXPECT_EQ(pack->sfx_click.frame_count(), 777u);
  EXPECT_EQ(pack->sfx_drag.frame_count(), 21u);
  // Seven reads: three tries for click, two for drag and one each for flick and ending. The asset
  // itself is not in this log.
  EXPECT_THAT(
      std::vector<std::string>(shared->reads.end() - 7, shared->reads.end()),
      ElementsAre("click.ogg", "click.wav", "click.mp3", "drag.ogg", "drag.wav", "flick.ogg", "ending.ogg"));

  // With the asset missing too, the asset read's error ends the load.
  files().erase("flick.ogg");
  auto failed = load();
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error().message(), HasSubstr("flick.ogg"));
}

// The body is what the two atlas parts leave of the 30 rows: 30 - 10 - 5 = 15 for the plain skin
// and 30 - 1 - 2 = 27 for the other. The width stays 8.
TEST_F(PackLoad, HoldRepeatCutsBodiesOfBothSkins) {
  files()["info.yml"] = bytes_of(
      "name: x\nauthor: y\nhitFx: [1, 1]\nholdAtlas: [10, 5]\nholdAtlasMH: [1, 2]\nholdRepeat: true\n");
  auto pack = load();
  ASSERT_TRUE(pack) << pack.error().one_line();
  ASSERT_TRUE(pack->note_skin.hold_body && pack->note_skin_mh.hold_body);
  EXPECT_EQ(pack->note_skin.hold_body->width(), 8);
  EXPECT_EQ(pack->note_skin.hold_body->height(), 15);
  EXPECT_EQ(pack->note_skin_mh.hold_body->height(), 27);
  EXPECT_GE(gl.count("glReadPixels"), 2u);
}

}  // namespace

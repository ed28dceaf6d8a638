// The resource-pack page on the page harness: the scan of the installed packs, selection
// and loading, deletion, imports, the preview loop and the hold drawing, and the export.

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "app/page/respack.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "chart/testing/resource.h"
#include "common/respack_files.h"
#include "engine/unzip.h"
#include "support/testing/temp_dir.h"
#include "ui/dialog.h"
#include "ui/file_slot.h"
#include "ui/input.h"

namespace {

namespace tt = tarvo::testing;
namespace rp = tarvo::page::respack;
using rp::ResPackPage;
using testing::ElementsAre;
using testing::HasSubstr;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

std::vector<std::string> names(const ResPackPage& page) {
  std::vector<std::string> out;
  for (const auto& row : page.items) out.push_back(row.name);
  return out;
}

class ResPackTest : public testing::Test {
 protected:
  ResPackTest() {
    data_folder = tt::test_data_folder();
    packs = std::filesystem::path(*tarvo::respack_dir());
    std::filesystem::remove_all(packs);
    std::filesystem::create_directories(packs);
    auto d = tarvo::data::get_data_mut();
    d->respacks.clear();
    d->respack_id = 0;
    d->prefer_reduced_motion = false;
  }
  ~ResPackTest() override { ui::set_program_runner_for_tests({}); }

  void install(const std::string& folder, const std::string& name, std::uint16_t click_w = 8) {
    packtest::write_pack(packs / folder, packtest::info_yml(name), click_w);
  }
  void listed(std::vector<std::string> folders, std::uint64_t id) {
    auto d = tarvo::data::get_data_mut();
    d->respacks = std::move(folders);
    d->respack_id = id;
  }
  std::unique_ptr<ResPackPage> open() {
    auto made = ResPackPage::create(std::make_shared<tarvo::icons::Icons>(), {packtest::dummy_audio});
    EXPECT_TRUE(made) << (made ? "" : made.error().one_line());
    return made ? std::move(*made) : nullptr;
  }
  void draw(ResPackPage& page) {
    auto ui = h.ui();
    ASSERT_TRUE(page.render(ui, h.state()));
  }
  // Updates until the selected row's load has ended.
  void settle(ResPackPage& page) {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page.update(h.state()));
      return !page.items[page.selected].load_job;
    }));
    draw(page);
  }
  bool tap(ResPackPage& page, const ui::ShadowButton& b) {
    EXPECT_TRUE(b.inner.quad);
    if (!b.inner.quad) return false;
    const auto& q = *b.inner.quad;
    bool taken = false;
    for (auto& touch : h.tap({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2})) {
      auto r = page.touch(touch, h.state());
      EXPECT_TRUE(r);
      taken = r && *r;
    }
    return taken;
  }
  tarvo::data::Data saved() {
    auto loaded = tarvo::data::load_data_file(data_folder);
    EXPECT_TRUE(loaded);
    if (!loaded) return {};
    return std::move(loaded->data);
  }
  std::vector<std::string> toast_texts() {
    std::vector<std::string> out;
    for (const auto& t : h.toasts()) out.push_back(t.text);
    return out;
  }

  tt::PageHarness h;
  packtest::AssetsScope assets;
  std::string data_folder;
  std::filesystem::path packs;
};

// ---- Names --------------------------------------------------------------------------------

TEST(PackNames, OnlyOnePlainNameIsAFolder) {
  struct Case {
    std::string name;
    bool plain;
  };
  const std::vector<Case> cases{
      {"mine", true},    {"My Pack (2)", true}, {"パック", true},          {"", false},
      {".", false},      {"..", false},         {"../x", false},           {"..\\..", false},
      {"a/b", false},    {"a\\b", false},       {"/abs", false},           {"C:", false},
      {"C:pack", false}, {"a/", false},         {"\\\\srv\\share", false}, {std::string("x\0y", 3), false},
  };
  const std::filesystem::path root = "/packs";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rp::is_plain_pack_name(c.name), c.plain);
    auto joined = rp::pack_folder(root, c.name);
    ASSERT_EQ(joined.has_value(), c.plain);
    if (c.plain) {
      EXPECT_EQ(*joined, root / c.name);
    }
  }
}

TEST(PackNames, FileNamesLoseTheNineReservedCharacters) {
  EXPECT_EQ(rp::sanitize_file_name("My:Pack/1"), "My_Pack_1");
  EXPECT_EQ(rp::sanitize_file_name("a\"b*c/d:e<f>g?h\\i|j"), "a_b_c_d_e_f_g_h_i_j");
  EXPECT_EQ(rp::sanitize_file_name("パック.v2 (α)"), "パック.v2 (α)");
}

// ---- Construction -------------------------------------------------------------------------

TEST_F(ResPackTest, ScanKeepsReadablePacksInOrderAndSavesTheClampedChoice) {
  install("a", "Pack A");
  install("b", "Pack B");
  packtest::write_pack(packs / "noauthor", packtest::info_yml("No author", std::nullopt));
  std::filesystem::create_directories(packs / "noinfo");
  support::testing::write_file(packs / "file", "not a folder");
  // A valid pack just outside the folder, reachable only by a name that climbs.
  packtest::write_pack(packs.parent_path() / "x", packtest::info_yml("Outside"));
  listed({"a", "gone", "noauthor", "noinfo", "file", "../x", "..", "b"}, 8);

  auto page = open();
  ASSERT_TRUE(page);
  EXPECT_THAT(names(*page), ElementsAre("Default", "Pack A", "Pack B"));
  EXPECT_EQ(page->selected, 2u);
  EXPECT_EQ(page->items[2].path, packs / "b");
  EXPECT_FALSE(page->items[0].path);
  const auto stored = saved();
  EXPECT_THAT(stored.respacks, ElementsAre("a", "b"));
  EXPECT_EQ(stored.respack_id, 2u);
  // Nothing the scan dropped is removed from disk.
  for (const char* kept : {"noauthor", "noinfo", "file", "../x"})
    EXPECT_TRUE(std::filesystem::exists(packs / kept));
  std::filesystem::remove_all(packs.parent_path() / "x");
}

TEST_F(ResPackTest, ChoiceWithinRangeIsKeptAndTheSelectedRowLoads) {
  install("a", "Pack A");
  listed({"a"}, 1);
  auto page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->selected, 1u);
  EXPECT_TRUE(page->items[1].load_job);
  EXPECT_FALSE(page->items[0].load_job);
  settle(*page);
  ASSERT_TRUE(page->items[1].pack);
  EXPECT_EQ(page->items[1].pack->info.name, "Pack A");
  EXPECT_TRUE(page->preview_emitter);
  EXPECT_TRUE(page->preview_sfx);
}

TEST_F(ResPackTest, AnImportedPackHandedToThePageIsAppendedOnce) {
  install("a", "Pack A");
  listed({"a"}, 0);
  auto page = open();
  ASSERT_TRUE(page);
  EXPECT_THAT(names(*page), ElementsAre("Default", "Pack A"));

  install("c", "Pack C");
  auto info = chart::testing::test_pack_info();
  info.name = "Pack C";
  ASSERT_TRUE(page->on_result(rp::ImportedRespack{(packs / "c").string(), info}, h.state()));
  ASSERT_TRUE(page->on_result(std::string("another page's value"), h.state()));
  ASSERT_TRUE(page->update(h.state()));
  EXPECT_THAT(names(*page), ElementsAre("Default", "Pack A", "Pack C"));
  EXPECT_EQ(page->items[2].path, packs / "c");
  EXPECT_EQ(page->selected, 0u);
}

// ---- Selection and loading ----------------------------------------------------------------

TEST_F(ResPackTest, ClickOnARowSelectsSavesAndLoadsItWhileRowsWaitForALoad) {
  install("a", "Pack A");
  install("b", "Pack B", 16);
  listed({"a", "b"}, 0);
  auto page = open();
  ASSERT_TRUE(page);
  draw(*page);
  // The built-in row is still loading: a click on another row is not a selection.
  ASSERT_TRUE(page->items[0].load_job);
  tap(*page, page->items[2].button);
  EXPECT_EQ(page->selected, 0u);
  settle(*page);

  EXPECT_TRUE(tap(*page, page->items[2].button));
  EXPECT_EQ(page->selected, 2u);
  EXPECT_EQ(tarvo::data::get_data()->respack_id, 2u);
  EXPECT_EQ(saved().respack_id, 2u);
  EXPECT_TRUE(page->items[2].load_job);
  settle(*page);
  ASSERT_TRUE(page->items[2].pack);
  EXPECT_EQ(page->items[2].pack->note_skin.click.width(), 16);
  // The built-in pack stays cached; choosing it again hands it back without a read.
  ASSERT_TRUE(page->items[0].pack);
  EXPECT_TRUE(tap(*page, page->items[0].button));
  EXPECT_FALSE(page->items[0].pack);
  ASSERT_TRUE(page->items[0].load_job);
  EXPECT_TRUE(page->items[0].load_job->poll());
}

TEST_F(ResPackTest, AFailedLoadShowsTheErrorKeepsTheSpinnerAndTheSameRowLoadsAgain) {
  install("a", "Pack A");
  listed({"a"}, 0);
  auto page = open();
  ASSERT_TRUE(page);
  settle(*page);
  std::filesystem::remove(packs / "a" / "click.png");
  ASSERT_TRUE(tap(*page, page->items[1].button));
  settle(*page);
  EXPECT_FALSE(page->items[1].pack);
  auto dialog = h.dialog();
  ASSERT_TRUE(dialog);
  EXPECT_THAT((*dialog)->message, HasSubstr("Failed to load respacks."));
  // No info button while nothing is loaded; the row answers again.
  EXPECT_TRUE(tap(*page, page->items[1].button));
  EXPECT_TRUE(page->items[1].load_job);
}

TEST_F(ResPackTest, InfoDialogNamesThePackAndItsListenerAnswersOnlyEventMinusTwo) {
  install("a", "Pack A");
  listed({"a"}, 1);
  auto page = open();
  ASSERT_TRUE(page);
  settle(*page);
  ASSERT_TRUE(tap(*page, page->info_button));
  auto dialog = h.dialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ((*dialog)->message, "Name: Pack A\nCreator: tests\nDescription: about Pack A");
  for (std::int32_t code : {-2, -1, 0, 1}) EXPECT_EQ((*dialog)->listener(**dialog, code), code == -2) << code;
}

// ---- Deletion ------------------------------------------------------------------------------

TEST_F(ResPackTest, ConfirmedDeletionRemovesTheFolderAndSelectsTheRowBefore) {
  install("a", "Pack A");
  install("b", "Pack B");
  listed({"a", "b"}, 2);
  auto page = open();
  ASSERT_TRUE(page);
  settle(*page);
  ASSERT_TRUE(tap(*page, page->delete_button));
  auto dialog = h.dialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ((*dialog)->title, "Delete");
  (*dialog)->listener(**dialog, 1);
  ASSERT_TRUE(page->update(h.state()));
  EXPECT_FALSE(std::filesystem::exists(packs / "b"));
  EXPECT_TRUE(std::filesystem::exists(packs / "a"));
  EXPECT_THAT(names(*page), ElementsAre("Default", "Pack A"));
  EXPECT_EQ(page->selected, 1u);
  EXPECT_THAT(saved().respacks, ElementsAre("a"));
  EXPECT_EQ(saved().respack_id, 1u);
  EXPECT_TRUE(page->items[1].load_job);
  EXPECT_THAT(toast_texts(), ElementsAre("Successfully deleted."));

  // Deleting the only installed pack falls back to the built-in row.
  settle(*page);
  page->delete_confirmed->store(true);
  ASSERT_TRUE(page->update(h.state()));
  EXPECT_FALSE(std::filesystem::exists(packs / "a"));
  EXPECT_EQ(page->selected, 0u);
  EXPECT_TRUE(page->items[0].load_job);
}

TEST_F(ResPackTest, BuiltInRowCannotBeDeletedAndAStaleConfirmationDeletesNothing) {
  install("a", "Pack A");
  listed({"a"}, 0);
  auto page = open();
  ASSERT_TRUE(page);
  settle(*page);
  ASSERT_TRUE(tap(*page, page->delete_button));
  EXPECT_FALSE(h.dialog());
  EXPECT_THAT(toast_texts(), ElementsAre("The built-in respack can't be deleted."));
  // A confirmation asked for another row, arriving after the selection moved to row 0.
  page->delete_confirmed->store(true);
  ASSERT_TRUE(page->update(h.state()));
  EXPECT_TRUE(std::filesystem::exists(packs / "a"));
  EXPECT_EQ(page->items.size(), 2u);
  EXPECT_FALSE(page->delete_confirmed->load());
}

// ---- Preview -------------------------------------------------------------------------------

TEST(PackPreview, LoopFallsForNineTenthsThenHitsOnce) {
  const auto at14 = rp::preview_frame(1.4f);
  EXPECT_EQ(at14.cycle, 0u);
  EXPECT_NEAR(at14.p, 1.556f, 1e-3f);
  const auto at15 = rp::preview_frame(1.5f);
  EXPECT_EQ(at15.cycle, 1u);
  EXPECT_EQ(at15.kind, 1u);  // the drag note starts falling
  EXPECT_NEAR(at15.p, 0.0f, 1e-6f);
  EXPECT_EQ(rp::preview_frame(-3).cycle, 0u);
  EXPECT_EQ(rp::preview_frame(1e30f).cycle, 4294967295u);

  std::uint32_t last = 4294967295u;
  EXPECT_EQ(rp::take_preview_hit(0.85f, last), std::nullopt);  // still falling
  EXPECT_EQ(rp::take_preview_hit(1.4f, last), 0u);             // the click hit
  EXPECT_EQ(rp::take_preview_hit(1.45f, last), std::nullopt);
  EXPECT_EQ(last, 0u);
}

TEST_F(ResPackTest, PreviewHitsOnceInTheFirstFrameAfterTheLanding) {
  auto page = open();
  ASSERT_TRUE(page);
  settle(*page);
  ASSERT_TRUE(page->preview_emitter);
  const auto spawned = [&] { return page->preview_emitter->fx_emitter.particles().spawn_counter; };
  std::vector<std::uint64_t> counts;
  for (float t : {0.5f, 1.4f, 1.45f, 1.5f, 2.0f, 2.45f}) {
    h.clock.t = t;
    draw(*page);
    counts.push_back(spawned());
  }
  EXPECT_LT(counts[0], counts[1]);  // t = 1.4: the click hit
  EXPECT_EQ(counts[1], counts[2]);  // once
  EXPECT_EQ(counts[2], counts[4]);  // the drag note falls
  EXPECT_LT(counts[4], counts[5]);  // and lands
  EXPECT_EQ(page->last_hit_cycle, 1u);
}

TEST(PackPreview, OneHitPerCycleAtAnyFrameRate) {
  for (int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    std::uint32_t last = 4294967295u;
    std::vector<std::uint32_t> kinds;
    for (int frame = 0; frame <= 15 * fps; ++frame)
      if (auto kind = rp::take_preview_hit(static_cast<float>(frame) / static_cast<float>(fps), last))
        kinds.push_back(*kind);
    EXPECT_THAT(kinds, ElementsAre(0, 1, 2, 0, 1, 2, 0, 1, 2, 0));
  }
}

TEST(PackHolds, SlicesAndBodyOfThePlainCompactAndRepeatForms) {
  auto pack = chart::testing::test_pack();  // hold 256 × 512, atlas [10, 10]
  pack.note_skin.hold_body = chart::testing::fake_texture(130, 256, 64);
  const framework::Rect r{0.1f, 0.2f, 0.16f, 0.5f};
  const float h1 = 0.16f * 10 / 256;
  struct Case {
    const char* form;
    bool repeat, compact;
    framework::Rect top, bottom, body_source;
    bool body_image;
  };
  const std::vector<Case> cases{
      {"plain",
       false,
       false,
       {0.1f, 0.2f - h1, 0.16f, h1},
       {0.1f, 0.7f, 0.16f, h1},
       {0, 10, 256, 492},
       false},
      {"compact",
       false,
       true,
       {0.1f, 0.2f - h1 / 2, 0.16f, h1},
       {0.1f, 0.7f - h1 / 2, 0.16f, h1},
       {0, 10, 256, 492},
       false},
      {"repeat",
       true,
       false,
       {0.1f, 0.2f - h1, 0.16f, h1},
       {0.1f, 0.7f, 0.16f, h1},
       {0, 0, 256, 1.0f / 0.16f * 0.5f * 256},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const auto slices = rp::hold_slices(r, 1.0f, pack.note_skin, c.repeat, c.compact);
    ASSERT_EQ(slices.size(), 3u);
    const auto near = [](framework::Rect a, framework::Rect b) {
      EXPECT_NEAR(a.x, b.x, 1e-4f);
      EXPECT_NEAR(a.y, b.y, 1e-4f);
      EXPECT_NEAR(a.w, b.w, 1e-3f);
      EXPECT_NEAR(a.h, b.h, 1e-3f);
    };
    near(slices[0].source, {0, 0, 256, 10});
    near(slices[0].dest, c.top);
    near(slices[1].source, {0, 502, 256, 10});
    near(slices[1].dest, c.bottom);
    near(slices[2].source, c.body_source);
    near(slices[2].dest, r);
    EXPECT_EQ(slices[2].body, c.body_image);
  }
}

TEST(PackHolds, DrawnThroughTheTransformAsTexturedQuads) {
  tt::PageHarness h;
  auto pack = chart::testing::test_pack();
  auto ui = h.ui();
  ui.dx(0.5f);
  h.reset_batch();
  ResPackPage::render_hold(ui, {0.1f, 0.2f, 0.16f, 0.5f}, pack.note_skin, false, false);
  const auto v = h.batched();
  ASSERT_EQ(v.size(), 12u);
  // The body: the last quad, moved by the transform, showing the hold's middle rows.
  float min_x = 9, max_x = -9, min_v = 9, max_v = -9;
  for (std::size_t i = 8; i < 12; ++i) {
    min_x = std::min(min_x, v[i].position[0]);
    max_x = std::max(max_x, v[i].position[0]);
    min_v = std::min(min_v, v[i].uv[1]);
    max_v = std::max(max_v, v[i].uv[1]);
  }
  const auto body = ui.rect_to_global({0.1f, 0.2f, 0.16f, 0.5f});
  EXPECT_NEAR(min_x, body.x, 1e-4f);
  EXPECT_NEAR(max_x, body.x + body.w, 1e-4f);
  EXPECT_NEAR(min_v, 10.0f / 512, 1e-4f);
  EXPECT_NEAR(max_v, 502.0f / 512, 1e-4f);
}

// ---- Export --------------------------------------------------------------------------------

class ResPackExportTest : public ResPackTest {
 protected:
  // The save dialog answers `chosen` at once.
  void answer_dialog_with(const std::filesystem::path& chosen) {
    ui::set_program_runner_for_tests(
        [chosen](const std::vector<std::string>& argv) -> support::Result<ui::DialogRun> {
          asked.push_back(argv.back());
          return ui::DialogRun{chosen.string() + "\n", 0};
        });
  }
  std::unique_ptr<ResPackPage> open_on_pack() {
    install("a", "My:Pack/1");
    listed({"a"}, 1);
    auto page = open();
    if (page) settle(*page);
    return page;
  }
  static inline std::vector<std::string> asked;
  support::testing::TempDir out;
};

TEST_F(ResPackExportTest, ArchiveHoldsThePackAtItsRootAndTheToastSaysSo) {
  const auto chosen = out.path() / "pack.zip";
  answer_dialog_with(chosen);
  asked.clear();
  auto page = open_on_pack();
  ASSERT_TRUE(page);
  ASSERT_TRUE(tap(*page, page->export_button));
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    EXPECT_TRUE(page->update(h.state()));
    return !toast_texts().empty();
  }));
  EXPECT_THAT(toast_texts(), ElementsAre("Exported"));
  ASSERT_FALSE(asked.empty());
  EXPECT_THAT(asked.back(), HasSubstr("My_Pack_1.zip"));
  EXPECT_FALSE(page->export_result);

  const std::string bytes = support::testing::read_file(chosen);
  const std::vector<std::uint8_t> archive(bytes.begin(), bytes.end());
  auto zip = engine::ext::ZipReader::open(archive);
  ASSERT_TRUE(zip);
  std::vector<std::string> members;
  for (const auto& m : zip->members()) members.push_back(m.name);
  EXPECT_THAT(members, testing::IsSupersetOf({"info.yml", "click.png", "hold_mh.png", "click.ogg"}));
  std::string info;
  for (std::size_t i = 0; i < zip->members().size(); ++i)
    if (zip->members()[i].name == "info.yml") {
      ASSERT_TRUE(zip->read(i, 1 << 20, [&](std::span<const char> c) -> support::Result<void> {
        info.append(c.data(), c.size());
        return {};
      }));
    }
  EXPECT_THAT(info, HasSubstr("name: My:Pack/1"));
}

TEST_F(ResPackExportTest, PackGoneBeforeTheFileIsChosenIsAnErrorAndLeavesNoFile) {
  const auto chosen = out.path() / "pack.zip";
  auto page = open_on_pack();
  ASSERT_TRUE(page);
  // The dialog stays open until the folder is gone.
  std::promise<void> removed;
  auto gone = removed.get_future().share();
  ui::set_program_runner_for_tests(
      [chosen, gone](const std::vector<std::string>&) -> support::Result<ui::DialogRun> {
        gone.wait();
        return ui::DialogRun{chosen.string() + "\n", 0};
      });
  ASSERT_TRUE(tap(*page, page->export_button));
  std::filesystem::remove_all(packs / "a");
  removed.set_value();
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    EXPECT_TRUE(page->update(h.state()));
    return h.dialog().has_value();
  }));
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
  EXPECT_TRUE(toast_texts().empty());
}

TEST_F(ResPackExportTest, LeavingThePageDuringTheExportStillCompletesTheArchiveWithoutAToast) {
  const auto chosen = out.path() / "pack.zip";
  answer_dialog_with(chosen);
  auto page = open_on_pack();
  ASSERT_TRUE(page);
  ASSERT_TRUE(tap(*page, page->export_button));
  ASSERT_TRUE(tt::PageHarness::wait_until([&] {
    EXPECT_TRUE(page->update(h.state()));
    return page->export_result.has_value() || !toast_texts().empty();
  }));
  page.reset();
  ASSERT_TRUE(tt::PageHarness::wait_until([&] { return std::filesystem::exists(chosen); }));
  EXPECT_TRUE(toast_texts().empty());
}

TEST_F(ResPackExportTest, BuiltInRowOffersNoExport) {
  listed({}, 0);
  auto page = open();
  ASSERT_TRUE(page);
  settle(*page);
  EXPECT_FALSE(page->export_button.inner.quad);
}

}  // namespace

// The offset calibration page on the page harness: its phase, clock and marker rules, its
// construction from the chosen pack, and pausing when the save fails.

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "app/page/offset.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "common/respack_files.h"

namespace {

namespace tt = tarvo::testing;
namespace op = tarvo::page::offset;
using op::OffsetPage;
using testing::HasSubstr;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

TEST(OffsetPhase, NoteLandsAtOneOfItsCycleShiftedByTheOffset) {
  struct Case {
    double now, offset, phase;
  };
  const std::vector<Case> cases{
      {1.0, 0.0, 1.0},   // lands with offset 0
      {1.1, 0.1, 1.0},   // 100 ms later with offset 0.1
      {0.9, -0.1, 1.0},  // earlier with a negative offset
      {0.05, 0.1, 1.95}, {1.9, -0.5, 0.4}, {0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.2, 0.5, 1.7},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(op::offset_phase(c.now, c.offset), c.phase, 1e-9) << c.now << " " << c.offset;
  for (double offset = -0.5; offset <= 0.5; offset += 0.05)
    for (double now = 0; now < 2.0; now += 0.01) {
      const double phase = op::offset_phase(now, offset);
      EXPECT_GE(phase, 0.0);
      EXPECT_LT(phase, 2.0);
    }
}

TEST(OffsetMarker, FullForHalfTheFadeThenDownToNothing) {
  struct Case {
    float c;
    std::optional<float> fade;
  };
  const std::vector<Case> cases{{-0.2f, 1.0f}, {0.0f, 1.0f}, {0.5f, 1.0f},
                                {0.75f, 0.5f}, {1.0f, 0.0f}, {1.01f, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    const auto fade = op::marker_fade(c.c);
    ASSERT_EQ(fade.has_value(), c.fade.has_value());
    if (fade) {
      EXPECT_NEAR(*fade, *c.fade, 1e-6f);
    }
  }
}

TEST(OffsetSlider, TextIsTheShortestDecimalThenMs) {
  EXPECT_EQ(op::offset_text(0), "0ms");
  EXPECT_EQ(op::offset_text(5), "5ms");
  EXPECT_EQ(op::offset_text(-500), "-500ms");
  EXPECT_EQ(op::offset_text(12.5f), "12.5ms");
  EXPECT_EQ(op::offset_text(0.1f * 1000), "100ms");
}

TEST(OffsetClock, WrapsAtTwoSecondsAndCorrectsAtOnce) {
  double now = 10;
  engine::TimeManager tm = engine::TimeManager::manual([&] { return now; });
  tm.adjust = true;
  tm.adjust_gain = 0.03;
  tm.reset();
  now += 2.25;
  op::step_clock(tm, 0.25);
  EXPECT_NEAR(tm.now(), 0.25, 1e-9);
  EXPECT_EQ(tm.marks().wait, -std::numeric_limits<double>::infinity());

  // The correction: start moves by (pos − now) × 0.03 per frame.
  now += 0.5;  // the clock reads 0.75
  const double start = tm.marks().start;
  op::step_clock(tm, 1.25);
  EXPECT_NEAR(tm.marks().start, start - (1.25 - 0.75) * 0.03, 1e-12);

  // A clock more than a second behind the music (it has wrapped, the music not yet) is
  // left alone.
  const double before = tm.marks().start;
  op::step_clock(tm, 1.95 + 0.1 + tm.now());
  EXPECT_EQ(tm.marks().start, before);
}

class OffsetPageTest : public testing::Test {
 protected:
  OffsetPageTest() {
    (void)tt::test_data_folder();
    packs = std::filesystem::path(*tarvo::respack_dir());
    std::filesystem::remove_all(packs);
    auto d = tarvo::data::get_data_mut();
    d->respacks.clear();
    d->respack_id = 0;
    d->config.offset = 0;
    d->config.res_pack_path.reset();
  }

  support::Result<std::unique_ptr<OffsetPage>> build() {
    op::OffsetEnv env;
    env.audio = packtest::dummy_audio;
    env.clock = [this] { return now; };
    env.save = [this]() -> support::Result<void> {
      ++saves;
      if (fail_save) return support::fail("disk full");
      return {};
    };
    auto job = OffsetPage::create(std::move(env));
    for (int i = 0; i < 2000 && !job.poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(job.done());
    return job.take_result();
  }
  std::unique_ptr<OffsetPage> open() {
    auto page = build();
    EXPECT_TRUE(page) << (page ? "" : page.error().one_line());
    return page ? std::move(*page) : nullptr;
  }
  void draw(OffsetPage& page) {
    auto ui = h.ui();
    ASSERT_TRUE(page.render(ui, h.state()));
  }

  tt::PageHarness h;
  packtest::AssetsScope assets;
  std::filesystem::path packs;
  double now = 100;
  int saves = 0;
  bool fail_save = false;
};

TEST_F(OffsetPageTest, NoteComesFromThePackChosenOnThePackPage) {
  packtest::write_pack(packs / "mine", packtest::info_yml("Mine"), 24);
  {
    auto d = tarvo::data::get_data_mut();
    d->respacks = {"mine"};
    d->respack_id = 1;
    // Never written by the pack page; no longer the source of the pack.
    d->config.res_pack_path = (assets.dir.path() / "respack").string();
  }
  auto page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->note_texture.width(), 24);
  EXPECT_EQ(page->label().text(), "CALIBRATION");
  EXPECT_FALSE(page->can_play_bgm());

  tarvo::data::get_data_mut()->respack_id = 0;
  auto builtin = open();
  ASSERT_TRUE(builtin);
  EXPECT_EQ(builtin->note_texture.width(), 8);
}

TEST_F(OffsetPageTest, ChosenPackThatFailsToLoadEndsTheConstruction) {
  struct Case {
    std::string folder;
    bool write;
  };
  for (const auto& c : std::vector<Case>{{"broken", false}, {"../x", true}}) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directories(packs / "broken");
    if (c.write) packtest::write_pack(packs / c.folder, packtest::info_yml("X"));
    {
      auto d = tarvo::data::get_data_mut();
      d->respacks = {c.folder};
      d->respack_id = 1;
    }
    auto page = build();
    ASSERT_FALSE(page);
    EXPECT_THAT(page.error().one_line(), HasSubstr("Failed to load resource pack"));
    std::filesystem::remove_all(packs / c.folder);
  }
}

TEST_F(OffsetPageTest, PauseWhoseSaveFailsStillPausesAndTheNextResumeWorks) {
  auto page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->enter(h.state()));
  fail_save = true;
  auto paused = page->pause();
  ASSERT_FALSE(paused);
  EXPECT_THAT(paused.error().one_line(), HasSubstr("disk full"));
  EXPECT_TRUE(page->tm.paused());
  ASSERT_TRUE(tt::PageHarness::wait_until([&] { return page->music.paused(); }));

  fail_save = false;
  now += 3;
  ASSERT_TRUE(page->resume());
  EXPECT_FALSE(page->tm.paused());
  ASSERT_TRUE(tt::PageHarness::wait_until([&] { return !page->music.paused(); }));
  // A resume with the clock already running leaves it alone.
  ASSERT_TRUE(page->resume());
  EXPECT_FALSE(page->tm.paused());
}

TEST_F(OffsetPageTest, TapsOnTheLeftMarkTheNoteTheSliderSetsTheOffsetAndOnlyLeavingSaves) {
  auto page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->enter(h.state()));
  h.advance(1);
  draw(*page);

  // The right half outside the slider places nothing.
  for (auto& t : h.tap({0.2f, -0.5f})) EXPECT_FALSE(*page->touch(t, h.state()));
  draw(*page);
  EXPECT_FALSE(page->marker.active);

  now += 0.5;  // the note is half-way: phase 0.5
  for (auto& t : h.tap({-0.5f, 0})) EXPECT_FALSE(*page->touch(t, h.state()));
  draw(*page);
  ASSERT_TRUE(page->marker.active);
  const float top = h.ui().aspect;
  EXPECT_NEAR(page->marker.y, (0.5f - 1) * 0.6f + top - 0.15f, 1e-3f);
  EXPECT_EQ(page->marker.time, h.state().t);
  // A second tap within the fade replaces the marker and starts its fade anew.
  h.advance(0.5f);
  for (auto& t : h.tap({-0.2f, 0.3f})) EXPECT_FALSE(*page->touch(t, h.state()));
  draw(*page);
  EXPECT_EQ(page->marker.time, h.state().t);
  h.advance(0.5f);
  draw(*page);
  EXPECT_TRUE(page->marker.active);
  h.advance(0.31f);
  draw(*page);
  EXPECT_FALSE(page->marker.active);

  // The plus button: one step of 5 ms, not saved.
  ASSERT_TRUE(page->slider.plus.inner.quad);
  const auto& q = *page->slider.plus.inner.quad;
  bool taken = false;
  for (auto& t : h.tap({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2})) taken = *page->touch(t, h.state());
  EXPECT_TRUE(taken);  // the release: the click
  EXPECT_NEAR(tarvo::data::get_data()->config.offset, 0.005f, 1e-6f);
  EXPECT_EQ(saves, 0);
  ASSERT_TRUE(page->exit());
  EXPECT_EQ(saves, 1);
}

TEST_F(OffsetPageTest, TheHitComesOnceAsTheNoteLands) {
  auto page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->enter(h.state()));
  std::vector<bool> hits;
  for (double at : {0.5, 0.99, 1.01, 1.5, 1.99, 2.3, 2.99, 3.02}) {
    now = 100 + at;
    const auto before = page->emitter.fx_emitter.particles().spawn_counter;
    draw(*page);
    hits.push_back(page->emitter.fx_emitter.particles().spawn_counter != before);
  }
  EXPECT_THAT(hits, testing::ElementsAre(false, false, true, false, false, false, false, true));
}

}  // namespace

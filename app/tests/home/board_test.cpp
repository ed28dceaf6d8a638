// The picture behind the Play card: the pick on a seeded generator and the loading of a
// chart's illustration from its folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "support/testing/temp_dir.h"
#include "framework/image.h"

namespace hometest {
namespace {

using support::testing::write_file;

class Board : public HomeTest {
 public:
  // A chart folder below the harness's charts folder, listed in the record; its picture is
  // w pixels wide so that tests can tell the charts apart.
  void add_chart(const std::string& local_path, std::uint16_t w, const std::string& illustration = "bg.png") {
    const auto folder = h.root_dir / "data/charts" / local_path;
    write_file(folder / "info.yml", "name: Fixture\nchart: chart.json\nillustration: " + illustration + "\n");
    support::must(
        framework::Image::gen_image_color(w, 2, {1, 0, 0, 1}).export_png((folder / "bg.png").string()),
        "illustration");
    tarvo::data::LocalChart chart;
    chart.local_path = local_path;
    tarvo::data::get_data_mut()->charts.push_back(chart);
  }
  // Runs frames until the board job started at this time has been taken; the picture's
  // width then, 0 for none.
  float next_pick() {
    h.advance(4.01f);
    EXPECT_TRUE(frames_until([&] { return page->board_time == h.clock.t; }));
    return page->board_texture ? page->board_texture->width() : 0;
  }
};

TEST_F(Board, EveryPickExcludesThePictureShown) {
  struct Case {
    int charts;
    std::vector<float> widths;  // the picture after each pick
  };
  for (const Case& c : {Case{0, {0, 0, 0}}, Case{1, {11, 11, 11}}, Case{2, {}}}) {
    SCOPED_TRACE(c.charts);
    tarvo::data::get_data_mut()->charts.clear();
    for (int i = 0; i < c.charts; ++i) add_chart("custom/c" + std::to_string(i), std::uint16_t(11 + i));
    build();
    if (c.charts < 2) {
      for (float w : c.widths) EXPECT_EQ(next_pick(), w);
    } else {
      // Two charts alternate, whichever the seeded generator takes first.
      const float first = next_pick();
      ASSERT_TRUE(first == 11 || first == 12);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(next_pick(), i % 2 == 0 ? 23 - first : first);
    }
    if (c.charts == 1) {
      // One chart is read once; afterwards the picks yield nothing and keep it.
      EXPECT_EQ(page->board_chart, "custom/c0");
    }
    page.reset();
  }
}

TEST_F(Board, AnUnreadablePictureKeepsTheCardAndAGoneFolderCostsNothingElse) {
  add_chart("custom/fine", 11);
  build();
  EXPECT_EQ(next_pick(), 11);

  // Only a chart whose illustration leaves its folder: the job fails, the picture stays.
  tarvo::data::get_data_mut()->charts.clear();
  add_chart("custom/escape", 12, "../fine/bg.png");
  EXPECT_EQ(next_pick(), 11);
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "failed to load illustration for board"));

  // A chart whose folder was deleted behind the program's back: the rest of the update
  // goes on, and the next pick waits its 4 s like any other.
  tarvo::data::LocalChart gone;
  gone.local_path = "custom/gone";
  tarvo::data::get_data_mut()->charts = {gone};
  h.log.clear();
  h.advance(4.01f);
  auto r = page->update(h.state());
  ASSERT_TRUE(r) << r.error().one_line();
  EXPECT_EQ(page->board_time, h.clock.t);
  EXPECT_FALSE(page->board_task);
  EXPECT_EQ(page->board_texture->width(), 11);
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "failed to load illustration for board"));
}

}  // namespace
}  // namespace hometest

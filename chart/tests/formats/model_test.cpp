// The readers' last step: the chart model with each format's settings and tempo list, and
// the links it must not be handed.
#include <gtest/gtest.h>

#include <string>

#include "chart/core/video.h"
#include "chart/parse/bin/binary.h"
#include "chart/parse/kvl/kvl.h"
#include "chart/parse/pec/pec.h"
#include "chart/testing/vbk_bytes.h"
#include "formats/helpers.h"

using namespace engine;
using namespace chart;
using namespace formats_test;
using chart::testing::VbkBytes;

namespace {

// Takes each format's reader through to the finished chart model and compares what differs by
// format: offset, settings and tempo. Binary charts are written in memory by lines_with_parents
// and read back by binary, so a test states only the parents, while the text formats are given as
// literals. The second test supplies links between lines, or from a video to a line, and expects
// the whole chart to be refused with a message that names the culprit.
class ChartModels : public English {};

// A binary chart of plain lines with the given stored parents (0: none, n: line n - 1).
std::string lines_with_parents(std::initializer_list<std::uint64_t> parents) {
  VbkBytes b;
  b.f32(0.5f).uleb(parents.size());
  for (std::uint64_t p : parents) b.empty_object().byte(0).anim({{0, 0.0f}}).uleb(0).line_tail(p);
  return b.settings(false, true, true, 2.0f).bytes;
}

support::Result<chart::core::ChartModel> binary(const std::string& data) {
  chart::parse::BinaryReader r(data);
  return chart::parse::read_binary_chart(r);
}

TEST_F(ChartModels, EachFormatsSettingsAndTempo) {
  auto pec = chart::parse::parse_pec("500\nbp 0 120\nca 1 0 255\n", {});
  ASSERT_TRUE(pec) << chain(pec);
  // 500 ms is 0.5 s, and the reader takes 0.15 s off it.
  EXPECT_FLOAT_EQ(pec->offset, 0.35f);
  EXPECT_EQ(pec->settings, (chart::core::ChartSettings{0.6516667f, true, false, false}));
  EXPECT_EQ(pec->bpm_list.get().time_of_beat(2.0), 1.0);
  EXPECT_EQ(pec->lines.size(), 2u);
  EXPECT_EQ(pec->order, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(pec->hitsounds.empty());

  auto kvl = chart::parse::parse_kvl(
      R"({"formatVersion":3,"offset":-0.25,"judgeLineList":[[120,[],[],[],[],[],[]]]})", {});
  ASSERT_TRUE(kvl) << chain(kvl);
  EXPECT_EQ(kvl->offset, -0.25f);
  EXPECT_EQ(kvl->settings, (chart::core::ChartSettings{0.9583333f, false, false, true}));
  EXPECT_TRUE(kvl->bpm_list.get().empty());
  EXPECT_EQ(kvl->lines.size(), 1u);

  auto vbk = binary(lines_with_parents({0, 1}));
  ASSERT_TRUE(vbk) << chain(vbk);
  EXPECT_EQ(vbk->offset, 0.5f);
  EXPECT_EQ(vbk->settings, (chart::core::ChartSettings{2.0f, false, true, true}));
  // Beat 4 falls at 4 s, so a beat lasts one second in this model.
  EXPECT_EQ(vbk->bpm_list.get().time_of_beat(4.0), 4.0);
  EXPECT_EQ(vbk->lines[1].parent, 0u);
  EXPECT_TRUE(vbk->extra.effects.empty());
  EXPECT_TRUE(vbk->extra.videos.empty());
}

TEST_F(ChartModels, LinksTheModelMustNotFollowAreRefused) {
  EXPECT_EQ(chain(binary(lines_with_parents({1}))), "the parents of line 0 lead back to line 0");
  EXPECT_EQ(chain(binary(lines_with_parents({2, 1}))), "the parents of line 1 lead back to line 0");
  EXPECT_EQ(chain(binary(lines_with_parents({0, 4}))), "line 1 has parent 3, but the chart has 2 lines");

  // A video attached to a line the chart does not have.
  chart::core::ChartExtra extra;
  chart::core::VideoAttach attach;
  attach.line = 2;
  extra.videos.emplace_back(nullptr, attach);
  EXPECT_EQ(chain(chart::parse::parse_pec("0\nbp 0 60\nca 1 0 0\n", std::move(extra))),
            "video 0 is attached to line 2, but the chart has 2 lines");
}

}  // namespace

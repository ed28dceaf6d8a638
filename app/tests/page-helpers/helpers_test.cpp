// Font checksums and the bold painter, leaderboard rows and caption blocks.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/helpers.h"
#include "app/testing/page_harness.h"
#include "ui/text.h"
#include "support/sha256.h"
#include "ui/testing/fonts.h"

namespace {

using tarvo::testing::PageHarness;

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> text_bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A one-glyph bitmap font: FreeType opens it, but it does not scale.
constexpr std::string_view kBdf =
    "STARTFONT 2.1\nFONT -fixture-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 "
    "0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
    "ENDCHAR\nENDFONT\n";

class HelpersTest : public ::testing::Test {
 protected:
  ~HelpersTest() override { tarvo::page::reset_font_slots_for_tests(); }
  PageHarness h;
};

TEST_F(HelpersTest, FontCheckAgreesWithThePainter) {
  const auto tarvo_sans = uitest::read_font(uitest::kMainFont);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"TrueType", tarvo_sans, true},
      {"OpenType with CFF outlines", file_bytes("/usr/share/fonts/opentype/jura/Jura-Regular.otf"), true},
      {"bitmap font", text_bytes(kBdf), false},
      {"truncated", {tarvo_sans.begin(), tarvo_sans.begin() + 2000}, false},
      {"no font", text_bytes("definitely not a font"), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = ui::check_font(c.bytes);
    auto painter = ui::TextPainter::create(c.bytes, std::nullopt);
    EXPECT_EQ(checked.has_value(), c.usable);
    ASSERT_EQ(checked.has_value(), painter.has_value());
    if (!checked) {
      EXPECT_EQ(checked.error().message(), painter.error().message());
    }
  }
}

TEST_F(HelpersTest, ChecksumIsStableAndBadBytesLeaveTheSlots) {
  EXPECT_EQ(support::sha256_hex(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const auto tarvo_sans = uitest::read_font(uitest::kMainFont);
  auto first = tarvo::page::parse_font_with_cksum(tarvo_sans);
  auto second = tarvo::page::parse_font_with_cksum(tarvo_sans);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->second.size(), 64u);
  EXPECT_EQ(first->second, second->second);
  EXPECT_EQ(first->second.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(*first->first, tarvo_sans);

  ASSERT_TRUE(tarvo::page::set_bold_font(first->first).has_value());
  tarvo::page::set_bold_font_cksum(first->second);
  auto bad = tarvo::page::parse_font_with_cksum(text_bytes("not a font"));
  EXPECT_FALSE(bad.has_value());
  EXPECT_EQ(tarvo::page::bold_font_cksum(), first->second);
  EXPECT_FALSE(ui::bold_painter_slot().empty());
}

TEST_F(HelpersTest, BoldPainterFallsBackOnTheMainFont) {
  auto bold = tarvo::page::parse_font_with_cksum(file_bytes("/usr/share/fonts/opentype/jura/Jura-Bold.otf"));
  auto main = tarvo::page::parse_font_with_cksum(uitest::read_font(uitest::kMainFont));
  ASSERT_TRUE(bold && main);
  ASSERT_TRUE(tarvo::page::set_bold_font(bold->first).has_value());
  {
    auto borrow = ui::bold_painter_slot().borrow();
    EXPECT_FALSE(borrow.get()->has_fallback());
  }
  tarvo::page::set_fallback_font(main->first);
  ASSERT_TRUE(tarvo::page::set_bold_font(bold->first).has_value());
  auto borrow = ui::bold_painter_slot().borrow();
  EXPECT_TRUE(borrow.get()->has_fallback());
}

class FakeUsers final : public tarvo::page::UserLookup {
 public:
  std::optional<std::pair<std::string, framework::Color>> name(std::int32_t id) override {
    if (id == 1) return std::pair{std::string("mira"), framework::Color{1, 0.5f, 0, 1}};
    return std::nullopt;
  }
  std::optional<std::optional<engine::SharedTexture>> avatar(std::int32_t) override { return std::nullopt; }
};

TEST_F(HelpersTest, LeaderboardRows) {
  FakeUsers users;
  ui::RectButton avatar;
  tarvo::popup::Fader idle = tarvo::popup::Fader::make(0.2f, 0.7f);
  // The highlight's presence and the right edge of what the row drew.
  auto draw = [&](std::optional<std::int32_t> me, std::optional<std::string> extra) {
    tarvo::page::LdbRow row;
    row.score = "0990000";
    row.extra = std::move(extra);
    row.me = me;
    row.player = 2;
    row.rank = 3;
    row.avatar_button = &avatar;
    row.w = 1.0f;
    row.h = 0.16f;
    h.reset_batch();
    {
      ui::Ui ui = h.ui();
      idle.counter = 0;
      tarvo::page::render_ldb_row(idle, ui, 0, row, users);
    }
    bool highlighted = false;
    float right = -10;
    for (const auto& v : h.batched()) {
      if (v.color[0] == 42 && v.color[1] == 50 && v.color[2] == 60 && v.color[3] == 255)
        highlighted = true;
      else
        right = std::max(right, v.position[0]);
    }
    return std::pair{highlighted, right};
  };
  EXPECT_TRUE(draw(2, std::nullopt).first);
  EXPECT_FALSE(draw(1, std::nullopt).first);
  EXPECT_FALSE(draw(std::nullopt, std::nullopt).first);
  EXPECT_EQ(idle.counter, 1u);  // one staggered item per row
  ASSERT_TRUE(avatar.quad);

  // Without extra text the score ends 0.01 left of where the extra text would have ended.
  const float right = draw(std::nullopt, std::nullopt).second;
  EXPECT_LE(right, 1.0f - 0.05f + 1e-4f);
  EXPECT_GT(right, 1.0f - 0.05f - 0.006f);
  const float with_extra = draw(std::nullopt, std::string("AP")).second;
  EXPECT_GT(with_extra, right);  // the extra text now ends the row
}

TEST_F(HelpersTest, CaptionBlocksStack) {
  ui::Ui ui = h.ui();
  float height = 0;
  const float y0 = ui.transform.at(1, 2);
  tarvo::page::render_caption_block(ui, height, "Charter", "someone", 0, 1.0f);
  const float one = height;
  EXPECT_GT(one, 0.05f);
  tarvo::page::render_caption_block(ui, height, "Intro",
                                    "a long text that wraps at the width given "
                                    "to the block",
                                    0, 0.3f);
  EXPECT_GT(height - one, one);  // the wrapped body takes more lines
  EXPECT_NEAR(ui.transform.at(1, 2) - y0, height, 1e-5f);
}

}  // namespace

// The checked rows of the chart-info form: what a newly entered text stores, and the
// complaint (a catalog key) when it is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chart/info.h"
#include "ui/chart_info_edit.h"

namespace {

using chart::ChartInfo;
using namespace ui;

// A text goes through three gates: it must split at a dash, both sides must read as times, and the
// length between them must fit. Each gate has its own complaint, and a refused text leaves both
// stored times as they were.
TEST(ChartInfoRules, Preview) {
  struct Case {
    std::string text;
    std::optional<std::string_view> complaint;
    float start = 0, end = 0;  // stored when accepted
  };
  // The upper limit is inclusive: 0 - 20 is stored and 0 - 21 is refused. 5 - 3 has a length of
  // -2, so it is reported as too short and not as a bad time. Without a dash the text is
  // illegal-input; with a dash but one unreadable side it is invalid-time.
  const std::vector<Case> cases = {
      {"1:00 - 1:15", std::nullopt, 60, 75},
      {"0 - 20", std::nullopt, 0, 20},
      {"10\u201425", std::nullopt, 10, 25},  // em dash, no blanks
      {"1:00:00 - 1:00:05.5", std::nullopt, 3600, 3605.5f},
      {"10 - 10.5", "preview-too-short"},
      {"5 - 3", "preview-too-short"},
      {"0 - 21", "preview-too-long"},
      {"abc", "illegal-input"},
      {"a - 5", "invalid-time"},
      {"5 -", "invalid-time"},
      {"-5 - 10", "invalid-time"},  // the first dash splits: an empty start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ChartInfo info;
    // No accepted case stores 7 or 9, so finding them afterwards proves that a refusal wrote
    // neither field.
    info.preview_start = 7;
    info.preview_end = 9;
    EXPECT_EQ(apply_preview_text(info, c.text), c.complaint);
    if (c.complaint) {
      EXPECT_EQ(info.preview_start, 7.0f);
      EXPECT_EQ(info.preview_end, 9.0f);
    } else {
      EXPECT_FLOAT_EQ(info.preview_start, c.start);
      ASSERT_TRUE(info.preview_end);
      EXPECT_FLOAT_EQ(*info.preview_end, c.end);
    }
  }
}

// Hours and minutes are split off and the seconds keep two decimals: 3725.25 is 1 hour, 2 minutes
// and 5.25 seconds.
TEST(ChartInfoRules, PreviewRowText) {
  ChartInfo info;
  info.preview_start = 60;
  info.preview_end = 75;
  EXPECT_EQ(preview_text(info), "00:01:00.00 - 00:01:15.00");
  info.preview_start = 12;
  info.preview_end.reset();  // the end is the start + 15
  EXPECT_EQ(preview_text(info), "00:00:12.00 - 00:00:27.00");
  EXPECT_EQ(preview_time_text(5.5f), "00:00:05.50");
  EXPECT_EQ(preview_time_text(3725.25f), "01:02:05.25");
  EXPECT_EQ(preview_time_text(-5.5f), "00:00:-5.50");  // no hours or minutes below 0
}

// The range check is on the quotient, not on the two sides: -16:-9 gives a positive 1.78 and
// passes, while 16:0 and 1e39:1 give no finite ratio.
TEST(ChartInfoRules, AspectRatio) {
  struct Case {
    std::string text;
    std::optional<float> stored;  // nothing: refused with illegal-input
  };
  const std::vector<Case> cases = {
      {"16:9", 16.0f / 9.0f},   {"16\uFF1A9", 16.0f / 9.0f},  // full-width colon
      {"16 : 9", 16.0f / 9.0f}, {" 16\t:9 ", 16.0f / 9.0f},  {"1.5", 1.5f},
      {" 1.5", std::nullopt},  // without a colon the text is not trimmed
      {"16:0", std::nullopt},   {"0", std::nullopt},         {"-1", std::nullopt},
      {"-16:-9", 16.0f / 9.0f}, {"inf", std::nullopt},       {"nan", std::nullopt},
      {"1e39:1", std::nullopt}, {"16:", std::nullopt},       {"abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ChartInfo info;
    // 2 is none of the ratios stored below, so a refusal that still wrote the field would show.
    info.aspect_ratio = 2;
    const auto complaint = apply_aspect_text(info, c.text);
    if (c.stored) {
      EXPECT_EQ(complaint, std::nullopt);
      EXPECT_FLOAT_EQ(info.aspect_ratio, *c.stored);
    } else {
      EXPECT_EQ(complaint, "illegal-input");
      EXPECT_EQ(info.aspect_ratio, 2.0f);
    }
  }
}

// Overflow and underflow are treated differently: 1e-50 becomes 0 and is stored, while 1e39
// exceeds the largest float, about 3.4e38, and is refused. Blanks are not trimmed here.
TEST(ChartInfoRules, OffsetAcceptsEveryFiniteNumberAndNothingElse) {
  struct Case {
    std::string text;
    std::optional<float> stored;
  };
  const std::vector<Case> cases = {
      {"0.1", 0.1f},          {"-0.2", -0.2f},
      {"+3", 3.0f},           {"1e3", 1000.0f},
      {"5.", 5.0f},           {".5", 0.5f},
      {"1e-50", 0.0f},        {"100000", 100000.0f},
      {"x", std::nullopt},    {"", std::nullopt},
      {" 0.1", std::nullopt}, {"0.1 ", std::nullopt},
      {"nan", std::nullopt},  {"NaN", std::nullopt},
      {"inf", std::nullopt},  {"-infinity", std::nullopt},
      {"1e39", std::nullopt}, {"-1e39", std::nullopt},
      {"0x10", std::nullopt}, {"+-1", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ChartInfo info;
    info.offset = 0.25f;
    const auto complaint = apply_offset_text(info, c.text);
    if (c.stored) {
      EXPECT_EQ(complaint, std::nullopt);
      EXPECT_FLOAT_EQ(info.offset, *c.stored);
    } else {
      EXPECT_EQ(complaint, "illegal-input");
      EXPECT_EQ(info.offset, 0.25f);
    }
    // Accepted or refused, the text must leave a chart info that still passes the general check.
    EXPECT_TRUE(chart::check_chart_info(info));
  }
}

// The parser reports overflow as a value and not as a failure, so a caller that needs a finite
// number has to test the result itself.
TEST(ChartInfoRules, FloatTextOutsideTheRangeIsInfiniteOrZero) {
  EXPECT_EQ(parse_f32("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(parse_f32("-340282366920938463463374607431768211456000"),
            -std::numeric_limits<float>::infinity());
  EXPECT_EQ(parse_f32("0.0000000000000000000000000000000000000000000001"), 0.0f);
  EXPECT_EQ(parse_f32("1e-99999999999999999999"), 0.0f);
  EXPECT_EQ(parse_f32("Infinity"), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(*parse_f32("nan")));
}

}  // namespace

#pragma once
// Shared by the chart description tests: failures show a description as its info.yml
// text, and tables of texts run through one reader.
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chart/info.h"

namespace chart {

inline void PrintTo(const ChartInfo& info, std::ostream* os) {
  auto text = write_chart_info(info);
  *os << "\n" << (text ? *text : "<cannot be written: " + text.error().message() + ">");
}

namespace testing_info {

struct FormCase {
  std::string_view text;
  std::function<void(ChartInfo&)> expect;  // applied to the default
  std::string_view error;                  // empty: the read succeeds
  std::string_view cause = {};             // the error's root cause, when it has one
};

enum class Match { Exact, Contains };

// Reads each text; a success must equal the default with the case's changes, a failure
// must carry the case's message (exactly, or somewhere in it).
inline void run_cases(const std::vector<FormCase>& cases, Result<ChartInfo> (*read)(std::string_view),
                      Match match = Match::Exact) {
  for (const FormCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    auto r = read(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().one_line();
      ChartInfo expected;
      c.expect(expected);
      EXPECT_EQ(*r, expected);
      continue;
    }
    ASSERT_FALSE(r);
    if (match == Match::Exact) {
      EXPECT_EQ(r.error().message(), c.error);
    } else {
      EXPECT_THAT(r.error().message(), ::testing::HasSubstr(c.error));
    }
    if (!c.cause.empty()) {
      EXPECT_EQ(r.error().root_cause(), c.cause);
    }
  }
}

}  // namespace testing_info
}  // namespace chart

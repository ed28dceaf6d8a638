// Chart orders: labels, query values, and the local sort, which must stay stable and
// well-defined for difficulties that are not numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/charts/chart_order.h"
#include "l10n/global.h"

namespace {

using tarvo::data::BriefChartInfo;
using tarvo::scene::ChartOrder;

// Checks the chart orders: their labels and query strings, then the local sort on lists given as
// pairs of name and difficulty. The helpers turn such pairs into chart infos, sort pointers to
// them and hand back the names, so each expectation is a plain list of names. A descending list is
// made by reversing the ascending result, not by a second comparison.
std::vector<BriefChartInfo> charts(std::vector<std::pair<std::string, float>> rows) {
  std::vector<BriefChartInfo> out;
  for (auto& [name, difficulty] : rows) {
    BriefChartInfo b;
    b.name = name;
    b.difficulty = difficulty;
    out.push_back(b);
  }
  return out;
}

std::vector<std::string> sorted_names(ChartOrder order, std::vector<BriefChartInfo> list,
                                      bool descending = false) {
  std::vector<const BriefChartInfo*> refs;
  // The pointers refer to the by-value parameter, which stays untouched until the names have been
  // copied out.
  for (const auto& c : list) refs.push_back(&c);
  tarvo::scene::sort_by_order(order, refs,
                              [](const BriefChartInfo* c) -> const BriefChartInfo& { return *c; });
  if (descending) std::reverse(refs.begin(), refs.end());
  std::vector<std::string> out;
  for (const auto* c : refs) out.push_back(c->name);
  return out;
}

TEST(ChartOrder, LabelsAndQueryValues) {
  // The labels are translated, so the language is fixed before they are compared.
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  struct Case {
    ChartOrder order;
    const char *label, *asc, *desc;
  } cases[] = {{ChartOrder::Time, "Time", "updated", "-updated"},
               {ChartOrder::Name, "Name", "name", "-name"},
               {ChartOrder::Difficulty, "Difficulty", "difficulty", "-difficulty"},
               {ChartOrder::Rating, "Rating", "rating", "-rating"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tarvo::scene::label(c.order), c.label);
    EXPECT_EQ(tarvo::scene::query_value(c.order, false), c.asc);
    EXPECT_EQ(tarvo::scene::query_value(c.order, true), c.desc);
  }
}

// In the name case the bytes decide: B is 0x42, a 0x61, b 0x62, and the two-byte letter starts
// with 0xC3, so it comes last. The time and rating cases use difficulties 1, 3, 2, so a sort by
// difficulty slipping in would change their result.
TEST(ChartOrder, LocalSorts) {
  struct Case {
    const char* what;
    ChartOrder order;
    bool descending;
    std::vector<std::pair<std::string, float>> in;
    std::vector<std::string> out;
  } cases[] = {
      {"names as UTF-8 bytes, case-sensitive",
       ChartOrder::Name,
       false,
       {{"b", 0}, {"B", 0}, {"a", 0}, {"ab", 0}, {"\xc3\xa4", 0}},
       {"B", "a", "ab", "b", "\xc3\xa4"}},
      {"equal difficulties keep their order",
       ChartOrder::Difficulty,
       false,
       {{"first 12.5", 12.5f}, {"three", 3}, {"second 12.5", 12.5f}},
       {"three", "first 12.5", "second 12.5"}},
      {"descending reverses equal keys too",
       ChartOrder::Difficulty,
       true,
       {{"first 12.5", 12.5f}, {"three", 3}, {"second 12.5", 12.5f}},
       {"second 12.5", "first 12.5", "three"}},
      {"time keeps the stored order",
       ChartOrder::Time,
       false,
       {{"z", 1}, {"a", 3}, {"m", 2}},
       {"z", "a", "m"}},
      {"rating keeps the stored order",
       ChartOrder::Rating,
       false,
       {{"z", 1}, {"a", 3}, {"m", 2}},
       {"z", "a", "m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sorted_names(c.order, charts(c.in), c.descending), c.out);
  }
}

// Each comparison with a NaN is false, so a plain less-than is no valid ordering for the standard
// sorts. In the first list the NaNs stay at places 0 and 3; b and a between them are sorted among
// themselves, and c stays alone behind n2.
TEST(ChartOrder, NotANumberSortsWithoutFaultBesideItsNeighbours) {
  const float nan = std::nanf("");
  // A NaN is incomparable to everything: the sort must still end, keep every chart, and
  // leave each run of charts on either side of the NaN in order.
  EXPECT_EQ(
      sorted_names(ChartOrder::Difficulty, charts({{"n1", nan}, {"b", 2}, {"a", 1}, {"n2", nan}, {"c", 3}})),
      (std::vector<std::string>{"n1", "a", "b", "n2", "c"}));
  std::vector<std::pair<std::string, float>> many;
  // A longer list with many equal keys: difficulties run from 0 to 4, and each seventh chart, 29
  // of the 200, is a NaN.
  for (int i = 0; i < 200; ++i)
    many.emplace_back(std::to_string(i), i % 7 == 0 ? nan : static_cast<float>(i % 5));
  const auto out = sorted_names(ChartOrder::Difficulty, charts(many));
  ASSERT_EQ(out.size(), many.size());
  std::vector<std::string> sorted_out = out, sorted_in;
  // The names are unique, so equal sorted lists mean that no chart was lost or doubled. The order
  // itself is not checked for this list.
  for (const auto& [n, _] : many) sorted_in.push_back(n);
  std::sort(sorted_out.begin(), sorted_out.end());
  std::sort(sorted_in.begin(), sorted_in.end());
  EXPECT_EQ(sorted_out, sorted_in) << "every chart is kept once";
}

}  // namespace

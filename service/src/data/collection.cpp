#include "service/data/collection.h"

#include "service/text/decimal.h"

#include <charconv>

namespace tarvo::data {

ChartRef FuseChartRef::into() && {
  return std::visit(
      [](auto&& form) -> ChartRef {
        using F = std::remove_cvref_t<decltype(form)>;
        if constexpr (std::is_same_v<F, ChartRefObject>)
          return ChartRef{std::move(form.path), std::move(form.info)};
        else if constexpr (std::is_same_v<F, std::string>)
          return ChartRef{std::move(form), std::nullopt};
        else
          return ChartRef{"download/" + std::to_string(form.id), std::move(form.info)};
      },
      static_cast<std::variant<ChartRefObject, std::string, ChartRefOnline>&&>(std::move(*this)));
}

std::vector<std::int32_t> online_chart_ids(const std::vector<ChartRef>& charts) {
  constexpr std::string_view kPrefix = "download/";
  std::vector<std::int32_t> ids;
  for (const ChartRef& c : charts) {
    std::string_view p = c.path;
    if (!p.starts_with(kPrefix)) continue;
    p.remove_prefix(kPrefix.size());
    if (auto id = text::parse_decimal_i32(p)) ids.push_back(*id);
  }
  return ids;
}

}  // namespace tarvo::data

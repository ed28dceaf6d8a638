// The JSON reader on arbitrary bytes: it must fail cleanly or give records that the
// writer turns back into text the reader accepts again, equal to the first read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/testing/chart_records.h"
#include "support/testing/exact_text.h"
#include "support/json/read.h"
#include "support/json/write.h"

namespace {

template <class T>
void round_trip(std::string_view text) {
  auto first = support::json::read<T>(text);
  if (!first) return;
  auto written = support::json::write(*first);
  if (!written) return;  // a float that overflowed to infinity on reading cannot be written
  const support::testing::ExactText again(*written);
  auto second = support::json::read<T>(again.view());
  if (!second || !(*second == *first)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every text is read over a block of its exact size, so a read past its end is reported.
  const support::testing::ExactText exact(data, size);
  const std::string_view text = exact.view();
  round_trip<chart_test::Chart>(text);
  round_trip<chart_test::Line>(text);
  round_trip<chart_test::CtrlEvent>(text);
  if (auto v = support::json::read_value(text)) {
    auto w = support::json::write(*v);
    if (!w || !support::json::read_value(support::testing::ExactText(*w).view())) std::abort();
  }
  return 0;
}

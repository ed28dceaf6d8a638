// Every record of the data file that reads from the input must write, and what it writes
// must read back equal and write the same text again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "service/client/model/user.h"
#include "service/data/collection.h"
#include "service/data/records.h"
#include "support/json/read.h"
#include "support/json/write.h"
#include "support/testing/exact_text.h"

namespace {

template <class T>
void check(std::string_view text) {
  auto first = support::json::read<T>(text);
  if (!first) return;
  auto written = support::json::write(*first);
  if (!written) std::abort();
  const support::testing::ExactText exact(*written);  // a read past its end is reported
  auto back = support::json::read<T>(exact.view());
  if (!back || !(*back == *first)) std::abort();
  auto again = support::json::write(*back);
  if (!again || *again != *written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check<tarvo::data::BriefChartInfo>(text);
  check<tarvo::data::LocalChart>(text);
  check<tarvo::data::SimpleRecord>(text);
  check<tarvo::data::ExportInfo>(text);
  check<tarvo::data::LocalCollection>(text);
  check<tarvo::client::User>(text);
  check<tarvo::client::Character>(text);
  check<tarvo::client::TokenPair>(text);
  return 0;
}

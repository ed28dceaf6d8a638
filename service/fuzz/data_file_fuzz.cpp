// What the data file reader accepts must write, and what it writes must read back equal.
// The two maps are written in hash order, so the texts themselves may differ.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/data/data.h"
#include "support/testing/exact_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = tarvo::data::Data::deserialize(text);
  if (!first) return 0;
  std::string written;
  if (!tarvo::data::Data::serialize(*first, written)) std::abort();
  const support::testing::ExactText exact(written);  // a read past its end is reported
  auto back = tarvo::data::Data::deserialize(exact.view());
  if (!back || !(*back == *first)) std::abort();
  return 0;
}

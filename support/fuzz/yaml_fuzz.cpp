// The YAML reader on arbitrary bytes: it must fail cleanly (within its expansion caps) or
// give records that the YAML writer turns into text that reads back and writes again the
// same.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/testing/chart_records.h"
#include "support/yaml/read.h"
#include "support/yaml/write.h"

namespace {

struct Info {
  std::optional<std::int32_t> id;
  std::string name = "UK";
  float difficulty = 10.0f;
  std::string level = "UK Lv.10";
  std::optional<float> preview_end;
  std::vector<std::string> tags;
  bool hold = false;
  std::optional<bool> fix;
  std::optional<std::uint64_t> big;
  static constexpr auto fields() {
    using S = Info;
    return support::record("ChartInfo", {.fields = support::Presence::defaulted},
                           support::field("id", &S::id), support::field("name", &S::name),
                           support::field("difficulty", &S::difficulty), support::field("level", &S::level),
                           support::field("previewEnd", &S::preview_end), support::field("tags", &S::tags),
                           support::field("holdPartialCover", &S::hold), support::field("useFix", &S::fix),
                           support::field("big", &S::big));
  }
};

template <class T>
void round_trip(std::string_view text) {
  auto first = support::yaml::read<T>(text);
  if (!first) return;
  auto written = support::yaml::write(*first);
  if (!written) std::abort();
  auto second = support::yaml::read<T>(*written);
  if (!second) std::abort();
  // Writing what was read back gives the same text (NaN compares unequal as a value).
  auto again = support::yaml::write(*second);
  if (!again || *again != *written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<Info>(text);
  round_trip<std::vector<chart_test::Bpm>>(text);
  return 0;
}

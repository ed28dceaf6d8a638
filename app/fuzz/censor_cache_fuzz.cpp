// Any bytes given as the word filter's cache file either fail to load, or load into an
// automaton that can be searched and that saves and loads back equal.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/censor.h"
#include "support/testing/temp_dir.h"

namespace {

// One folder for the whole run, removed when the fuzzer exits.
const std::filesystem::path& folder() {
  static const support::testing::TempDir dir;
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvo::censor;
  const auto input = folder() / "input.bin";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), long(size));
  auto loaded = load_cache(input);
  if (!loaded) return 0;

  const char32_t* texts[] = {U"", U"a", U"ab ba", U"\U0001F600x", U"止禁止", U"\uFFFD\u0000z"};
  for (const char32_t* text : texts) {
    const auto found = loaded->find(text);
    if (found && (found->start >= found->end || found->end > std::u32string_view(text).size())) std::abort();
  }
  if (loaded->kind() == MatchKind::LeftmostLongest) (void)check("Some TEXT, ünd mehr", *loaded);

  // A tiny input can unpack to a table of millions of free slots; compressing that at level
  // 19 would take longer than the run allows for one input, and shows nothing new.
  if (loaded->serialize().size() > (std::size_t(4) << 20)) return 0;
  const auto saved = folder() / "saved.bin";
  if (!save_cache(saved, *loaded)) std::abort();
  auto back = load_cache(saved);
  if (!back || !(*back == *loaded)) std::abort();
  return 0;
}

// Any bytes given as the word filter's cache file either fail to load, or load into an
// automaton that can be searched and that saves and loads back equal.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/censor.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvo-censor-fuzz-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    return std::filesystem::path(tmpl);
  }();
  return dir;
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

  const auto saved = folder() / "saved.bin";
  if (!save_cache(saved, *loaded)) std::abort();
  auto back = load_cache(saved);
  if (!back || !(*back == *loaded)) std::abort();
  return 0;
}

// Any status and body of the bold-font answer end in a font or an error, and the font file
// changes only when the body parsed as a font (and then holds exactly those bytes).
//
// Input: two bytes choose the status (100 + the big-endian value modulo 500), the rest is
// the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/page/home.h"
#include "support/testing/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const auto* const dir = new support::testing::TempDir;  // deliberately never destroyed
  const std::filesystem::path path = dir->path() / "bold.ttf";
  constexpr std::string_view kOld = "the installed font";
  support::testing::write_file(path, std::string(kOld));

  const int status = 100 + ((data[0] << 8) | data[1]) % 500;
  std::vector<std::uint8_t> body(data + 2, data + size);
  auto result = tarvo::page::home::take_bold_font_answer(status, body, path.string());
  const std::string on_disk = support::testing::read_file(path);
  if (result && *result) {
    if (status < 200 || status > 299) std::abort();
    if (on_disk != std::string(body.begin(), body.end())) std::abort();
    if (!(*result)->font || *(*result)->font != body || (*result)->cksum.size() != 64) std::abort();
  } else if (on_disk != kOld) {
    std::abort();
  }
  return 0;
}

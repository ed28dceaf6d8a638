/*
 * Loads the asset table from the source tree and reads files whole, as bytes or text, for the
 * asset checks.
 */
#include "manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/yaml/read.h"

namespace assets_check {

support::Result<Manifest> read_manifest(const std::string& text) {
  return support::yaml::read<Manifest>(text);
}

const Manifest& manifest() {
  // Read once per process: only the first caller gets the failure, later ones just see an empty
  // table.
  static const Manifest table = [] {
    auto read = read_manifest(read_text(source_dir() / "assets" / "manifest.yml"));
    if (!read) ADD_FAILURE() << "manifest.yml: " << read.error().one_line();
    return read ? *read : Manifest{};
  }();
  return table;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pointer leads into the static table and stays valid; null means the path is not listed.
const Entry* find_entry(const std::string& path) {
  for (const Entry& e : manifest().assets)
    if (e.path == path) return &e;
  return nullptr;
}

}  // namespace assets_check

// The asset table (assets/manifest.yml) as the checks read it, and the built folder it
// describes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/error.h"
#include "support/record.h"

namespace assets_check {

struct Licence {
  std::string id;
  std::string name;
  std::vector<std::string> files;

  static constexpr auto fields() {
    using S = Licence;
    return support::record("Licence", support::required("id", &S::id), support::required("name", &S::name),
                           support::required("files", &S::files));
  }
};

struct Entry {
  std::string path;
  std::string make;
  std::string kind;
  std::vector<std::uint32_t> size;  // images: width, height
  std::vector<double> seconds;      // sounds: shortest and longest length
  bool onset = false;               // sounds: sounding from the first sample
  std::optional<double> cycle;      // sounds: a whole number of cycles of this length
  std::optional<double> accent;     // sounds: the loudest strike this far into each cycle
  bool loops = false;               // sounds: played in a loop, so neither end fades
  std::vector<std::string> licences;

  static constexpr auto fields() {
    using S = Entry;
    return support::record("Entry", support::required("path", &S::path), support::required("make", &S::make),
                           support::required("kind", &S::kind), support::defaulted("size", &S::size),
                           support::defaulted("seconds", &S::seconds), support::defaulted("onset", &S::onset),
                           support::optional("cycle", &S::cycle),
                           support::defaulted("licences", &S::licences));
  }
};

struct Embedded {
  std::string path;
  std::uint64_t bytes = 0;
  std::vector<std::string> licences;

  static constexpr auto fields() {
    using S = Embedded;
    return support::record("Embedded", support::required("path", &S::path),
                           support::required("bytes", &S::bytes),
                           support::defaulted("licences", &S::licences));
  }
};

struct Manifest {
  std::vector<Licence> licences;
  std::vector<Entry> assets;
  std::vector<Embedded> embedded;

  static constexpr auto fields() {
    using S = Manifest;
    return support::record("Manifest", support::required("licences", &S::licences),
                           support::required("assets", &S::assets),
                           support::defaulted("embedded", &S::embedded));
  }
};

support::Result<Manifest> read_manifest(const std::string& text);
const Manifest& manifest();  // the source tree's table; a read failure fails the calling test

// The built asset folder and the build folder that holds it.
inline std::filesystem::path assets_dir() { return TARVO_ASSETS_DIR; }
inline std::filesystem::path source_dir() { return TARVO_SOURCE_DIR; }

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);
const Entry* find_entry(const std::string& path);

}  // namespace assets_check

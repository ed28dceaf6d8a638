// The built asset folder against its table: every file is there with its licences, and
// every picture, sound and font reads with the program's own readers as the table says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/clip.h"
#include "framework/atlas.h"
#include "framework/font.h"
#include "framework/image.h"
#include "manifest.h"

namespace assets_check {
namespace {

namespace fs = std::filesystem;

// What is wrong with the licences of a table, given the licence texts present.
std::vector<std::string> licence_faults(const Manifest& m, const fs::path& licence_dir) {
  std::vector<std::string> faults;
  std::set<std::string> known;
  for (const Licence& l : m.licences) {
    known.insert(l.id);
    for (const std::string& file : l.files)
      if (!fs::is_regular_file(licence_dir / file)) faults.push_back(l.id + ": no " + file);
  }
  auto check = [&](const std::string& path, const std::vector<std::string>& ids) {
    if (ids.empty()) faults.push_back(path + ": no licence");
    for (const std::string& id : ids)
      if (!known.contains(id)) faults.push_back(path + ": unknown licence " + id);
  };
  for (const Entry& e : m.assets) check(e.path, e.licences);
  for (const Embedded& e : m.embedded) check(e.path, e.licences);
  return faults;
}

TEST(Manifest, EveryFileIsBuiltWithItsLicences) {
  const Manifest& m = manifest();
  ASSERT_FALSE(m.assets.empty());
  EXPECT_THAT(licence_faults(m, assets_dir() / "licenses"), testing::IsEmpty());
  std::set<std::string> listed;
  for (const Entry& e : m.assets) {
    EXPECT_TRUE(fs::is_regular_file(assets_dir() / e.path)) << e.path;
    listed.insert(e.path);
  }
  // Nothing ships that the table does not list, with its licences.
  for (const auto& f : fs::recursive_directory_iterator(assets_dir())) {
    if (f.is_regular_file()) {
      EXPECT_TRUE(listed.contains(fs::relative(f.path(), assets_dir()).generic_string())) << f.path();
    }
  }
  // The window icons are raw RGBA rows of 16, 32 and 64 pixels.
  std::vector<std::uint64_t> sizes;
  for (const Embedded& e : m.embedded) {
    fs::path file = assets_dir().parent_path() / e.path;
    ASSERT_TRUE(fs::is_regular_file(file)) << e.path;
    EXPECT_EQ(fs::file_size(file), e.bytes) << e.path;
    sizes.push_back(e.bytes);
  }
  EXPECT_THAT(sizes, testing::UnorderedElementsAre(1024u, 4096u, 16384u));
}

TEST(Manifest, LicenceCheckRefusesEntriesWithoutOne) {
  auto table = read_manifest(R"(
licences:
  - {id: own, name: ours, files: [Tarvo.txt]}
  - {id: gone, name: lost, files: [Missing.txt]}
assets:
  - {path: a.png, make: icons, kind: icon, licences: [own]}
  - {path: b.png, make: icons, kind: icon}
  - {path: c.png, make: icons, kind: icon, licences: [other]}
)");
  ASSERT_TRUE(table) << table.error().one_line();
  EXPECT_THAT(licence_faults(*table, assets_dir() / "licenses"),
              testing::UnorderedElementsAre("gone: no Missing.txt", "b.png: no licence",
                                            "c.png: unknown licence other"));
}

TEST(Manifest, PicturesDecodeAtTheirSize) {
  int seen = 0;
  for (const Entry& e : manifest().assets) {
    if (e.kind != "image" && e.kind != "icon") continue;
    ++seen;
    auto bytes = read_bytes(assets_dir() / e.path);
    ASSERT_GT(bytes.size(), 26u) << e.path;
    if (e.path.ends_with(".png")) {
      // PNG with colour type 6: 8-bit RGBA.
      EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << e.path;
      EXPECT_EQ(bytes[25], 6) << e.path;
    } else {
      EXPECT_EQ(bytes[0], 0xFF) << e.path << " is not JPEG";
      EXPECT_EQ(bytes[1], 0xD8) << e.path << " is not JPEG";
    }
    auto image = framework::Image::from_file_with_format(bytes, std::nullopt);
    ASSERT_TRUE(image) << e.path << ": " << image.error().one_line();
    ASSERT_EQ(e.size.size(), 2u) << e.path;
    EXPECT_EQ(image->width, e.size[0]) << e.path;
    EXPECT_EQ(image->height, e.size[1]) << e.path;
    if (e.kind != "icon") continue;
    // Icons are drawn tinted: every pixel that shows is white.
    std::size_t coloured = 0, shown = 0;
    for (std::size_t i = 0; i + 3 < image->bytes.size(); i += 4) {
      if (image->bytes[i + 3] == 0) continue;
      ++shown;
      if (std::min({image->bytes[i], image->bytes[i + 1], image->bytes[i + 2]}) < 250) ++coloured;
    }
    EXPECT_GT(shown, 0u) << e.path;
    EXPECT_EQ(coloured, 0u) << e.path;
  }
  EXPECT_GT(seen, 0);
}

TEST(Manifest, RetrySymbolFitsTheSquareThePauseMenuShows) {
  // The pause menu maps retry.png onto a square a third larger than the one it fills, so
  // only the middle 75 % of the picture shows.
  auto image = framework::Image::from_file_with_format(read_bytes(assets_dir() / "retry.png"), std::nullopt);
  ASSERT_TRUE(image) << image.error().one_line();
  const std::size_t w = image->width, h = image->height, lo = w / 8, hi = w - w / 8;
  std::size_t outside = 0, inside = 0;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (image->bytes[(y * w + x) * 4 + 3] != 0)
        ++((x < lo || x >= hi || y < lo || y >= hi) ? outside : inside);
  EXPECT_GT(inside, 0u);
  EXPECT_EQ(outside, 0u);
}

TEST(Manifest, FontsLoad) {
  for (const Entry& e : manifest().assets) {
    if (e.kind != "font") continue;
    auto font = framework::Font::load_from_bytes(std::make_shared<framework::SharedAtlas>(framework::Atlas()),
                                                 read_bytes(assets_dir() / e.path));
    EXPECT_TRUE(font) << e.path << ": " << font.error().one_line();
  }
}

// Channels and rate from the Vorbis identification header of an Ogg stream's first page.
struct VorbisHeader {
  int channels = 0;
  std::uint32_t rate = 0;
};

std::optional<VorbisHeader> vorbis_header(const std::vector<std::uint8_t>& b) {
  if (b.size() < 28 || std::string(b.begin(), b.begin() + 4) != "OggS") return std::nullopt;
  std::size_t body = 27 + b[26];  // page header, then the segment table
  if (b.size() < body + 16 || b[body] != 1 ||
      std::string(b.begin() + body + 1, b.begin() + body + 7) != "vorbis")
    return std::nullopt;
  VorbisHeader h;
  h.channels = b[body + 11];
  for (int i = 3; i >= 0; --i) h.rate = h.rate << 8 | b[body + 12 + i];
  return h;
}

float level(const audio::StereoFrame& f) { return std::max(std::fabs(f.left), std::fabs(f.right)); }

double rms(std::span<const audio::StereoFrame> frames) {
  double sum = 0;
  for (const auto& f : frames) sum += double(f.left) * f.left + double(f.right) * f.right;
  return frames.empty() ? 0 : std::sqrt(sum / (2.0 * frames.size()));
}

TEST(Manifest, SoundsDecodeAsTheTableSays) {
  int seen = 0;
  for (const Entry& e : manifest().assets) {
    if (e.kind != "sound") continue;
    ++seen;
    auto bytes = read_bytes(assets_dir() / e.path);
    auto header = vorbis_header(bytes);
    ASSERT_TRUE(header) << e.path << " is not Ogg Vorbis";
    EXPECT_EQ(header->channels, 2) << e.path;
    EXPECT_EQ(header->rate, 44100u) << e.path;
    auto clip = audio::AudioClip::create(std::move(bytes));
    ASSERT_TRUE(clip) << e.path << ": " << clip.error().one_line();
    ASSERT_EQ(clip->sample_rate(), 44100u) << e.path;
    ASSERT_EQ(e.seconds.size(), 2u) << e.path;
    EXPECT_GE(clip->duration(), e.seconds[0]) << e.path;
    EXPECT_LE(clip->duration(), e.seconds[1]) << e.path;
    auto frames = clip->frames();
    // Lossy coding rings around sharp strikes: the decoded peaks must still fit the range.
    float peak = 0;
    for (const auto& f : frames) peak = std::max(peak, level(f));
    EXPECT_LE(peak, 1.0f) << e.path << " clips";
    if (e.onset) {
      // Heard the moment it is played: loud within the first millisecond.
      auto first =
          std::find_if(frames.begin(), frames.end(), [](const auto& f) { return level(f) >= 0.01f; });
      EXPECT_LT(first - frames.begin(), 44) << e.path;
    }
    if (e.cycle) {
      auto cycle = static_cast<std::size_t>(std::lround(*e.cycle * 44100));
      ASSERT_EQ(frames.size() % cycle, 0u) << e.path << ": " << frames.size() << " frames";
      for (std::size_t start = 0; e.accent && start < frames.size(); start += cycle) {
        // The loudest strike of each cycle, where the table puts it.
        auto part = frames.subspan(start, cycle);
        float peak = 0;
        for (const auto& f : part) peak = std::max(peak, level(f));
        auto strike =
            std::find_if(part.begin(), part.end(), [&](const auto& f) { return level(f) >= 0.5f * peak; });
        double at = static_cast<double>(strike - part.begin()) / 44100.0;
        EXPECT_NEAR(at, *e.accent, 0.005) << e.path << ", cycle at " << start / 44100.0 << " s";
      }
    }
    if (e.loops) {
      // Played round and round without a crossfade: both ends as loud as the rest.
      const std::size_t edge = 11025;
      ASSERT_GT(frames.size(), 4 * edge) << e.path;
      double whole = rms(frames), head = rms(frames.first(edge)), tail = rms(frames.last(edge));
      EXPECT_GT(head, 0.3 * whole) << e.path;
      EXPECT_GT(tail, 0.3 * whole) << e.path;
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace assets_check

// The main font draws every text the program ships, and its invisible format characters
// stay invisible; the game-style font has the characters of the play screen.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "l10n/langs.h"
#include "manifest.h"
#include "support/utf8.h"

namespace assets_check {
namespace {

namespace fs = std::filesystem;

// One face through FreeType, the rasteriser the program draws text with.
class Face {
 public:
  explicit Face(const fs::path& path) : bytes_(read_bytes(path)) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_), 0)
        << path;
  }
  ~Face() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool has(char32_t c) const { return face_ && FT_Get_Char_Index(face_, c) != 0; }

  // The characters of `text` (controls aside) that the face has no glyph for.
  std::set<char32_t> missing(std::string_view text) const {
    std::set<char32_t> out;
    for (char32_t c : support::decode_utf8(text))
      if (c >= 0x20 && !has(c)) out.insert(c);
    return out;
  }

  FT_Face face() const { return face_; }

  // The byte length of an sfnt table; 0 when the font has none.
  FT_ULong table_length(FT_ULong tag) const {
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) == 0 ? length : 0;
  }

  // Contours and advance (font units) of the glyph of a character.
  std::pair<int, long> outline(char32_t c) const {
    FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    return {face_->glyph->outline.n_contours, face_->glyph->advance.x};
  }

 private:
  std::vector<std::uint8_t> bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

std::string hex(const std::set<char32_t>& cs) {
  std::string out;
  for (char32_t c : cs) out += fmt::format("U+{:04X} ", static_cast<std::uint32_t>(c));
  return out;
}

TEST(MainFont, CoversTheLanguageNamesAndEveryCatalog) {
  Face font(assets_dir() / "font.ttf");
  for (std::string_view name : l10n::LANG_NAMES) EXPECT_EQ(hex(font.missing(name)), "") << name;
  int catalogs = 0;
  for (auto it = fs::recursive_directory_iterator(source_dir()); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& p = it->path();
    std::string name = p.filename().string();
    if (it->is_directory() && (name == "build" || name.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    if (p.extension() != ".ftl" || p.string().find("/locales/") == std::string::npos) continue;
    ++catalogs;
    EXPECT_EQ(hex(font.missing(read_text(p))), "") << p;
  }
  EXPECT_GT(catalogs, 15);
}

TEST(MainFont, FormatCharactersAreEmptyAndTakeNoRoom) {
  Face font(assets_dir() / "font.ttf");
  // Texts from charts and the service may carry the isolation marks and zero-width
  // characters; they must neither show as boxes nor move the pen.
  for (char32_t c : {0x2066, 0x2067, 0x2068, 0x2069, 0x200B, 0xFEFF}) {
    ASSERT_TRUE(font.has(c)) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(c));
    EXPECT_EQ(font.outline(c), std::make_pair(0, 0L))
        << fmt::format("U+{:04X}", static_cast<std::uint32_t>(c));
  }
  for (char32_t c : {0x200C, 0x200D, 0x200E, 0x200F}) EXPECT_TRUE(font.has(c));
  // A visible character has both, so the check above can tell.
  EXPECT_NE(font.outline(U'A'), std::make_pair(0, 0L));
}

TEST(MainFont, IsOneUnhintedFaceOfItsOwn) {
  Face font(assets_dir() / "font.ttf");
  ASSERT_NE(font.face(), nullptr);
  EXPECT_STREQ(font.face()->family_name, "Tarvo Sans");
  EXPECT_EQ(font.face()->units_per_EM, 1000);
  EXPECT_LT(font.face()->num_glyphs, 65535);
  // The rasteriser runs unhinted; programs for the hinter would only weigh the file down.
  for (FT_ULong tag : {TTAG_fpgm, TTAG_prep, TTAG_cvt}) EXPECT_EQ(font.table_length(tag), 0u);
}

TEST(GameFont, HasThePlayScreenCharacters) {
  Face font(assets_dir() / "velkoni.ttf");
  EXPECT_EQ(hex(font.missing("0123456789.%ACOMBPLTUY")), "");
  EXPECT_FALSE(font.has(0x4E00));  // it is not the main font under another name
}

}  // namespace
}  // namespace assets_check

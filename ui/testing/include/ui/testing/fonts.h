#pragma once
// The game's own fonts, as the asset build writes them into <build>/assets/, so that what
// the tests, benchmarks and fuzz targets lay out is what players see: the main font (Latin,
// Thai and CJK) and the bold one (Latin only; a face that differs from the main one, and
// a main font the CJK fallback is needed for).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/panic.h"

#ifndef TARVO_ASSETS_DIR
#error "TARVO_ASSETS_DIR (the built asset folder) comes from linking ui_testing"
#endif

namespace uitest {

inline constexpr const char* kMainFont = TARVO_ASSETS_DIR "/font.ttf";
inline constexpr const char* kBoldFont = TARVO_ASSETS_DIR "/bold.ttf";

// The font file's bytes; a missing file is a panic naming it (the asset build writes it).
inline std::vector<std::uint8_t> read_font(const char* path) {
  std::ifstream in(path, std::ios::binary);
  support::check(in.good(),
                 std::string("cannot read the font ") + path + " (built by the target \"assets\")");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace uitest

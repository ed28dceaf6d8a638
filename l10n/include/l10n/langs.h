#pragma once
// The fifteen locales the program speaks. A locale's position in these tables is its
// locale index: in the fallback order, in every module's bundles and in the language picker.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/langid.h"

namespace l10n {

inline constexpr std::size_t LOCALE_COUNT = 15;

inline constexpr std::array<std::string_view, LOCALE_COUNT> LANGS = {
    "de-DE", "en-US", "fr-FR", "id-ID", "ja-JP", "ko-KR", "mn-MN", "pl-PL",
    "pt-BR", "ru-RU", "th-TH", "tr-TR", "vi-VN", "zh-CN", "zh-TW",
};

// Each name written in its own language, as the language picker shows it.
inline constexpr std::array<std::string_view, LOCALE_COUNT> LANG_NAMES = {
    "Deutsch",   "English", "Français", "Bahasa Indonesia", "日本語",     "한국어",   "Монгол",   "Polski",
    "Português", "Русский", "แบบไทย",   "Türkçe",           "Tiếng Việt", "简体中文", "繁體中文",
};

inline constexpr std::size_t EN_US = 1;

// The identifiers of LANGS, parsed once per process.
const std::array<LanguageIdentifier, LOCALE_COUNT>& lang_ids();

// The names of LANG_NAMES[first] up to (not including) LANG_NAMES[end] as owned texts.
// Panics unless first <= end <= 15.
std::vector<std::string> language_names(std::size_t first, std::size_t end);

}  // namespace l10n

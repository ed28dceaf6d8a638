#pragma once
// Language identifiers: language, optional script, optional region and variants, as in
// "en-US", "zh-Hant-TW" or "de-DE-1996". Parsing canonicalises the case of each part;
// two identifiers name the same locale only when every part is equal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

struct LanguageIdentifier {
  std::string language;               // lower case, 2–3 or 5–8 letters ("und" allowed)
  std::optional<std::string> script;  // title case, 4 letters
  std::optional<std::string> region;  // upper case, 2 letters or 3 digits
  std::vector<std::string> variants;  // lower case

  // Accepts "-" and "_" as separators. Nothing when the text is not an identifier.
  static std::optional<LanguageIdentifier> parse(std::string_view text);

  // The canonical text, parts joined by "-".
  std::string to_string() const;

  friend bool operator==(const LanguageIdentifier&, const LanguageIdentifier&) = default;
};

}  // namespace l10n

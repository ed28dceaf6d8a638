/*
 * Parses language tags such as `zh_hant_tw` into language, script, region and variants, and writes
 * them back in one canonical form, here `zh-Hant-TW`. Parsing splits at `-` or `_`, then takes the
 * parts strictly in that order and normalises the case of each, so that differently written tags
 * yield the same fields. The character tests are ASCII-only and do not depend on the C locale.
 */
#include "l10n/langid.h"

#include <algorithm>

namespace l10n {
namespace {

bool all_of(std::string_view s, int (*pred)(int)) {
  return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

int is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int is_digit(int c) { return c >= '0' && c <= '9'; }
int is_alnum(int c) { return is_alpha(c) || is_digit(c); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Four letters do not make a language, so `Latn` alone fails to parse.
bool is_language(std::string_view s) {
  return ((s.size() >= 2 && s.size() <= 3) || (s.size() >= 5 && s.size() <= 8)) && all_of(s, is_alpha);
}
bool is_script(std::string_view s) { return s.size() == 4 && all_of(s, is_alpha); }
bool is_region(std::string_view s) {
  return (s.size() == 2 && all_of(s, is_alpha)) || (s.size() == 3 && all_of(s, is_digit));
}
bool is_variant(std::string_view s) {
  // all_of holds for an empty string, so it is the length tests below that reject the empty part
  // in `en--US`.
  if (!all_of(s, is_alnum)) return false;
  return (s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && is_digit(static_cast<unsigned char>(s[0])));
}

}  // namespace

std::optional<LanguageIdentifier> LanguageIdentifier::parse(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The extra step at i == size() flushes the last part, so even empty text gives one empty part
    // and parts[0] exists.
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::size_t i = 0;
  if (!is_language(parts[0])) return std::nullopt;
  LanguageIdentifier id;
  id.language = lower(parts[i++]);
  if (i < parts.size() && is_script(parts[i])) {
    std::string s = lower(parts[i++]);
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    id.script = std::move(s);
  }
  if (i < parts.size() && is_region(parts[i])) id.region = upper(parts[i++]);
  // What is left must be variants: `en-US-Latn` fails, because after the region a script is no
  // longer looked for and a four-character variant needs a leading digit.
  for (; i < parts.size(); ++i) {
    if (!is_variant(parts[i])) return std::nullopt;
    id.variants.push_back(lower(parts[i]));
  }
  return id;
}

std::string LanguageIdentifier::to_string() const {
  std::string out = language;
  if (script) out += "-" + *script;
  if (region) out += "-" + *region;
  for (const auto& v : variants) out += "-" + v;
  return out;
}

}  // namespace l10n

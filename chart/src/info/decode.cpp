// Bytes of a description file to text. Old description files come from editors on
// systems with legacy code pages, so without a byte-order mark the encoding is guessed the
// way a browser guesses for an unlabelled page.
#include "support/utf8.h"
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "chart/info.h"
#include "support/utf8.h"

namespace chart {

namespace {

struct DetectorClose {
  void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};
struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// The detector's answers, as the converter of the encoding the Encoding Standard decodes
// under that name. Answers outside the Encoding Standard (UTF-32, EBCDIC, the ISO-2022
// forms it maps to "replacement") are not taken.
const char* converter_for(std::string_view detected) {
  static constexpr std::pair<std::string_view, const char*> table[] = {
      {"UTF-8", "UTF-8"},
      {"UTF-16LE", "UTF-16LE"},
      {"UTF-16BE", "UTF-16BE"},
      {"ISO-8859-1", "windows-1252"},  // the Encoding Standard reads Latin-1 as windows-1252
      {"ISO-8859-2", "ISO-8859-2"},
      {"ISO-8859-5", "ISO-8859-5"},
      {"ISO-8859-6", "ISO-8859-6"},
      {"ISO-8859-7", "ISO-8859-7"},
      {"ISO-8859-8", "ISO-8859-8"},
      {"ISO-8859-8-I", "ISO-8859-8"},
      {"ISO-8859-9", "windows-1254"},  // likewise Latin-5 as windows-1254
      {"windows-1251", "windows-1251"},
      {"windows-1256", "windows-1256"},
      {"KOI8-R", "KOI8-R"},
      {"Shift_JIS", "windows-31j"},
      {"GB18030", "gb18030"},
      {"EUC-JP", "EUC-JP"},
      {"EUC-KR", "windows-949"},
      {"Big5", "Big5-HKSCS"},
      {"ISO-2022-JP", "ISO-2022-JP"},
  };
  for (const auto& [name, converter] : table)
    if (name == detected) return converter;
  return "UTF-8";
}

const char* guess_converter(std::string_view bytes) {
  // Valid UTF-8 is UTF-8 (plain ASCII included, which every candidate reads alike), unless
  // escape sequences may make it ISO-2022-JP.
  if (support::is_valid_utf8(bytes) && bytes.find('\x1b') == std::string_view::npos) return "UTF-8";
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return "UTF-8";
  ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || match == nullptr) return "UTF-8";
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || name == nullptr) return "UTF-8";
  return converter_for(name);
}

// Every malformed or unmapped sequence becomes one U+FFFD.
void to_unicode_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  static const UChar replacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

std::string decode_with(std::string_view bytes, const char* converter_name) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(converter_name, &status));
  if (U_FAILURE(status)) {
    if (std::string_view(converter_name) != "UTF-8") return decode_with(bytes, "UTF-8");
    return std::string(bytes);  // ICU always has UTF-8
  }
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), to_unicode_replacement, nullptr, nullptr, nullptr, &status);

  // Description files are capped far below what 32-bit lengths can hold.
  const auto length = int32_t(std::min<std::size_t>(bytes.size(), INT32_MAX / 4));
  status = U_ZERO_ERROR;
  const int32_t needed = ucnv_toUChars(conv.get(), nullptr, 0, bytes.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::vector<UChar> units(std::size_t(needed) + 1);
  ucnv_reset(conv.get());
  status = U_ZERO_ERROR;
  const int32_t got =
      ucnv_toUChars(conv.get(), units.data(), int32_t(units.size()), bytes.data(), length, &status);
  if (U_FAILURE(status)) return {};

  // UTF-16 to UTF-8; an unpaired surrogate (the converters make none) becomes U+FFFD.
  std::string out;
  out.reserve(std::size_t(got) + std::size_t(got) / 2);
  const UChar* const end = units.data() + got;
  for (const UChar* u = units.data(); u < end; ++u) {
    char32_t cp = *u;
    if (cp >= 0xD800 && cp <= 0xDBFF && u + 1 < end && u[1] >= 0xDC00 && u[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(u[1]) - 0xDC00);
      ++u;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    support::append_utf8(out, cp);
  }
  return out;
}

}  // namespace

std::string decode_info_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decode_with(bytes.substr(3), "UTF-8");
  if (bytes.starts_with("\xFF\xFE")) return decode_with(bytes.substr(2), "UTF-16LE");
  if (bytes.starts_with("\xFE\xFF")) return decode_with(bytes.substr(2), "UTF-16BE");
  return decode_with(bytes, guess_converter(bytes));
}

std::string decode_info_text(std::span<const std::uint8_t> bytes) {
  return decode_info_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace chart

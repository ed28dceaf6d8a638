// The JSON reader's own number reading: the eight-bytes-at-a-time scan must agree with the
// general scan on every text, and the short-cut conversions must round exactly as
// std::from_chars does.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/codec/text.h"
#include "support/json/read.h"

namespace {

namespace text = support::codec::text;

// The literal followed by enough bytes for the wide scan to read.
std::string padded(std::string_view literal, char after = ',') {
  std::string s(literal);
  s += after;
  s.append(text::kShortNumberReach, 'x');
  return s;
}

::testing::AssertionResult same_scan(const std::string& s) {
  const text::ScannedNumber fast = text::scan_short_number(s.data(), s.data() + s.size());
  const text::ScannedNumber general = text::scan_number(s);
  if (fast.ok == general.ok && fast.integer == general.integer && fast.negative == general.negative &&
      fast.exponent == general.exponent && fast.overflow == general.overflow &&
      fast.digits == general.digits && fast.fraction == general.fraction && fast.length == general.length)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "scans differ on `" << s << "`: ok " << fast.ok << "/" << general.ok << " digits " << fast.digits
         << "/" << general.digits << " length " << fast.length << "/" << general.length << " fraction "
         << fast.fraction << "/" << general.fraction << " integer " << fast.integer << "/" << general.integer;
}

template <class F>
::testing::AssertionResult converts_like_from_chars(std::string_view literal) {
  const text::ScannedNumber n = text::scan_number(literal);
  if (!n.ok || n.length != literal.size()) return ::testing::AssertionFailure() << "no number: " << literal;
  F want{};
  const auto r = std::from_chars(literal.data(), literal.data() + literal.size(), want);
  if (r.ec != std::errc()) return ::testing::AssertionSuccess();  // out of range: the general path decides
  F got{};
  bool ok;
  if constexpr (sizeof(F) == 4)
    ok = text::number_to_f32(n, literal, got);
  else
    ok = text::number_to_f64(n, literal, got);
  if (ok && std::memcmp(&got, &want, sizeof(F)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << literal << " read as " << got << ", from_chars gives " << want;
}

TEST(JsonNumbers, WideScanAgreesWithTheGeneralScan) {
  const char* literals[] = {
      "0",
      "-0",
      "7",
      "-7",
      "1234567",
      "-1234567",
      "12345678",                  // eight digits: the general scan's
      "123456789012345678901234",  // wraps past 19 digits
      "0.5",
      "-0.25",
      "1.0000000",
      "0.1234567",
      "0.12345678",
      "1234567.1234567",
      "01",
      "-01",
      "00",
      "0.",
      "1.",
      "-",
      "-x",
      ".5",
      "1.5e3",
      "1E3",
      "2e-7",
      "1.5e",
      "1e+",
      "-0.0",
      "9.9",
      "3.14159",
      "+1",
  };
  for (const char* l : literals) {
    for (char after : {',', ']', '}', ' ', '\n', 'x', '.', 'e', '\xFA', '\xFF', '/', ':'}) {
      EXPECT_TRUE(same_scan(padded(l, after)));
    }
  }
  // Random literals, well-formed or not, with random bytes after them.
  std::mt19937_64 rng(7);
  const std::string alphabet = "0123456789-+.eE,]} x\xFA\xFF/:";
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    const int len = int(rng() % 20);
    for (int k = 0; k < len; ++k) {
      // Mostly digits, so that long runs and points are common.
      s += rng() % 3 ? char('0' + rng() % 10) : alphabet[rng() % alphabet.size()];
    }
    s.append(text::kShortNumberReach, char(rng() % 256));
    ASSERT_TRUE(same_scan(s));
  }
}

TEST(JsonNumbers, ShortCutsRoundAsFromChars) {
  const char* table[] = {
      "0",
      "-0",
      "0.1",
      "0.2",
      "0.3",
      "-0.7",
      "1.5",
      "3.14159265",
      "0.00000001",
      "0.99999999",
      "16777216",
      "16777217",
      "16777215.5",
      "0.16777217",
      "1.00000006",
      "1.00000018",
      "8388608.5",
      "8388609.5",
      "0.000000059604645",
      "0.30000001192092896",
      "123456.789",
      "9007199254740993",
      "9007199254740992.5",
      "0.1234567890123456789",
      "1e-45",
      "3.4028235e38",
      "2.5e-8",
      "7.038531e-26",
      "17.43",
      "1234.5678",
  };
  for (const char* l : table) {
    EXPECT_TRUE(converts_like_from_chars<float>(l));
    EXPECT_TRUE(converts_like_from_chars<double>(l));
  }
  // Random decimals of the shapes charts hold (and longer), both widths.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 300000; ++i) {
    std::string s = rng() % 2 ? "-" : "";
    const int whole = int(rng() % 9);
    s += std::to_string(whole == 0 ? 0 : rng() % (std::uint64_t(1) << (whole * 3)));
    if (const int frac = int(rng() % 12); frac > 0) {
      s += '.';
      for (int k = 0; k < frac; ++k) s += char('0' + rng() % 10);
    }
    ASSERT_TRUE(converts_like_from_chars<float>(s));
    ASSERT_TRUE(converts_like_from_chars<double>(s));
  }
}

// The wide scan is used only where enough text follows; a number at the very end of the
// text, or followed by what cannot follow a number, reads as before.
TEST(JsonNumbers, NumbersNearTheEndAndBadEndings) {
  struct Case {
    std::string text;
    const char* expect;  // "ok" or the start of the message
  };
  const std::string tail(text::kShortNumberReach, ' ');
  const Case cases[] = {
      {"[0.5]", "ok"},
      {"[0.5," + tail + "1.25]", "ok"},
      {"[0.5x" + tail + "]", "invalid number at line 1 column 2"},
      {"[01" + tail + "]", "invalid number at line 1 column 2"},
      {"[1." + tail + "]", "invalid number at line 1 column 2"},
      {"[1.5e" + tail + "]", "invalid number at line 1 column 2"},
      {"[-" + tail + "]", "invalid number at line 1 column 2"},
      {"[1.5e2" + tail + "]", "ok"},
  };
  for (const auto& c : cases) {
    auto r = support::json::read<std::vector<double>>(c.text);
    const std::string got = r ? "ok" : r.error().message();
    EXPECT_EQ(got.substr(0, std::string(c.expect).size()), c.expect) << c.text;
  }
  auto r = support::json::read<std::vector<float>>("[0.1,-2.5," + tail + "7]");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, (std::vector<float>{0.1f, -2.5f, 7.0f}));
}

}  // namespace

/*
 * Parses, prints and orders semantic versions. Parsing reads three numbers, then an optional
 * pre-release part after `-` and an optional build part after `+`, and checks the identifiers of
 * both. Since it rejects an empty part, an empty `pre` or `build` means that the part is absent,
 * and printing and ordering rely on this. Ordering goes field by field and compares pre-release
 * and build with the same identifier routine.
 */
#include "support/semver.h"

#include <fmt/format.h>

#include "support/codec/text.h"

namespace support {

namespace {

bool is_ident_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Checks dot-separated identifiers; numeric ones of a pre-release may not have leading zeros.
const char* check_identifiers(std::string_view s, bool pre) {
  std::size_t start = 0;
  for (;;) {
    const auto dot = s.find('.', start);
    const auto id = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches an empty part as well as a leading, trailing or doubled dot, as in `a..b`.
    if (id.empty()) return "empty identifier";
    for (char c : id)
      if (!is_ident_char(c)) return "unexpected character";
    // Only all-digit identifiers are held to this: `0` and `01a` pass, `01` fails.
    if (pre && all_digits(id) && id.size() > 1 && id[0] == '0') return "leading zero in a numeric identifier";
    if (dot == std::string_view::npos) return nullptr;
    start = dot + 1;
  }
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  std::size_t ia = 0, ib = 0;
  for (;;) {
    // The last identifier ends at size(), so the step past its dot leaves the index at size() + 1.
    // Testing with > therefore means no identifiers remain. When one list is a prefix of the
    // other, the shorter is less: `1` < `1.0`.
    if (ia > a.size() && ib > b.size()) return std::strong_ordering::equal;
    if (ia > a.size()) return std::strong_ordering::less;
    if (ib > b.size()) return std::strong_ordering::greater;
    auto da = a.find('.', ia), db = b.find('.', ib);
    if (da == std::string_view::npos) da = a.size();
    if (db == std::string_view::npos) db = b.size();
    std::string_view x = a.substr(ia, da - ia), y = b.substr(ib, db - ib);
    const bool nx = all_digits(x), ny = all_digits(y);
    std::strong_ordering c = std::strong_ordering::equal;
    if (nx && ny) {
      std::string_view sx = x, sy = y;
      while (sx.size() > 1 && sx[0] == '0') sx.remove_prefix(1);
      while (sy.size() > 1 && sy[0] == '0') sy.remove_prefix(1);
      // Without leading zeros, the longer number is the larger and equal lengths compare as text,
      // so digit strings of any length work without overflow: `9` < `10`.
      c = sx.size() <=> sy.size();
      if (c == 0) c = sx.compare(sy) <=> 0;
      // Equal values with different zero padding must not tie, so the longer spelling is greater:
      // `1` < `01`. Among parsed versions this matters for build parts, where leading zeros are
      // allowed.
      if (c == 0) c = x.size() <=> y.size();
    } else if (nx != ny) {
      // A numeric identifier sorts before one with letters or hyphens, so `99` < `a`.
      c = nx ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      c = x.compare(y) <=> 0;
    }
    if (c != 0) return c;
    ia = da + 1;
    ib = db + 1;
  }
}

}  // namespace

Result<SemVer> SemVer::from_text(std::string_view text) {
  auto bad = [&](std::string_view why) {
    return fail(fmt::format("invalid semantic version `{}`: {}", escaped_excerpt(text), why),
                ErrorKind::InvalidData);
  };
  SemVer v;
  std::size_t i = 0;
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int p = 0; p < 3; ++p) {
    if (p > 0) {
      if (i >= text.size() || text[i] != '.') return bad("expected major.minor.patch");
      ++i;
    }
    const std::size_t from = i;
    std::uint64_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      const unsigned d = unsigned(text[i] - '0');
      // Checked before the multiplication so that n cannot wrap; 18446744073709551615 is the
      // largest number accepted.
      if (n > (UINT64_MAX - d) / 10) return bad("number too large");
      n = n * 10 + d;
      ++i;
    }
    if (i == from) return bad("expected a number");
    if (i - from > 1 && text[from] == '0') return bad("leading zero in a version number");
    *parts[p] = n;
  }
  std::string_view rest = text.substr(i);
  if (!rest.empty() && rest[0] == '-') {
    // The pre-release ends at the first plus, because a hyphen may belong to either part. In
    // `1.2.3-a+b-c`, pre is `a` and build is `b-c`.
    const auto plus = rest.find('+');
    v.pre = rest.substr(1, plus == std::string_view::npos ? std::string_view::npos : plus - 1);
    if (const char* why = check_identifiers(v.pre, true)) return bad(why);
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus);
  }
  if (!rest.empty() && rest[0] == '+') {
    v.build = rest.substr(1);
    if (const char* why = check_identifiers(v.build, false)) return bad(why);
    rest = {};
  }
  if (!rest.empty()) return bad("unexpected character after the patch number");
  return v;
}

std::string SemVer::to_text() const {
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre.empty()) out += "-" + pre;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release comes after its own pre-releases: `1.0.0-rc` < `1.0.0`.
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (!a.pre.empty())
    if (auto c = compare_identifiers(a.pre, b.pre); c != 0) return c;
  // Build takes part in the order, unlike in SemVer precedence, and here the missing part is the
  // lesser: `1.0.0` < `1.0.0+1`.
  if (a.build.empty() != b.build.empty())
    return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  if (!a.build.empty()) return compare_identifiers(a.build, b.build);
  return std::strong_ordering::equal;
}

}  // namespace support

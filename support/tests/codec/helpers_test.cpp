/*
 * Checks the text forms of small value types (times, dates, versions, identifiers and bit flags),
 * first alone and then as fields of a stored record. Accepted text is parsed and compared with its
 * written form, and several tests read that written form back to show that it denotes the same
 * value. Tables of rejected text mark where each grammar stops, and for flags and out-of-range
 * times the exact message is compared too. The last test sends one record through JSON and YAML,
 * so it relies on the same readers and writers that the earlier tests exercise directly.
 */
#include <gtest/gtest.h>

#include <array>

#include "support/datetime.h"
#include "support/flags.h"
#include "support/json/read.h"
#include "support/json/write.h"
#include "support/semver.h"
#include "support/uuid.h"
#include "support/yaml/read.h"
#include "support/yaml/write.h"

namespace {

using support::SemVer;
using support::ServiceTime;
using support::UtcTime;
using support::Uuid;

// Flag names match by exact case, and their order here is the order in written text. UNRATED
// overlaps two other entries: 0x41 is 0x1 | 0x40, so it can be read by name, yet 0x41 is written
// as "AUTOPLAY | NO_SHADER". Bits without a name, such as 0x200, are written in hexadecimal.
inline constexpr std::array<support::FlagName, 10> kModNames{{{"AUTOPLAY", 0x1},
                                                              {"FLIP_X", 0x2},
                                                              {"FADE_OUT", 0x4},
                                                              {"FADE_IN", 0x8},
                                                              {"NIGHTCORE", 0x10},
                                                              {"RAINBOW", 0x20},
                                                              {"NO_SHADER", 0x40},
                                                              {"INSTANT_DEATH_AP", 0x80},
                                                              {"INSTANT_DEATH_FC", 0x100},
                                                              {"UNRATED", 0x41}}};
using Mods = support::FlagSet<kModNames>;

// The offset is subtracted to reach UTC, so 07:08:09+08:00 becomes 23:08:09 on the day before, and
// 23:59:59.5-00:30 moves forward past midnight into 1970.
TEST(DateTime, ReadsOffsetsAndWritesUtc) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Fractions are written with no digits or with three, six or nine, whichever is the shortest
  // that loses nothing: .25 becomes .250, and 1500 ns needs all nine digits. A tenth digit is cut
  // off on reading, so .1234567891 keeps 123456789 ns.
  const Case cases[] = {
      {"2024-05-06T07:08:09+08:00", "2024-05-05T23:08:09Z"},
      {"2024-03-01 12:00:00+08:00", "2024-03-01T04:00:00Z"},
      {"2024-03-01t12:00:00z", "2024-03-01T12:00:00Z"},
      {"1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
      {"2024-08-05T17:32:41.25Z", "2024-08-05T17:32:41.250Z"},
      {"2024-08-05T17:32:41.123456Z", "2024-08-05T17:32:41.123456Z"},
      {"2024-08-05T17:32:41.000001500Z", "2024-08-05T17:32:41.000001500Z"},
      {"2024-08-05T17:32:41.1234567891Z", "2024-08-05T17:32:41.123456789Z"},
      {"1969-12-31T23:59:59.5-00:30", "1970-01-01T00:29:59.500Z"},
      {"2000-02-29T00:00:00Z", "2000-02-29T00:00:00Z"},
  };
  // The ASSERT has to come before the dereference, since a failed parse holds an error and no
  // time. Reading the written text again must give an equal value, which also covers the
  // nanoseconds.
  for (const auto& c : cases) {
    auto t = UtcTime::parse_rfc3339(c.in);
    ASSERT_TRUE(t) << c.in << ": " << t.error().message();
    EXPECT_EQ(t->to_text(), c.out) << c.in;
    auto back = UtcTime::parse_rfc3339(t->to_text());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *t);
  }
  // Rejected here are a missing offset, days the month does not have, hour 24, trailing text, a
  // two-digit year, a point without digits, an offset without its colon, and the word UTC, which
  // only the service form takes.
  const char* bad[] = {"2024-01-01T00:00:00",
                       "2024-02-30T00:00:00Z",
                       "2023-02-29T00:00:00Z",
                       "2024-01-01T24:00:00Z",
                       "2024-01-01T00:00:00Zx",
                       "2024-01-01",
                       "24-01-01T00:00:00Z",
                       "2024-01-01T00:00:00.Z",
                       "2024-01-01T00:00:00+0800",
                       "2024-01-01T00:00:00 UTC",
                       ""};
  for (const char* b : bad) EXPECT_FALSE(UtcTime::parse_rfc3339(b)) << b;
  // Years outside 0 to 9999 carry a sign and are padded to at least four digits, so -1 is written
  // as -0001 while year 0 stays 0000. The last argument of from_civil is in nanoseconds: 5'000'000
  // gives .005.
  EXPECT_EQ(UtcTime::from_civil(10000, 1, 1).to_text(), "+10000-01-01T00:00:00Z");
  EXPECT_EQ(UtcTime::from_civil(-1, 12, 31).to_text(), "-0001-12-31T00:00:00Z");
  EXPECT_EQ(UtcTime::from_civil(-123456, 2, 3, 4, 5, 6).to_text(), "-123456-02-03T04:05:06Z");
  EXPECT_EQ(UtcTime::from_civil(0, 1, 1, 0, 0, 0, 7).to_text(), "0000-01-01T00:00:00.000000007Z");
  EXPECT_EQ(UtcTime::from_civil(9999, 12, 31, 23, 59, 59, 999'999'000).to_text(),
            "9999-12-31T23:59:59.999999Z");
  EXPECT_EQ(UtcTime::from_civil(1, 1, 1, 0, 0, 0, 5'000'000).to_text(), "0001-01-01T00:00:00.005Z");
  // Whole seconds must be compared before the fraction: 0.5 s has the larger nanosecond part but
  // is still the earlier time.
  EXPECT_LT(*UtcTime::parse_rfc3339("2024-01-01T00:00:00.5Z"),
            *UtcTime::parse_rfc3339("2024-01-01T00:00:01Z"));
}

// Both parsers must give the same message and kind for these inputs. The message quotes the whole
// input, not just the part that is out of range.
TEST(DateTime, ALeapSecondMinute60AndOffsetsOfADayOrMoreAreOutOfRange) {
  // Time arithmetic here has no leap seconds, and an offset must lie within a day.
  for (const char* t : {"2016-12-31T23:59:60Z", "2024-01-01T00:60:00Z", "2024-01-01T00:00:00+24:00",
                        "2024-01-01T00:00:00-24:00", "2024-01-01T00:00:00+23:60"}) {
    for (auto parse : {&UtcTime::parse_rfc3339, &UtcTime::parse_service}) {
      auto r = parse(t);
      ASSERT_FALSE(r) << t;
      EXPECT_EQ(r.error().message(), fmt::format("invalid date-time `{}`: input is out of range", t));
      EXPECT_EQ(r.error().kind(), support::ErrorKind::InvalidData);
    }
  }
  // The largest values that are in range.
  EXPECT_TRUE(UtcTime::parse_rfc3339("2016-12-31T23:59:59+23:59"));
}

// The word UTC may follow directly or after a space, in any mix of case. Numeric offsets still
// work: 08:00:00+08:00 is midnight UTC.
TEST(DateTime, ServiceFormAlsoTakesTheWordUtc) {
  for (const char* t : {"2024-01-01T00:00:00 UTC", "2024-01-01 00:00:00utc", "2024-01-01T00:00:00.5UtC",
                        "2024-01-01T08:00:00+08:00"}) {
    auto s = UtcTime::parse_service(t);
    ASSERT_TRUE(s) << t;
    // Seconds alone are compared because one of the inputs carries half a second, which
    // from_civil(2024, 1, 1) does not have.
    EXPECT_EQ(s->seconds, UtcTime::from_civil(2024, 1, 1).seconds) << t;
  }
  // The wider form still needs a zone; leaving it out does not mean UTC, and no other zone word is
  // taken.
  EXPECT_FALSE(UtcTime::parse_service("2024-01-01T00:00:00"));
  EXPECT_FALSE(UtcTime::parse_service("2024-01-01T00:00:00 GMT"));
}

TEST(SemVerTest, ParsesStrictly) {
  auto v = SemVer::from_text("1.2.3-beta.1+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->pre, "beta.1");
  EXPECT_EQ(v->build, "build.7");
  EXPECT_EQ(v->to_text(), "1.2.3-beta.1+build.7");
  // Leading zeros are refused in the version numbers and in numeric pre-release parts, and an
  // empty part after "-", "+" or between dots is refused as well.
  for (const char* b :
       {"1.2", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1.2.3-a..b", "1.2.3 ", "1.2.3-é"})
    EXPECT_FALSE(SemVer::from_text(b)) << b;
  // Build parts are free of the leading-zero rule, unlike the pre-release "01" above.
  EXPECT_TRUE(SemVer::from_text("1.2.3+001"));
}

// Numeric parts compare as numbers (beta.2 before beta.11) and rank below words (alpha.1 before
// alpha.beta), and a pre-release comes before its release. Build text also takes part in this
// order, though the SemVer standard ignores it for precedence: 1.0.0 < 1.0.0+1 < 1.0.0+1.a <
// 1.0.0+a.
TEST(SemVerTest, Precedence) {
  const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                             "1.0.0+1",      "1.0.0+1.a",     "1.0.0+a",          "1.0.1",
                             "1.2.0-beta",   "1.2.0",         "1.10.0",           "2.0.0"};
  // Only neighbours are compared, so a new entry must be inserted at its sorted place in the
  // table.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = *SemVer::from_text(ascending[i]);
    auto b = *SemVer::from_text(ascending[i + 1]);
    EXPECT_LT(a, b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(b, a);
  }
  EXPECT_EQ(*SemVer::from_text("1.2.0"), *SemVer::from_text("1.2.0"));
}

// Five spellings of one identifier must all be written back as lower case with hyphens.
TEST(UuidTest, FormsAndRoundTrip) {
  const char* forms[] = {"67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
                         "67e5504410b1426f9247bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
                         "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"};
  for (const char* f : forms) {
    auto u = Uuid::from_text(f);
    ASSERT_TRUE(u) << f;
    EXPECT_EQ(u->to_text(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
  }
  // Braces are taken only around the hyphenated form. The other inputs are one digit short, have a
  // wrong separator, contain a character that is not hexadecimal, or are empty.
  for (const char* b : {"67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044x10b1-426f-9247-bb680e5fe0c8",
                        "g7e55044-10b1-426f-9247-bb680e5fe0c8", "{67e5504410b1426f9247bb680e5fe0c8}", ""})
    EXPECT_FALSE(Uuid::from_text(b)) << b;
  const Uuid a = Uuid::new_v4(), b = Uuid::new_v4();
  EXPECT_NE(a, b);
  // Counting hyphens, index 14 starts the third group and holds the version digit. Index 19 starts
  // the fourth group, whose two top bits are fixed to 10, leaving 8, 9, a or b.
  EXPECT_EQ(a.to_text()[14], '4');
  EXPECT_NE(std::string("89ab").find(a.to_text()[19]), std::string::npos);
}

TEST(Flags, TextForm) {
  struct Out {
    std::uint32_t bits;
    const char* text;
  };
  // Each pair must hold in both directions. For 515, which is 0x203, the bits 0x1 and 0x2 have
  // names and the remaining 0x200 goes last as a number. Zero gives empty text, and empty text
  // reads as zero.
  const Out out[] = {{0, ""},
                     {3, "AUTOPLAY | FLIP_X"},
                     {0x41, "AUTOPLAY | NO_SHADER"},
                     {515, "AUTOPLAY | FLIP_X | 0x200"},
                     {0x200, "0x200"},
                     {0x80000000u, "0x80000000"},
                     {0x9, "AUTOPLAY | FADE_IN"},
                     {256, "INSTANT_DEATH_FC"}};
  for (const auto& o : out) {
    EXPECT_EQ(support::flags_to_text(o.bits, kModNames), o.text);
    EXPECT_EQ(support::flags_from_text(o.text, kModNames).value(), o.bits) << o.text;
  }
  struct In {
    const char* text;
    // Wider than the 32-bit flags so that -1 stays distinct from 0xFFFFFFFF, which is a valid
    // result.
    std::int64_t bits;  // -1: the error below
    const char* error;
  };
  // A hexadecimal part may carry a sign, and a negative one wraps to 32 bits: 0x-1 sets every bit
  // and 0x-80000000 is the lowest accepted. The prefix must be a lower-case 0x; "0X1" is taken for
  // a name and gets the name error. Parts are combined with OR, so "0xFF | 0x-1" is still
  // 0xFFFFFFFF. Blank text is zero, but an empty part beside a "|" is an error.
  const In in[] = {{"   ", 0, ""},
                   {"  FLIP_X|NIGHTCORE ", 18, ""},
                   {"AUTOPLAY | FLIP_X", 3, ""},
                   {"UNRATED", 65, ""},
                   {"0x41", 65, ""},
                   {"0x-1", 0xFFFFFFFF, ""},
                   {"0xffffffff", 0xFFFFFFFF, ""},
                   {"0x-80000000", 0x80000000, ""},
                   {"0xAbC", 0xABC, ""},
                   {"0xFF | 0x-1", 0xFFFFFFFF, ""},
                   {"0x+10", 16, ""},
                   {"0x7fffffff", 0x7FFFFFFF, ""},
                   {"AUTOPLAY||FLIP_X", -1, "encountered empty flag"},
                   {"AUTOPLAY|", -1, "encountered empty flag"},
                   {"| AUTOPLAY", -1, "encountered empty flag"},
                   {"autoplay", -1, "unrecognized named flag"},
                   {"0X1", -1, "unrecognized named flag"},
                   {"0X200", -1, "unrecognized named flag"},
                   {"0x", -1, "invalid hex flag"},
                   {"0x100000000", -1, "invalid hex flag"},
                   {"0x-80000001", -1, "invalid hex flag"},
                   {"0xg", -1, "invalid hex flag"},
                   {"0xg1", -1, "invalid hex flag"}};
  for (const auto& c : in) {
    auto r = support::flags_from_text(c.text, kModNames);
    if (c.bits >= 0) {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(*r, std::uint32_t(c.bits)) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().message(), c.error) << c.text;
    }
  }
}

// 64-bit sets share the text form; only the width of a hexadecimal part differs.
TEST(Flags, SixtyFourBitTextForm) {
  static constexpr std::array<support::FlagName, 2> names{{{"LOW", 0x1}, {"HIGH", 0x10000}}};
  struct Case {
    std::uint64_t bits;
    const char* text;
  };
  const Case both_ways[] = {{0x10001, "LOW | HIGH"},
                            {0x8000000000000000ull, "0x8000000000000000"},
                            {0x100000000ull | 0x1, "LOW | 0x100000000"}};
  for (const auto& c : both_ways) {
    EXPECT_EQ(support::flags_to_text64(c.bits, names), c.text);
    EXPECT_EQ(support::flags_from_text64(c.text, names).value(), c.bits) << c.text;
  }
  // The sign is applied at the full width here, so 0x-1 fills 64 bits where the 32-bit reader
  // fills 32. The two failing inputs below lie one step past either end of the range.
  EXPECT_EQ(support::flags_from_text64("0x-1", names).value(), ~std::uint64_t(0));
  EXPECT_EQ(support::flags_from_text64("0x-8000000000000000", names).value(), 0x8000000000000000ull);
  for (const char* bad : {"0x10000000000000000", "0x-8000000000000001"})
    EXPECT_EQ(support::flags_from_text64(bad, names).error().message(), "invalid hex flag") << bad;
  // The 32-bit reader keeps its own width.
  EXPECT_EQ(support::flags_from_text("0x100000000", names).error().message(), "invalid hex flag");
}

TEST(CivilDateTest, ReadsCalendarDatesOnly) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: the read fails
  };
  // Spaces and tabs around the parts are allowed, and month and day may have one digit but not
  // three. A year of more than four digits needs its sign: "+12024-01-01" is read, "12024-01-01"
  // is not. The century rule applies, so 2000 has a February 29 and 1900 has none. A time after
  // the date makes the read fail.
  const Case cases[] = {
      {"2024-02-29", "2024-02-29"},
      {" 2024-1-2 ", "2024-01-02"},
      {"2024 - 01 -\t02", "2024-01-02"},
      {"+12024-01-01", "+12024-01-01"},
      {"-0001-12-31", "-0001-12-31"},
      {"0099-3-4", "0099-03-04"},
      {"2000-02-29", "2000-02-29"},
      {"2023-02-29", nullptr},
      {"1900-02-29", nullptr},
      {"2024-04-31", nullptr},
      {"2024-02-30", nullptr},
      {"2024-13-01", nullptr},
      {"2024-00-10", nullptr},
      {"12024-01-01", nullptr},
      {"2024-01-01T00:00:00Z", nullptr},
      {"2024-01-01 00:00", nullptr},
      {"2024-001-01", nullptr},
      {"2024/01/01", nullptr},
      {"2024-01", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto r = support::CivilDate::from_text(c.text);
    if (!c.written) {
      EXPECT_FALSE(r) << c.text;
      continue;
    }
    ASSERT_TRUE(r) << c.text << ": " << r.error().message();
    EXPECT_EQ(r->to_text(), c.written) << c.text;
    EXPECT_EQ(support::CivilDate::from_text(r->to_text()).value(), *r) << c.text;
  }
  // The month decides before the day, so 31 January is earlier than 1 February.
  EXPECT_LT(support::CivilDate::from_text("2024-01-31").value(),
            support::CivilDate::from_text("2024-2-1").value());
}

// The helpers as fields of a stored record.
struct Stored {
  // Takes the strict form only, while ServiceTime below also accepts the word UTC. Both are
  // written with a Z.
  UtcTime time;
  std::optional<ServiceTime> seen;
  std::optional<SemVer> ignored;
  std::vector<Uuid> ids;
  Mods mods;
  bool operator==(const Stored&) const = default;
  static constexpr auto fields() {
    using S = Stored;
    // Makes a missing key leave the member at its default, which lets the test below read objects
    // holding a single key. Fields are written in the order listed here.
    return support::record("Stored", {.fields = support::Presence::defaulted},
                           support::field("time", &S::time), support::field("seen", &S::seen),
                           support::field("ignored", &S::ignored), support::field("ids", &S::ids),
                           support::field("mods", &S::mods));
  }
};

TEST(HelpersInRecords, RoundTripAndErrors) {
  Stored s;
  s.time = *UtcTime::parse_rfc3339("2024-08-05T17:32:41.250Z");
  s.seen = ServiceTime(*UtcTime::parse_service("2024-01-01T00:00:00 UTC"));
  s.ignored = *SemVer::from_text("1.2.0-beta");
  s.ids = {*Uuid::from_text("{67E55044-10B1-426F-9247-BB680E5FE0C8}")};
  // Includes 0x200, which has no name, to show that unnamed bits survive a trip through both
  // formats.
  s.mods.bits = 515;
  auto text = support::json::write(s);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"time":"2024-08-05T17:32:41.250Z","seen":"2024-01-01T00:00:00Z","ignored":"1.2.0-beta",)"
            R"("ids":["67e55044-10b1-426f-9247-bb680e5fe0c8"],"mods":"AUTOPLAY | FLIP_X | 0x200"})");
  EXPECT_EQ(*support::json::read<Stored>(*text), s);
  auto y = support::yaml::write(s);
  ASSERT_TRUE(y);
  auto yb = support::yaml::read<Stored>(*y);
  ASSERT_TRUE(yb) << *y << yb.error().message();
  EXPECT_EQ(*yb, s);

  // Flags are read from text only, never from a number. The column is that of the value: in
  // {"mods":3} the 3 is the ninth character.
  EXPECT_EQ(support::json::read<Stored>(R"({"mods":3})").error().message(),
            "invalid type: integer `3`, expected a string value of `|` separated flags in `mods` of struct "
            "Stored at "
            "line 1 column 9");
  EXPECT_EQ(support::json::read<Stored>(R"({"mods":"AUTOPLAY|"})").error().message(),
            "encountered empty flag in `mods` of struct Stored at line 1 column 9");
  // The same text fails for `time` and succeeds for `seen`, so the member's type picks the parser.
  EXPECT_FALSE(support::json::read<Stored>(R"({"time":"2024-01-01T00:00:00 UTC"})"));
  EXPECT_TRUE(support::json::read<Stored>(R"({"seen":"2024-01-01T00:00:00 UTC"})"));
  EXPECT_FALSE(support::json::read<Stored>(R"({"ignored":"1.2"})"));
  EXPECT_FALSE(support::json::read<Stored>(R"({"ids":["nope"]})"));
}

}  // namespace

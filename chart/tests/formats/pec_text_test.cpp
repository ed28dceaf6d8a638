// The PEC text phase: tokens, operands, commands, tempo and line numbers, and the errors
// with the text line they name.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "chart/parse/pec/text.h"
#include "parse/pec/tokens.h"
#include "l10n/global.h"
#include "l10n/langid.h"

using namespace chart;
using chart::parse::PecNoteKind;

namespace {

// Each test compares whole error messages as English text, so the locale is set to en-US before
// every test body. A new test that checks messages needs this fixture too, otherwise its result
// depends on whichever locale is preferred at that moment.
class PecText : public ::testing::Test {
 protected:
  void SetUp() override { l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US")); }
};

// Flattens an error into one string by joining its layers with " | ", outermost first. A failure
// inside a line thus reads as the line number, then what was expected, then the cause, and one
// comparison checks both the wording and the nesting.
template <class T>
std::string chain(const support::Result<T>& r) {
  // A success becomes the text "ok", so a row that expects an error shows a plain mismatch when
  // the read unexpectedly succeeds.
  if (r) return "ok";
  std::string out;
  for (auto layer : r.error().chain()) out += (out.empty() ? "" : " | ") + std::string(layer);
  return out;
}

// Reads a text that must be valid. A failure is recorded with its full chain but does not stop the
// test: the caller gets an empty PecText and carries on. Assert the size before indexing the
// result with [], or use at(), which throws instead of reading out of range.
chart::parse::PecText read(const std::string& text) {
  auto r = chart::parse::read_pec_text(text);
  EXPECT_TRUE(r) << chain(r);
  return r ? std::move(*r) : chart::parse::PecText{};
}

TEST_F(PecText, TokensSplitOnUnicodeWhiteSpace) {
  chart::parse::PecTokens tokens(" a\t\u3000b\u00a0c\u2003 d\u200b \u0085");
  // The tokens are copied into strings, so the comparison does not depend on what the reader's
  // tokens point to.
  std::vector<std::string> seen;
  while (auto t = tokens.next()) seen.emplace_back(*t);
  // U+200B (zero width space) is no white space.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d\u200b"}));
  // Peeking at the end must report nothing, even though the text still ended in white space after
  // the last token.
  EXPECT_FALSE(tokens.peek());
}

TEST_F(PecText, OperandReaders) {
  // The expected outcome of each reader on the same token: either the formatted value or the error
  // chain. An empty usize or tween means that reader is not checked for the row.
  struct Row {
    const char* token;
    std::string f32, usize, tween;
  };
  // A tween is read as an eight-bit number and comes back as the written value plus one: 5 gives
  // 6. 30 and 255 both give 2, the result for 1, while 256 no longer fits. For floats, 1e-50
  // underflows to 0 and is accepted, but 1e39 lies above the largest float and is refused as not
  // finite, just like a written "inf". 18446744073709551616 is 2^64, one more than a 64-bit usize
  // can hold.
  const Row rows[] = {
      {"1", "1", "1", "2"},
      {"-2.5", "-2.5", "Expected usize. | invalid digit found in string",
       "Expected tween. | invalid digit found in string"},
      {".5", "0.5", "Expected usize. | invalid digit found in string",
       "Expected tween. | invalid digit found in string"},
      {"3e2", "300", "Expected usize. | invalid digit found in string",
       "Expected tween. | invalid digit found in string"},
      {"+7", "7", "7", "8"},
      {"5.", "5", "Expected usize. | invalid digit found in string",
       "Expected tween. | invalid digit found in string"},
      {"1e-50", "0", "Expected usize. | invalid digit found in string",
       "Expected tween. | invalid digit found in string"},
      {"inf", "Expected f32. | not a finite number", "Expected usize. | invalid digit found in string",
       "Expected tween. | invalid digit found in string"},
      {"-Infinity", "Expected f32. | not a finite number", "", ""},
      {"NaN", "Expected f32. | not a finite number", "", ""},
      {"1e39", "Expected f32. | not a finite number", "", ""},
      {"1e999", "Expected f32. | not a finite number", "", ""},
      {"1x", "Expected f32. | invalid float literal", "", ""},
      {"0x10", "Expected f32. | invalid float literal", "", ""},
      {"e5", "Expected f32. | invalid float literal", "", ""},
      {"nan(1)", "Expected f32. | invalid float literal", "", ""},
      {"255", "255", "255", "2"},
      {"5", "5", "5", "6"},
      {"30", "30", "30", "2"},
      {"256", "256", "256", "Expected tween. | number too large to fit in target type"},
      {"18446744073709551616", "1.8446744e+19", "Expected usize. | number too large to fit in target type",
       "Expected tween. | number too large to fit in target type"},
  };
  for (const Row& row : rows) {
    // Taking an operand uses up the token, so each of the three readers gets a token stream of its
    // own.
    chart::parse::PecTokens a(row.token), b(row.token), c(row.token);
    auto f = chart::parse::pec_take_f32(a);
    EXPECT_EQ(f ? fmt::format("{}", *f) : chain(f), row.f32) << row.token;
    // This holds for refused tokens as well as accepted ones: after an error the reader already
    // stands behind the bad operand.
    EXPECT_FALSE(a.next()) << "the token stays consumed: " << row.token;
    if (!row.usize.empty()) {
      auto u = chart::parse::pec_take_usize(b);
      EXPECT_EQ(u ? fmt::format("{}", *u) : chain(u), row.usize) << row.token;
    }
    if (!row.tween.empty()) {
      auto t = chart::parse::pec_take_tween(c);
      EXPECT_EQ(t ? fmt::format("{}", *t) : chain(t), row.tween) << row.token;
    }
  }
  // With nothing left to read, only the float reader wraps the message in its own "Expected"
  // layer; the other two pass it on bare. One stream serves all three calls because a failed read
  // at the end leaves it at the end.
  chart::parse::PecTokens none("  ");
  EXPECT_EQ(chain(chart::parse::pec_take_f32(none)), "Expected f32. | Unexpected end of line.");
  EXPECT_EQ(chain(chart::parse::pec_take_usize(none)), "Unexpected end of line.");
  EXPECT_EQ(chain(chart::parse::pec_take_tween(none)), "Unexpected end of line.");
}

// Plain decimals take a shortcut; around its limits (seven digits, the point anywhere, a
// sign) every value must still be the correctly rounded float of the text.
TEST_F(PecText, DecimalsRoundCorrectly) {
  // Values at the edges: 9999999 has seven digits and 99999999 has eight. 16777217 is 2^24 + 1,
  // the first whole number a float cannot hold, so it has to round to 16777216.
  std::vector<std::string> tokens = {"0",        "-0",        "+0.0",      "9999999",  "99999999", "16777217",
                                     "0.1",      "0.3",       "-0.7",      "1234.567", ".1234567", "1234567.",
                                     "0.000001", "0.0000001", "3.1415927", "-100.01",  "12345.678"};
  // A xorshift generator with a fixed seed, so every run tests the same tokens and a failure can
  // be repeated. The seed must not be zero, because zero would only ever produce zero.
  std::uint64_t s = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < 2000; ++i) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    std::string digits = std::to_string(s % 100000000);
    // The position may be anything from 0 to the length, both included, so the digits 4567 can
    // turn into ".4567", "45.67" or "4567.".
    const std::size_t point = (s >> 32) % (digits.size() + 1);
    digits.insert(point, ".");
    tokens.push_back(((s >> 40) & 1 ? "-" : "") + digits);
  }
  for (const std::string& token : tokens) {
    float expected = 0.0f;
    // std::from_chars does not accept a leading plus, so the sign is cut off here and a minus is
    // applied to the result afterwards.
    const std::string_view body = std::string_view(token).substr(token[0] == '+' || token[0] == '-' ? 1 : 0);
    std::from_chars(body.data(), body.data() + body.size(), expected);
    // Negating also works for zero: "-0" expects negative zero, whose sign bit is set.
    if (token[0] == '-') expected = -expected;
    chart::parse::PecTokens t(token);
    auto f = chart::parse::pec_take_f32(t);
    ASSERT_TRUE(f) << token;
    // Comparing the bits is stricter than comparing the floats: 0.0f == -0.0f is true, so a lost
    // sign on zero would otherwise go unnoticed.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*f), std::bit_cast<std::uint32_t>(expected)) << token;
  }
}

// The offset is written in milliseconds and comes back in seconds, less 0.15: 1000 gives 1.0 -
// 0.15 = 0.85. The three texts end without a line end, with LF and with CR LF.
TEST_F(PecText, Offset) {
  EXPECT_FLOAT_EQ(read("1000").offset, 0.85f);
  // Written with the same float steps that the result is expected to go through, which is why
  // exact equality can be asked for here and in the next check.
  EXPECT_EQ(read("0\n").offset, 0.0f / 1000.0f - 0.15f);
  EXPECT_EQ(read("1000\r\n").offset, 1000.0f / 1000.0f - 0.15f);
}

TEST_F(PecText, Failures) {
  struct Row {
    const char* name;
    std::string text;
    std::string chain;
  };
  const std::string head = "0\nbp 0 120\n";
  // Several rows fix which of two possible errors wins. "cz" alone reports the missing operand,
  // while "cz 0 0" gets as far as the unknown command. "&" before any note reports the missing
  // note and not its missing number. The size marker must follow the speed marker, so in "& 2 # 2"
  // the "#" is extra content. The row with a NUL passes an explicit length, because a string built
  // from the bare literal would end at that NUL.
  const Row rows[] = {
      {"empty offset line", "\nbp 0 120", "On line #1. | Expected f32. | Unexpected end of line."},
      {"two numbers on the offset line", "0 1", "On line #1. | Unexpected extra content: 1."},
      {"bp after cp", head + "cp 0 0 1 1\nbp 4 100",
       "On line #4. | Bpm events (bp) should be contiguous and in the head of the file."},
      {"cz with a tempo", head + "cz 0 0", "On line #3. | Unknown command: cz."},
      {"cz alone", head + "cz", "On line #3. | Unexpected end of line."},
      {"three letters", head + "cpx 0 0 1 1", "On line #3. | Unknown command: cpx."},
      {"c alone", head + "c 0 0", "On line #3. | Unknown command: c."},
      {"n5", head + "n5 0 1 512 1 0", "On line #3. | Unknown command: n5."},
      {"easing 256", head + "cm 0 1 2 0 0 256",
       "On line #3. | Expected tween. | number too large to fit in target type"},
      {"fake 2", head + "n1 0 1 512 1 2", "On line #3. | Expected 0 / 1 (real note / fake note)."},
      {"extra after a note", head + "n1 0 1 512 1 0 # 2 x", "On line #3. | Unexpected extra content: x."},
      {"markers out of order", head + "n1 0 1 512 1 0 & 2 # 2", "On line #3. | Unexpected extra content: #."},
      {"# before any note", head + "# 2", "On line #3. | No notes appear to be in the chart."},
      {"& before any note, checked first", head + "&", "On line #3. | No notes appear to be in the chart."},
      {"# without a number", head + "n1 0 1 512 1 0\n#",
       "On line #4. | Expected f32. | Unexpected end of line."},
      {"error on line 10 with line 5 blank",
       "0\nbp 0 120\ncp 0 0 1 1\nca 0 0 1\n\nca 0 1 1\nca 0 2 1\nca 0 3 1\nca 0 4 1\nca 0 5 x",
       "On line #10. | Expected f32. | invalid float literal"},
      {"line index not a number", head + "ca -1 0 1",
       "On line #3. | Expected usize. | invalid digit found in string"},
      {"a tempo change before the one above it", "0\nbp 6 1\nbp 0 11\nn1 0 9 0 1 0",
       "On line #3. | Bpm events (bp) must not go back: beat 0 comes after beat 6."},
      // Text of the chart in a message is escaped: no terminal control or NUL gets through.
      {"a command of an escape sequence", head + "\x1b[2J 0", "On line #3. | Unknown command: \\x1B[2J."},
      {"extra content of a NUL and a bell", head + "n1 0 1 512 1 0 # 2 " + std::string("\0\x07", 2),
       "On line #3. | Unexpected extra content: \\x00\\x07."},
  };
  for (const Row& row : rows) EXPECT_EQ(chain(chart::parse::read_pec_text(row.text)), row.chain) << row.name;
}

// Runs each command through one text and checks the stored values. At 120 bpm a beat lasts 0.5 s,
// so the tempo change at beat 4 falls at 2.0 s, and from there a beat lasts 1 s.
TEST_F(PecText, CommandsAndTempo) {
  const auto pec = read(
      "0\n"
      "bp 0 120\n"
      "bp 4 60\n"
      "cv 0 4 5.85\n"
      "cp 1 0 1024 700\n"
      "cd 0 0 90\n"
      "ca 0 0 -1\n"
      "cm 0 1 2 3 4 5\n"
      "cr 0 1 2 45 30\n"
      "cf 0 1 6 255\n"
      "n2 0 1 3 512 1 0\n"
      "n1 0 1 512 2 0 # 2 & 1.5\n"
      "n3 0 1 512 1 1 & 1.5\n"
      "cp 0 0 0 0\n"
      "# 3\n"
      "n4 2 0 0 1 0 & 1.000001\n"
      "& 1.1\n");
  ASSERT_EQ(pec.lines.size(), 3u);
  EXPECT_EQ(pec.tempo, (std::vector<std::pair<double, double>>{{0, 120}, {4, 60}}));
  const auto& l0 = pec.lines[0];
  ASSERT_EQ(l0.speed.size(), 1u);
  EXPECT_EQ(l0.speed[0].time, 2.0);
  // The written speed is divided by 5.85, so 5.85 is stored as exactly 1.
  EXPECT_EQ(l0.speed[0].speed, 5.85f / 5.85f);
  EXPECT_EQ(pec.lines[1].move_x[0].value, 1024.0f);
  EXPECT_EQ(pec.lines[1].move_y[0].value, 700.0f);
  // A "cp" sets a position at one moment and carries no easing; 0 is stored for it.
  EXPECT_EQ(pec.lines[1].move_x[0].easing, 0);
  ASSERT_EQ(l0.rotate.size(), 2u);
  // Angles change sign on the way in: "cd" with 90 is stored as -90, and "cr" with 45 as -45.
  EXPECT_EQ(l0.rotate[0].value, -90.0f);
  EXPECT_EQ(l0.rotate[1].value, -45.0f);
  EXPECT_EQ(l0.rotate[1].easing, 2);  // written 30: linear
  EXPECT_EQ(l0.alpha[0].value, -1.0f);
  EXPECT_EQ(l0.alpha[1].easing, 2);  // a fade is linear
  EXPECT_EQ(l0.alpha[1].start, 0.5);
  EXPECT_EQ(l0.alpha[1].end, 2.0 + 2 * 1.0);  // beat 6 lies 2 beats past the 60 bpm change
  // Events keep the order of the text, not of time: the "cm" starting at 0.5 s stays ahead of the
  // "cp" at beat 0, which is written further down.
  ASSERT_EQ(l0.move_x.size(), 2u);
  EXPECT_EQ(l0.move_x[0].easing, 6);  // written 5
  EXPECT_EQ(l0.move_x[0].start, 0.5);
  EXPECT_EQ(l0.move_x[0].end, 1.0);
  EXPECT_EQ(l0.move_y[0].value, 4.0f);

  // All three notes lie at beat 1 and are stored as written: hold, click, flick.
  ASSERT_EQ(l0.notes.size(), 3u);
  const auto& hold = l0.notes[0];
  EXPECT_EQ(hold.kind, PecNoteKind::Hold);
  EXPECT_EQ(hold.time, 0.5);
  EXPECT_EQ(hold.end_time, 1.5);
  // The written x of 512 becomes 0.5, as positions of notes are divided by 1024. The "cp" above
  // keeps its 1024 unscaled.
  EXPECT_EQ(hold.x, 0.5f);
  EXPECT_TRUE(hold.above);
  EXPECT_FALSE(hold.fake);
  EXPECT_EQ(hold.speed, 1.0);
  EXPECT_FALSE(hold.size);
  const auto& below = l0.notes[1];
  EXPECT_EQ(below.kind, PecNoteKind::Click);
  // The side was written as 2 for this note and as 1 for the hold before it; only 1 puts a note
  // above here.
  EXPECT_FALSE(below.above);
  EXPECT_EQ(below.speed, 2.0);
  EXPECT_EQ(below.size, 1.5f);
  const auto& flick = l0.notes[2];
  EXPECT_EQ(flick.kind, PecNoteKind::Flick);
  EXPECT_TRUE(flick.fake);
  EXPECT_EQ(flick.speed, 3.0);  // "#" after events still reaches the last note
  EXPECT_EQ(flick.size, 1.5f);
  const auto& drag = pec.lines[2].notes.at(0);
  EXPECT_EQ(drag.kind, PecNoteKind::Drag);
  EXPECT_EQ(drag.size, 1.1f);  // 1.000001 changed nothing, 1.1 did
  EXPECT_TRUE(pec.lines[1].notes.empty());
}

// The end time is the latest time that counts, but at least 0, plus one second. In the second text
// every event and note start is negative, so the result is 0 + 1, although the hold lasts until
// beat 9. In the third the speed event at 3 s wins and gives 4.
TEST_F(PecText, LinesAndEndTime) {
  const auto only_tempo = read("0\nbp 0 120\nbp 8 240");
  EXPECT_TRUE(only_tempo.lines.empty());
  EXPECT_EQ(only_tempo.bpm.entries().size(), 2u);  // built after the last line
  EXPECT_EQ(chart::parse::pec_end_time(only_tempo), 1.0);

  // A higher line number creates the lines below it; an empty line counts 0.
  const auto gap = read("0\nbp 0 60\nca 2 -3 1\ncf 2 -5 -4 1\nn2 2 -6 9 0 1 0\n");
  EXPECT_EQ(gap.lines.size(), 3u);
  EXPECT_TRUE(gap.lines[0].empty());
  EXPECT_EQ(chart::parse::pec_end_time(gap), 1.0);

  // Event ends, speed times and note times count; hold ends do not.
  const auto ends = read("0\nbp 0 60\ncf 0 1 2 1\ncv 1 3 1\nn2 1 2.5 9 0 1 0\ncp 2 -1 0 0");
  EXPECT_EQ(chart::parse::pec_end_time(ends), 4.0);
  const auto notes = read("0\nbp 0 60\nn1 0 5 0 1 0\ncp 1 -1 0 0");
  EXPECT_EQ(chart::parse::pec_end_time(notes), 6.0);
}

// Most lines take a shortcut; a line with any other white space than ASCII blanks takes
// the general reader. Both must read every line alike, numbers the shortcut refuses
// (exponents, long decimals) included.
TEST_F(PecText, ShortcutReadsLinesAsTheGeneralReaderDoes) {
  std::string text = "0\nbp 0 120\nbp 16 180\n";
  const char* const lines[] = {
      "cv 0 0 7.0",
      "cp 1 0 1024 700",
      "cd 0 0 -90",
      "ca 0 0 255",
      "cm 0 1 2.5 3 4 5",
      "cr 1 +2 3 45 30",
      "cf 0 3 4 -1",
      "cm 2 4 5 1e2 .5 255",
      "cv 2 5 1.2345678",
      "n1 0 1 512 1 0",
      "n2 1 2 3.5 -512 2 1",
      "n3 0 4.25 0 1 0 # 2",
      "n4 1 5 7 1 1 & 1.5",
      "n1 2 6 1 0 0 # 1.5 & 2",
      "# 3",
      "& 1.000001",
      "& 1.1",
      "cp 0 7 5. -0",
      "ca  0\t8   +0.5  \r",
      "cd 3 9 123456789",
      "n1 0 10 1 +1 0",
      "cv 0 11 0.0000001",
      "cf 3 12 13 5",
      "n2 3 13 14 0 1 0 & 0.5",
  };
  // The whole list is read three times, the second time with CR LF. Its "ca" entry already ends in
  // a CR, so in that round one CR stays inside the line as white space.
  for (int round = 0; round < 3; ++round) {
    for (const char* line : lines) text += std::string(line) + (round == 1 ? "\r\n" : "\n");
  }
  // Numbers of every length around the shortcut's limit of seven digits, and indices of up
  // to 19 digits.
  std::uint64_t r = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 400; ++i) {
    r ^= r << 13, r ^= r >> 7, r ^= r << 17;
    // Keeps between one and nine leading digits, to fall on both sides of the limit.
    std::string digits = std::to_string(r % 1000000000).substr(0, 1 + (r >> 20) % 9);
    // One position more than there are gaps: for the digits 123, the values 0 to 3 place a point
    // and 4 leaves a whole number.
    const std::size_t point = (r >> 32) % (digits.size() + 2);
    if (point <= digits.size()) digits.insert(point, ".");
    const std::string sign = (r >> 40) % 3 == 0 ? "-" : (r >> 40) % 3 == 1 ? "+" : "";
    // The shift runs from 1 to 63, so the value stays below 2^63 and has 1 to 19 digits. It must
    // not reach 64, since shifting a 64-bit value by its full width is undefined.
    const std::string above = std::to_string(r >> (64 - 1 - (r >> 50) % 63));
    // The same number is used as a speed and as the x of a note, so both kinds of line are
    // compared on it. The long index stands where the side of the note is written.
    text += fmt::format("cv 3 {} {}{}\nn1 3 {} {}{} {} 0\n", i, sign, digits, i, sign, digits, above);
  }
  // U+00A0 (no-break space) is white space too, but no ASCII blank.
  std::string general;
  // Builds the twin text: each space inside a line becomes a no-break space, which is two bytes in
  // UTF-8, while tabs, CRs and line ends are kept. The line numbers therefore stay the same in
  // both texts.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool blank = text[i] == ' ' && i > 0 && text[i - 1] != '\n';
    general += blank ? std::string("\u00a0") : std::string(1, text[i]);
  }
  const auto fast = read(text);
  const auto slow = read(general);
  // Agreement alone would not reveal that both readings lost the same content, so counts and a few
  // values are also checked against fixed numbers.
  ASSERT_EQ(fast.lines.size(), 4u);
  EXPECT_EQ(fast.lines[3].speed.size(), 400u);
  EXPECT_EQ(fast.tempo, slow.tempo);
  ASSERT_EQ(fast.lines.size(), slow.lines.size());
  for (std::size_t i = 0; i < fast.lines.size(); ++i) EXPECT_TRUE(fast.lines[i] == slow.lines[i]) << i;
  EXPECT_EQ(fast.lines[0].notes.size(), 9u);
  EXPECT_EQ(fast.lines[2].move_x.at(0).value, 100.0f);
  EXPECT_EQ(fast.lines[2].notes.at(0).size, 1.1f);
  EXPECT_EQ(fast.lines[2].notes.at(0).speed, 3.0);

  // A line the shortcut refuses for its error reads as the general reader reports it.
  EXPECT_EQ(chain(chart::parse::read_pec_text("0\nbp 0 120\nn1 0 1 512 1 2\n")),
            "On line #3. | Expected 0 / 1 (real note / fake note).");
  EXPECT_EQ(chain(chart::parse::read_pec_text("0\nbp 0 120\ncp 10000 0 1 1\n")),
            "On line #3. | Line number too large: 10000.");
}

TEST_F(PecText, LineEnds) {
  // CR LF and LF alike; blank lines count; a trailing line end adds no line.
  const auto pec = read("0\r\n\r\nbp 0 60\r\n\n  \t\ncp 0 1 5 5\n");
  EXPECT_EQ(pec.lines.at(0).move_x.at(0).start, 1.0);
  EXPECT_EQ(chain(chart::parse::read_pec_text("0\r\n\r\nbp 0 60\r\n\ncp 0 1 5 q\r\n")),
            "On line #5. | Expected f32. | invalid float literal");
  // A CR not followed by LF stays in the line, as white space.
  EXPECT_EQ(read("0\nbp 0 60\r").tempo.size(), 1u);
  EXPECT_EQ(chain(chart::parse::read_pec_text("0\rbp 0 60")), "On line #1. | Unexpected extra content: bp.");
}

TEST_F(PecText, RunsReadAtOnceJoinAsAReadingInOrder) {
  // Cut into up to eight runs, every text reads as it does in order: markers at the start
  // of a run go to the note before it, and the first error in text order is reported on
  // its line.
  const std::string head = "0\nbp 0 120\n";
  std::string long_text = head;
  for (int i = 0; i < 60; ++i) {
    long_text += fmt::format("n{} {} {} {} 1 0\n# {}\n& 1.{}\ncv {} {} 2\n", 1 + i % 4, i % 5, i, i * 3,
                             i % 7, i % 9, i % 3, i);
  }
  // The checks at the end pick texts by index (0, 1, 4, 6 and 12), so new texts belong at the end.
  // Most cases are short, so that a marker, an error or a blank line can fall right at a cut. Some
  // differ only in whether a note comes before the same faulty marker, which a run cannot tell
  // from its own lines.
  const std::string texts[] = {
      head + "n1 0 1 512 1 0\n# 2\n& 1.5\nn1 1 2 3 1 0\n& 2\n# 3\ncp 2 0 1 1\n# 4\n",
      head + "cp 0 0 1 1\nca 0 0 1\ncd 0 0 1\n# 2\nn1 0 1 1 1 0\n",
      head + "cp 0 0 1 1\nca 0 0 1\ncd 0 0 1\n&\nn1 0 1 1 1 0\n",
      head + "cp 0 0 1 1\nca 0 0 1\ncd 0 0 1\n& x\nn1 0 1 1 1 0\n",
      head + "n1 0 1 1 1 0\ncp 0 0 1 1\nca 0 0 1\n& x\n",
      head + "n1 0 1 1 1 0\ncp 0 0 1 1\nca 0 0 1\n# 2 x\n",
      head + "cp 0 0 1 1\nca 0 0 1\nca 0 1 x\ncd 0 0 1\ncd 0 1 1\ncz\nca 0 2 1\n",
      head + "cp 0 0 1 1\nca 0 0 1\ncd 0 0 1\ncd 0 1 1\nbp 4 100\n",
      head + "cp 0 0 1 1\r\nca 0 0 1\r\n\r\ncd 7 0 1\r\nn2 3 1 2 5 1 0\r\n& 2",
      "0\nbp 0 120\nbp 8 60\nn3 2 0 4 100 2 1 # 1.5\n\n\nca 0 1 2\ncp 1 2 3 4\nn1 0 5 6 1 0",
      long_text,
      long_text + "ca 0 0 1\nq\n" + long_text,
      // Beats that go back down, with events and notes on both sides of the drop: refused
      // alike however the text is cut.
      "0\nbp 6 1\nbp 0 11\nn1 0 9 0 1 0\ncv 0 2 1\nn1 0 3 0 1 0\ncv 0 8 2\n",
  };
  for (const std::string& text : texts) {
    // A single worker reads the text in order and gives the reference for the other counts.
    const auto in_order = chart::parse::read_pec_text(text, 1);
    for (std::size_t workers = 2; workers <= 8; ++workers) {
      SCOPED_TRACE(testing::Message() << workers << " workers on:\n" << text.substr(0, 200));
      const auto runs = chart::parse::read_pec_text(text, workers);
      // Compares success as well as failure, since a success reads "ok". It has to be fatal: once
      // it holds, a valid reference means that runs also has a value, and the dereferences below
      // are allowed.
      ASSERT_EQ(chain(runs), chain(in_order));
      if (!in_order) continue;
      EXPECT_EQ(runs->offset, in_order->offset);
      EXPECT_EQ(runs->tempo, in_order->tempo);
      EXPECT_TRUE(runs->lines == in_order->lines);
    }
  }
  // The cases above reach what they are meant to.
  EXPECT_EQ(chain(chart::parse::read_pec_text(texts[1], 4)),
            "On line #6. | No notes appear to be in the chart.");
  EXPECT_EQ(chain(chart::parse::read_pec_text(texts[4], 4)),
            "On line #6. | Expected f32. | invalid float literal");
  EXPECT_EQ(chain(chart::parse::read_pec_text(texts[6], 4)),
            "On line #5. | Expected f32. | invalid float literal");
  EXPECT_EQ(read(texts[0]).lines.at(1).notes.at(0).speed, 4.0);
  EXPECT_EQ(chain(chart::parse::read_pec_text(texts[12], 3)),
            "On line #3. | Bpm events (bp) must not go back: beat 0 comes after beat 6.");
}

}  // namespace

// The older text forms of the chart description, and the decoding of description bytes.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chart/info.h"
#include "info/info_cases.h"
#include "log/log.h"
#include "support/utf8.h"

using namespace engine;
using namespace chart;
using chart::testing_info::run_cases;
using testing::HasSubstr;

namespace {

// For texts that leave the default untouched. Failing cases use it as a filler, since run_cases
// returns to the next case without calling it.
const auto kSame = [](ChartInfo&) {};
constexpr std::string_view kFirstLine = "expected the first line to be #";
// The separator is a colon and a space, so "Name:Foo" and "Level:" are refused, while "Level: "
// gives an empty level.
constexpr std::string_view kKeyValue = "expected \"Key: Value\"";

// Blank lines may come before the "#" line, but nothing else, not even a space in front of it.
// White space around a key is dropped, whereas the value is kept as it stands: " Name : Foo "
// gives "Foo " with its last space. When a key occurs twice, the later line wins.
TEST(InfoTxt, LinesAndKeys) {
  // The difficulty is the run of digits that ends the level, so "12.5" gives 5 and "007" gives 7.
  // Without such digits, or from 4294967296 (2 to the 32nd) on, the default difficulty stays.
  // Numbers must fill the whole value, so a space on either side is an error. 1e-50 rounds to 0,
  // which is fine for the background dim but refused for the aspect ratio, which must be above 0;
  // 1e39 is more than a 32-bit float can hold.
  run_cases(
      {
          {"\n\n#\nName: Foo\n", [](ChartInfo& i) { i.name = "Foo"; }, ""},
          {"\xEF\xBB\xBF#\nName: Foo", [](ChartInfo& i) { i.name = "Foo"; }, ""},
          {"#\r\nName: Foo\r\n\r\nCharter: C\r\n", [](ChartInfo& i) { i.name = "Foo", i.charter = "C"; }, ""},
          {"#", kSame, ""},
          {"", kSame, kFirstLine},
          {"\n\r\n", kSame, kFirstLine},
          {"# chart\nName: Foo\n", kSame, kFirstLine},
          {" #\nName: Foo\n", kSame, kFirstLine},
          {"Name: Foo\n#\n", kSame, kFirstLine},
          {"#\nName:Foo\n", kSame, kKeyValue},
          {"#\nLevel:\n", kSame, kKeyValue},
          {"#\nLevel: \n", [](ChartInfo& i) { i.level = ""; }, ""},
          {"#\nName: A: B\n", [](ChartInfo& i) { i.name = "A: B"; }, ""},
          {"#\n Name : Foo \n", [](ChartInfo& i) { i.name = "Foo "; }, ""},
          {"#\n\tName\xE3\x80\x80: Foo\n", [](ChartInfo& i) { i.name = "Foo"; },
           ""},                           // U+3000 is white space
          {"#\nname: Foo\n", kSame, ""},  // keys are case-sensitive
          {"#\nName: First\nName: Second\n", [](ChartInfo& i) { i.name = "Second"; }, ""},
          // Levels and the difficulty they give.
          {"#\nLevel: IN Lv.13\n", [](ChartInfo& i) { i.level = "IN Lv.13", i.difficulty = 13; }, ""},
          {"#\nLevel: SP Lv.?\n", [](ChartInfo& i) { i.level = "SP Lv.?"; }, ""},
          {"#\nLevel: 12.5\n", [](ChartInfo& i) { i.level = "12.5", i.difficulty = 5; }, ""},
          {"#\nLevel: 007\n", [](ChartInfo& i) { i.level = "007", i.difficulty = 7; }, ""},
          {"#\nLevel: Lv.4294967295\n",
           [](ChartInfo& i) { i.level = "Lv.4294967295", i.difficulty = 4294967295.0f; }, ""},
          {"#\nLevel: Lv.4294967296\n", [](ChartInfo& i) { i.level = "Lv.4294967296"; }, ""},
          {"#\nLevel: Lv.000000000000000000000000001\n",
           [](ChartInfo& i) { i.level = "Lv.000000000000000000000000001", i.difficulty = 1; }, ""},
          // Every key of the table.
          {"#\nPath: 1\nSong: a.ogg\nChart: c.pec\nImage: x.jpg\nComposer: C\nCharter: D\nIllustrator: "
           "I\nOther: z\n",
           [](ChartInfo& i) {
             // Path and Other set no field and cause no error.
             i.music = "a.ogg", i.chart = "c.pec", i.illustration = "x.jpg", i.composer = "C",
             i.charter = "D";
             i.illustrator = "I";
           },
           ""},
          {"#\nArtist: A\nPicture: p.png\nMusic: m.mp3\nDesigner: E\n",
           [](ChartInfo& i) {
             // A second set of keys for the same fields: Artist for Composer, Picture for Image,
             // Music for Song, Designer for Charter.
             i.composer = "A", i.illustration = "p.png", i.music = "m.mp3", i.charter = "E";
           },
           ""},
          {"#\nMusician: M\n", [](ChartInfo& i) { i.composer = "M"; }, ""},
          // Numbers.
          {"#\nAspectRatio: 1.5\n", [](ChartInfo& i) { i.aspect_ratio = 1.5f; }, ""},
          {"#\nAspectRatio: +4e-1\nBackgroundDim: .5\n",
           [](ChartInfo& i) { i.aspect_ratio = 0.4f, i.background_dim = 0.5f; }, ""},
          {"#\nBackgroundDim: -2.\n", [](ChartInfo& i) { i.background_dim = -2.0f; }, ""},
          {"#\nBackgroundDim: 1e-50\n", [](ChartInfo& i) { i.background_dim = 0.0f; }, ""},
          {"#\nAspectRatio: 16:9\n", kSame, "invalid aspect ratio", "invalid float literal"},
          {"#\nAspectRatio:  1.5\n", kSame, "invalid aspect ratio", "invalid float literal"},
          {"#\nAspectRatio: 1.5 \n", kSame, "invalid aspect ratio", "invalid float literal"},
          {"#\nAspectRatio: inf\n", kSame, "invalid aspect ratio", "invalid float literal"},
          {"#\nAspectRatio: NaN\n", kSame, "invalid aspect ratio", "invalid float literal"},
          {"#\nAspectRatio: 1e39\n", kSame, "invalid aspect ratio", "number out of range for a 32-bit float"},
          {"#\nAspectRatio: 0\n", kSame, "invalid aspect ratio", "the aspect ratio must be above 0"},
          {"#\nAspectRatio: -1\n", kSame, "invalid aspect ratio", "the aspect ratio must be above 0"},
          {"#\nAspectRatio: 1e-50\n", kSame, "invalid aspect ratio", "the aspect ratio must be above 0"},
          {"#\nBackgroundDim: dark\n", kSame, "invalid background dim", "invalid float literal"},
          {"#\nBackgroundDim: 1e999999999999999999999\n", kSame, "invalid background dim",
           "number out of range for a 32-bit float"},
          {"#\nBackgroundDim: .\n", kSame, "invalid background dim", "invalid float literal"},
          {"#\nBackgroundDim: 1e\n", kSame, "invalid background dim", "invalid float literal"},
      },
      parse_info_txt);
}

TEST(InfoTxt, IgnoredKeysWarnOncePerLine) {
  tarvo_log::LogCapture capture;
  auto r = parse_info_txt("#\nNoteScale: 1\nScaleRatio: 2\nGlobalAlpha: 3\nName: N\n");
  ASSERT_TRUE(r);
  // The ignored keys do not stop the reading: the line after them still counts.
  EXPECT_EQ(r->name, "N");
  int note = 0, alpha = 0;
  for (const auto& rec : capture.records()) {
    EXPECT_EQ(rec.target, "quil::fs");
    // Holds for each record captured, so a message at another level would fail the test too.
    EXPECT_EQ(rec.level, tarvo_log::Level::Warn);
    note += rec.message == "note scale is ignored";
    alpha += rec.message == "global alpha is ignored";
  }
  // NoteScale and ScaleRatio share one message, so their two lines give two warnings.
  EXPECT_EQ(note, 2);
  EXPECT_EQ(alpha, 1);
}

TEST(InfoTxt, KeyValueLine) {
  const std::string_view line = "Name: A: B";
  auto kv = parse_key_value_line(line);
  ASSERT_TRUE(kv);
  EXPECT_EQ(kv->first, "Name");
  // Comparing the pointers shows that no text was copied, so the line must stay alive as long as
  // the pair is in use.
  EXPECT_EQ(kv->first.data(), line.data());  // a view of the line itself
  // The split is at the first separator; later ones belong to the value.
  EXPECT_EQ(kv->second, "A: B");
  EXPECT_EQ(parse_key_value_line("Key: ")->second, "");
  // An empty key is accepted by this function, as is an empty value. Only a missing separator
  // makes it fail.
  EXPECT_EQ(parse_key_value_line(": v")->first, "");
  EXPECT_FALSE(parse_key_value_line("Key:"));
}

// The first record names the columns and the second gives the values; what follows is not read, so
// even a broken quote there does no harm. Missing cells leave their fields alone and extra cells
// are dropped.
TEST(InfoCsv, RecordsAndCells) {
  constexpr std::string_view kNoRecords = "expected csv records";
  // Column names are trimmed but cells are not: " Name " is found, while " Bar " keeps its spaces
  // and " 2" is no number. A cell that is empty or only white space leaves the default, so a blank
  // BackgroundDim is not an error. Quotes matter only at the start of a cell: there a doubled
  // quote stands for one, and commas and line breaks are text. Anywhere else, as in say "hi", they
  // are plain characters.
  run_cases(
      {
          {"Name,Level\nFoo,IN Lv.13\n",
           [](ChartInfo& i) { i.name = "Foo", i.level = "IN Lv.13", i.difficulty = 13; }, ""},
          {"Name,Level\r\nFoo,Lv.2\r\nBar,Lv.3\r\n",
           [](ChartInfo& i) { i.name = "Foo", i.level = "Lv.2", i.difficulty = 2; }, ""},
          {"Name\rFoo\r", [](ChartInfo& i) { i.name = "Foo"; }, ""},
          {"Name,Level\n\n\nFoo,Lv.2",
           [](ChartInfo& i) { i.name = "Foo", i.level = "Lv.2", i.difficulty = 2; }, ""},
          {"Name,Level,Charter\nFoo\n", [](ChartInfo& i) { i.name = "Foo"; }, ""},
          {"Name\nFoo,Extra,Cells\n", [](ChartInfo& i) { i.name = "Foo"; }, ""},
          {"Name,Level\n   ,IN Lv.3\n", [](ChartInfo& i) { i.level = "IN Lv.3", i.difficulty = 3; }, ""},
          {" Name ,Composer\nFoo, Bar \n", [](ChartInfo& i) { i.name = "Foo", i.composer = " Bar "; }, ""},
          {"Name,Charter\n\"a, \"\"b\"\"\nc\",\"\"\n", [](ChartInfo& i) { i.name = "a, \"b\"\nc"; }, ""},
          {"\"Na\"\"me\",Name\nx,y\n", [](ChartInfo& i) { i.name = "y"; }, ""},
          {"Name\nsay \"hi\"\n", [](ChartInfo& i) { i.name = "say \"hi\""; }, ""},
          {"Name\nFoo\n\"broken", [](ChartInfo& i) { i.name = "Foo"; }, ""},  // later records are not read
          {"Name,Level\n", kSame, kNoRecords},
          {"Name,Level", kSame, kNoRecords},
          {"", kSame, kNoRecords},
          {"\n\r\n", kSame, kNoRecords},
          {"Name\n\"unterminated\n", kSame, "unterminated quoted cell starting on line 2"},
          {"\"Name\n", kSame, "unterminated quoted cell starting on line 1"},
          {"Name\n\"a\"b\n", kSame, "unexpected text after a closing quote on line 2"},
          {"AspectRatio\n16:9\n", kSame, "invalid aspect ratio", "invalid float literal"},
          {"AspectRatio, BackgroundDim\n2, \n", [](ChartInfo& i) { i.aspect_ratio = 2; }, ""},
          {"AspectRatio\n 2\n", kSame, "invalid aspect ratio",
           "invalid float literal"},  // cells are not trimmed
      },
      parse_info_csv);
}

TEST(InfoDecode, ByteOrderMarksAndGuesses) {
  struct Case {
    // Inputs with zero bytes are built with an explicit length, because a plain literal would end
    // at the first zero. The length does not count the literal's own terminator.
    std::string bytes;
    std::string text;
  };
  // A mark decides the encoding and is removed. In UTF-16 the pair D83C DFB5 joins to 10000 + (3C
  // << 10) + 3B5 = 1F3B5, all in hexadecimal. Whatever cannot be decoded, such as an odd last
  // byte, half a pair, or FF in marked UTF-8, becomes U+FFFD (EF BF BD) and the rest of the text
  // is kept.
  const Case cases[] = {
      {"", ""},
      {"#\nName: Foo\n", "#\nName: Foo\n"},
      {"\xEF\xBB\xBF#\nName: \xE5\x8D\x83\n", "#\nName: \xE5\x8D\x83\n"},
      {"#\nName: \xE5\x8D\x83\n", "#\nName: \xE5\x8D\x83\n"},
      {std::string("\xFF\xFE#\0\n\0N\0\x3D\x54", 10), "#\nN\xE5\x90\xBD"},          // UTF-16LE: U+543D
      {std::string("\xFE\xFF\0#\0\n\xD8\x3C\xDF\xB5", 10), "#\n\xF0\x9F\x8E\xB5"},  // UTF-16BE: U+1F3B5
      {std::string("\xFF\xFE#\0\n", 5), "#\xEF\xBF\xBD"},                           // a lone last byte
      {std::string("\xFF\xFE\x00\xD8#\0", 6), "\xEF\xBF\xBD#"},                     // a lone surrogate
      {"\xEF\xBB\xBF\xEF\xBB\xBF#", "\xEF\xBB\xBF#"},  // only the first mark goes
      {"\xEF\xBB\xBF\xFF#", "\xEF\xBF\xBD#"},          // marked UTF-8 stays UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(decode_info_text(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// Longer legacy texts, as old chart tools wrote them, are recognised.
TEST(InfoDecode, LegacyEncodings) {
  // "Привет, мир! Это описание карты, написанное в старой кодировке." in windows-1251.
  const std::string cp1251 =
      "#\nName: \xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xdd\xf2\xee \xee\xef\xe8\xf1\xe0\xed\xe8\xe5 "
      "\xea\xe0\xf0\xf2\xfb, \xed\xe0\xef\xe8\xf1\xe0\xed\xed\xee\xe5 \xe2 \xf1\xf2\xe0\xf0\xee\xe9 "
      "\xea\xee\xe4\xe8\xf0\xee\xe2\xea\xe5.\n";
  // There is no mark, and CF followed by F0 is not valid UTF-8, so the encoding has to be guessed
  // from the bytes. A wrong guess would still give text, which is why the exact result is
  // compared.
  const std::string text = decode_info_text(cp1251);
  EXPECT_EQ(text, "#\nName: Привет, мир! Это описание карты, написанное в старой кодировке.\n");
  // Whatever the guess, the result is text.
  for (std::string bytes : {std::string("abc\xff\xfe\x80"), std::string("\x1b$B\x30\x21\x1b(B"),
                            std::string("\x00\x01\x02", 3)}) {
    // These are too short for a guess to be relied on, so no particular text is expected. In the
    // first, FF FE is not at the start and so is no mark; the second has escape sequences made of
    // plain ASCII bytes; the third has a zero byte.
    const std::string out = decode_info_text(bytes);
    EXPECT_TRUE(support::is_valid_utf8(out)) << testing::PrintToString(out);
    EXPECT_FALSE(out.empty());
  }
}

}  // namespace

/*
 * These tests read JSON texts into the service's chart, play record and small answer types, and
 * check the values or part of the error message. Each large record has a member table and a
 * matching C++ value; a case changes one member of the table and makes the same change to the
 * value. The rest covers what is derived from records: the brief chart info, the update kind, time
 * texts, the upload body and mod names.
 */
#include <string>

#include <gtest/gtest.h>

#include "service/client/model/answers.h"
#include "service/client/model/chart.h"
#include "service/client/model/play_record.h"
#include "cases.h"

using namespace tarvo::client;
using namespace service_test;

namespace {

// The order matters: array() drops the keys, and the reader then matches values by position. There
// are 21 members, which the "invalid length" cases below rely on.
const Members kChart = {
    {"id", "12"},
    {"name", R"("Song")"},
    {"level", R"("IN Lv.13")"},
    {"difficulty", "13.5"},
    {"charter", R"("c")"},
    {"composer", R"("m")"},
    {"illustrator", R"("i")"},
    {"description", R"("about")"},
    {"ranked", "true"},
    {"reviewed", "true"},
    {"stable", "false"},
    {"stableRequest", "false"},
    {"illustration", R"("https://s/ill.png")"},
    {"preview", R"("https://s/pre.ogg")"},
    {"file", R"("https://s/c.zip")"},
    {"uploader", "7"},
    {"created", R"("2024-03-01T12:00:00Z")"},
    {"updated", R"("2024-03-02T12:00:00Z")"},
    {"chartUpdated", R"("2024-03-02T10:00:00Z")"},
    {"tags", R"(["a","b"])"},
    {"rating", "0.75"},
};

// The value that kChart must read as, so the two have to be changed together. `stable` and
// `stableRequest` are not set here; their false comes from the defaults of Chart.
Chart chart() {
  Chart c;
  c.id = 12;
  c.name = "Song";
  c.level = "IN Lv.13";
  c.difficulty = 13.5f;
  c.charter = "c";
  c.composer = "m";
  c.illustrator = "i";
  c.description = "about";
  c.ranked = true;
  c.reviewed = true;
  c.illustration = {"https://s/ill.png"};
  c.preview = {"https://s/pre.ogg"};
  c.file = {"https://s/c.zip"};
  c.uploader = {7};
  c.created = at(2024, 3, 1, 12, 0, 0);
  c.updated = at(2024, 3, 2, 12, 0, 0);
  c.chart_updated = at(2024, 3, 2, 10, 0, 0);
  c.tags = {"a", "b"};
  c.rating = 0.75f;
  return c;
}

TEST(ChartRecord, Reading) {
  // Fields are compared for exact equality. 13.5 and 0.75 have exact binary forms, so the float
  // fields can be compared without a tolerance.
  const Chart c = chart();
  using C = Case<Chart>;
  // An empty replacement drops the key, so null and absence are tried separately: `description`
  // and `rating` accept both, `tags` may be absent but not null. insert(1, ...) adds a member just
  // after the opening brace and so makes a duplicate key. In array form nothing may be left out:
  // without `rating` 20 values remain, without `tags` as well 19, and one extra makes 22, all
  // refused.
  run<Chart>({
      reads(object(kChart), c),
      reads(object(with(kChart, "description", "null")),
            changed<Chart>(c, [](Chart& x) { x.description.reset(); })),
      reads(object(with(kChart, "description", "")),
            changed<Chart>(c, [](Chart& x) { x.description.reset(); })),
      reads(object(with(kChart, "description", R"("")")),
            changed<Chart>(c, [](Chart& x) { x.description = ""; })),
      reads(object(with(kChart, "tags", "")), changed<Chart>(c, [](Chart& x) { x.tags.clear(); })),
      fails<Chart>(object(with(kChart, "tags", "null")), "`tags`"),
      reads(object(with(kChart, "rating", "null")), changed<Chart>(c, [](Chart& x) { x.rating.reset(); })),
      reads(object(with(kChart, "rating", "")), changed<Chart>(c, [](Chart& x) { x.rating.reset(); })),
      reads(object(with(kChart, "difficulty", "12")),
            changed<Chart>(c, [](Chart& x) { x.difficulty = 12.0f; })),
      fails<Chart>(object(with(kChart, "id", "12.0")), "`id`"),
      fails<Chart>(object(with(kChart, "uploader", R"("12")")), "`uploader`"),
      fails<Chart>(object(with(kChart, "ranked", "1")), "`ranked`"),
      reads(object(with(kChart, "unknownFlag", R"({"x":[1,null]})")), c),
      fails<Chart>(object(with(kChart, "name", R"("Song")")).insert(1, R"("name":"Other",)"),
                   "duplicate field `name`"),
      fails<Chart>(object(with(kChart, "composer", "")), "missing field `composer`"),
      reads(object(with(kChart, "created", R"("2024-03-01T20:00:00+08:00")")), c),
      fails<Chart>(object(with(kChart, "created", R"("2024-03-01T12:00:00")")), "`created`"),
      // A float beyond the f32 range would be infinity, which the data file cannot hold.
      fails<Chart>(object(with(kChart, "difficulty", "1e39")), "`difficulty`"),
      fails<Chart>(object(with(kChart, "rating", "-1e39")), "`rating`"),
      reads(array(kChart), c),
      fails<Chart>(array(with(kChart, "rating", "")), "invalid length 20"),
      fails<Chart>(array(with(with(kChart, "rating", ""), "tags", "")), "invalid length 19"),
      fails<Chart>(array(with(kChart, "extra", "1")), "invalid length 22"),
      C{array(with(kChart, "description", "null")),
        changed<Chart>(c, [](Chart& x) { x.description.reset(); }),
        {}},
  });
}

TEST(ChartRecord, OneBadChartFailsTheList) {
  const std::string good = object(kChart);
  auto two = read_list<Chart>("[" + good + "," + good + "]");
  ASSERT_TRUE(two) << two.error().message();
  EXPECT_EQ(two->size(), 2u);
  // The second chart lacks `file`, and the good one before it does not save the list.
  EXPECT_FALSE(read_list<Chart>("[" + good + "," + object(with(kChart, "file", "")) + "]"));
  // Text after the closing bracket is an error too, even though the array itself is complete.
  EXPECT_FALSE(read_list<Chart>("[" + good + "] x"));
}

// The brief info copies the chart's fields, with `description` arriving as `intro`.
TEST(ChartRecord, ShortDescription) {
  const auto b = chart().to_brief_info();
  EXPECT_EQ(b.id, 12);
  EXPECT_EQ(b.uploader, 7);
  EXPECT_EQ(b.name, "Song");
  EXPECT_EQ(b.level, "IN Lv.13");
  EXPECT_EQ(float(b.difficulty), 13.5f);
  EXPECT_EQ(b.intro, "about");
  EXPECT_EQ(b.charter, "c");
  EXPECT_EQ(b.composer, "m");
  EXPECT_EQ(b.illustrator, "i");
  EXPECT_EQ(b.created, at(2024, 3, 1, 12, 0, 0));
  EXPECT_EQ(b.updated, at(2024, 3, 2, 12, 0, 0));
  EXPECT_EQ(b.chart_updated, at(2024, 3, 2, 10, 0, 0));
  EXPECT_FALSE(b.has_unlock);
  // `intro` has no absent state, so a chart without a description gives an empty text.
  EXPECT_EQ(changed<Chart>(chart(), [](Chart& x) { x.description.reset(); }).to_brief_info().intro, "");
}

TEST(ChartRecord, UpdateKindOfADownloadedCopy) {
  const Chart c = chart();  // created 1 Mar 12:00, updated 2 Mar 12:00, file 2 Mar 10:00
  const auto created = at(2024, 3, 1, 12, 0, 0), updated = at(2024, 3, 2, 12, 0, 0),
             file = at(2024, 3, 2, 10, 0, 0);
  // Earlier than each of the chart's own times, so a copy carrying it is out of date.
  const auto other = at(2024, 2, 1, 0, 0, 0);
  struct Row {
    std::optional<support::UtcTime> created, updated, chart_updated;
    ChartUpdateKind want;
  };
  const Row rows[] = {
      {created, updated, file, ChartUpdateKind::none},
      {created, other, file, ChartUpdateKind::description},
      {created, other, other, ChartUpdateKind::file},
      // The times the copy lacks are its `created`.
      {updated, std::nullopt, std::nullopt, ChartUpdateKind::none},
      {created, std::nullopt, file, ChartUpdateKind::description},
      {created, std::nullopt, std::nullopt, ChartUpdateKind::file},
      {file, std::nullopt, std::nullopt, ChartUpdateKind::description},
      {std::nullopt, std::nullopt, std::nullopt, ChartUpdateKind::file},
  };
  // The rows have no names, so the index is what identifies a failing one.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    tarvo::data::BriefChartInfo copy;
    copy.created = rows[i].created;
    copy.updated = rows[i].updated;
    copy.chart_updated = rows[i].chart_updated;
    EXPECT_EQ(chart_update_kind(copy, c), rows[i].want) << "row " << i;
  }
}

TEST(ChartRecord, StabilizeAndChecksumAnswers) {
  // The status fits in one signed byte: -128 reads and 300 does not.
  run<StableR>({reads(R"({"status":1})", StableR{1}), reads(R"({"status":0})", StableR{0}),
                reads(R"({"status":-128})", StableR{-128}), fails<StableR>(R"({"status":300})", "`status`"),
                fails<StableR>("{}", "missing field `status`")});
  run<VerifyR>({reads(R"({"ok":true})", VerifyR{true}), fails<VerifyR>(R"({"ok":1})", "struct VerifyR")});
}

// Half a second is written as ".500", with three digits and not shortened to ".5"; a whole second
// has no fraction at all.
TEST(ServiceTimeText, FractionOnlyWhenNotZero) {
  EXPECT_EQ(support::ServiceTime(at(2024, 3, 1, 12, 0, 0, 500'000'000)).to_text(),
            "2024-03-01T12:00:00.500Z");
  EXPECT_EQ(support::ServiceTime(at(2024, 3, 1, 12, 0, 0)).to_text(), "2024-03-01T12:00:00Z");
}

TEST(OnePurposeAnswers, Reading) {
  // 40000 is beyond the range of `score`, while negative values are allowed. 4.0 is refused
  // although its value is whole, because an integer must be written without a fraction.
  run<RateResp>({fails<RateResp>(R"({"score": 40000})", "`score`"), reads(R"({"score": -3})", RateResp{-3}),
                 fails<RateResp>(R"({"score": 4.0})")});
  // `improvement` is unsigned: -1 fails and 4294967295, the largest 32-bit value, still reads.
  // `newRks` accepts 13 as 13.0. The array form needs exactly five values, so four and six are
  // both refused, and the error calls the type "Resp", not by its C++ name.
  run<PlayUploadResp>({
      fails<PlayUploadResp>(
          R"({"id": 12, "expDelta": 5, "newBest": true, "improvement": -1, "newRks": 13.5})",
          "`improvement`"),
      reads(R"({"id": 12, "expDelta": 5, "newBest": true, "improvement": 100, "newRks": 13})",
            PlayUploadResp{12, 5.0, true, 100, 13.0f}),
      reads("[12, 5.5, false, 0, 12.25]", PlayUploadResp{12, 5.5, false, 0, 12.25f}),
      reads(R"({"id":1,"expDelta":0,"newBest":false,"improvement":4294967295,"newRks":0})",
            PlayUploadResp{1, 0, false, 4294967295u, 0.0f}),
      fails<PlayUploadResp>("[12, 5.5, false, 0, 12.25, 1]", "struct Resp with 5 elements"),
      fails<PlayUploadResp>("[12, 5.5, false, 0]", "struct Resp with 5 elements"),
      fails<PlayUploadResp>(R"({"id": 12, "expDelta": 5, "newBest": true, "improvement": 1})",
                            "missing field `newRks`"),
  });
  // Here `id` is text, so the number 7 is refused, unlike the numeric `id` of ChartUploadResp
  // below.
  run<UploadResp>({fails<UploadResp>(R"({"id": 7})", "`id`"), reads(R"({"id": "7"})", UploadResp{"7"})});
  // Unknown keys are skipped whatever they hold, but a known key given twice is an error.
  run<HasNewResp>({reads(R"({"has": true, "extra": [1, 2]})", HasNewResp{true}),
                   fails<HasNewResp>(R"({"has": true, "has": false})", "duplicate field `has`")});
  run<LikeResp>({reads(R"({"like": false})", LikeResp{false})});
  run<TicketResp>(
      {reads(R"({"ticket": "t-1"})", TicketResp{"t-1"}), fails<TicketResp>(R"({"ticket": null})")});
  run<ReviewResp>({reads(R"({"passed": true})", ReviewResp{true})});
  // 20:00 at an offset of eight hours is 12:00 UTC, the form in which times are held and compared.
  run<ChartUploadResp>({reads(R"({"id": 3, "created": "2024-03-01T20:00:00+08:00"})",
                              ChartUploadResp{3, at(2024, 3, 1, 12, 0, 0)})});
  run<ChartEditResp>({
      fails<ChartEditResp>(R"({"updated": "2024-03-01T12:00:00Z"})", "missing field `chartUpdated`"),
      reads(R"({"updated": "2024-03-01T12:00:00Z", "chartUpdated": "2024-03-01T11:00:00Z"})",
            ChartEditResp{at(2024, 3, 1, 12, 0, 0), at(2024, 3, 1, 11, 0, 0)}),
  });
}

// There are 17 members in the order the array form needs. Keys of more than one word use
// underscores here, where the chart's are in camel case.
const Members kRecord = {
    {"id", "1"},         {"player", "2"},        {"chart", "3"},
    {"score", "990000"}, {"accuracy", "0.99"},   {"perfect", "100"},
    {"good", "2"},       {"bad", "0"},           {"miss", "1"},
    {"speed", "1"},      {"max_combo", "90"},    {"full_combo", "false"},
    {"best", "true"},    {"mods", "3"},          {"time", R"("2024-03-01T12:00:00Z")"},
    {"std", "0.012"},    {"std_score", "880.5"},
};

// The counterpart of kRecord. `bad` and `full_combo` are left to their defaults, which must be 0
// and false to match the table.
Record record() {
  Record r;
  r.id = 1;
  r.player = 2;
  r.chart = 3;
  r.score = 990000;
  // 0.99 has no exact binary form; the comparison holds only if the reader rounds to the same
  // float as this literal.
  r.accuracy = 0.99f;
  r.perfect = 100;
  r.good = 2;
  r.miss = 1;
  r.speed = 1.0f;
  r.max_combo = 90;
  r.best = true;
  r.mods = 3;
  r.time = at(2024, 3, 1, 12, 0, 0);
  r.std_dev = 0.012f;
  r.std_score = 880.5f;
  return r;
}

TEST(PlayRecords, Reading) {
  const Record r = record();
  // One expected value serves two cases, since null and a missing key both leave the two fields
  // unset.
  const auto no_std = changed<Record>(r, [](Record& x) {
    x.std_dev.reset();
    x.std_score.reset();
  });
  // `mods` is read as a number only, so a mod's name is refused here even though Mods::from_name
  // knows it. Dropping `std_score` from the array leaves 16 of 17 values.
  run<Record>({
      reads(object(kRecord), r),
      reads(object(with(with(kRecord, "std", "null"), "std_score", "null")), no_std),
      reads(object(with(with(kRecord, "std", ""), "std_score", "")), no_std),
      fails<Record>(object(with(kRecord, "mods", "")), "missing field `mods`"),
      fails<Record>(object(with(kRecord, "mods", R"("AUTOPLAY")")), "`mods`"),
      fails<Record>(object(with(kRecord, "score", "12.5")), "`score`"),
      reads(object(with(kRecord, "accuracy", "1")), changed<Record>(r, [](Record& x) { x.accuracy = 1.0f; })),
      reads(array(kRecord), r),
      fails<Record>(array(with(kRecord, "std_score", "")), "invalid length 16"),
  });
  // kRecord has no `rank`, so with() appends it at the end.
  const Members ranked = with(kRecord, "rank", "5");
  // A ranked record is a play record with one more key in the same object. Keys are matched by
  // name, which leaves no array form, so array(ranked) fails. A second `rank` is refused like any
  // other duplicate.
  run<RankedRecord>({
      reads(object(ranked), RankedRecord{5, r}),
      reads(object(with(kRecord, "rank", "4294967295")), RankedRecord{4294967295u, r}),
      fails<RankedRecord>(object(with(kRecord, "rank", "-1")), "`rank`"),
      fails<RankedRecord>(object(ranked).insert(1, R"("rank":1,)"), "duplicate field `rank`"),
      fails<RankedRecord>(object(kRecord), "missing field `rank`"),
      reads(object(with(ranked, "extra", "[1]")), RankedRecord{5, r}),
      fails<RankedRecord>(array(ranked)),
      // The record's own rules still hold for the keys beside `rank`.
      fails<RankedRecord>(object(with(ranked, "time", "")), "missing field `time`"),
      fails<RankedRecord>(object(ranked).insert(1, R"("score":1,)"), "duplicate field `score`"),
  });
  // The second entry fails on its fractional `id`, and with it the whole board.
  auto board = read_list<RankedRecord>("[" + object(ranked) + "," + object(with(ranked, "id", "1.5")) + "]");
  EXPECT_FALSE(board);
}

TEST(PlayRecords, UploadBody) {
  // "Man" and "Ma" show the padding; 0xfb 0xff the two symbols beyond the letters and digits.
  EXPECT_EQ((PlayUploadBody{5, std::string("Ma\xfb\xff", 4), std::nullopt}.serialize()),
            R"({"chart":5,"token":"TWH7/w==","chartUpdated":null})");
  // Three bytes fill one group of four symbols, so "Man" needs no padding. The extra parentheses
  // keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ((PlayUploadBody{-1, "Man", at(2024, 3, 1, 12, 0, 0, 250'000'000)}.serialize()),
            R"({"chart":-1,"token":"TWFu","chartUpdated":"2024-03-01T12:00:00.250Z"})");
  // A missing time is written as null; the key stays in the body.
  EXPECT_EQ((PlayUploadBody{0, "", std::nullopt}.serialize()),
            R"({"chart":0,"token":"","chartUpdated":null})");
  // Long data stays on one line.
  const std::string long_token = base64(std::string(100, 'x'));
  // 100 bytes make 34 groups of three, the last one padded, and 34 times 4 symbols is 136.
  // Encoders that wrap lines at 76 symbols would already have broken a text of this length.
  EXPECT_EQ(long_token.size(), 136u);
  EXPECT_EQ(long_token.find('\n'), std::string::npos);
}

TEST(PlayRecords, ModsByName) {
  // A name must match exactly and stand alone: lower case and joined names give no value, so the
  // text made by to_text() cannot be read back when it holds several mods.
  EXPECT_EQ(Mods::from_name("FADE_IN"), Mods::FADE_IN);
  EXPECT_EQ(Mods::from_name("UNRATED"), Mods::UNRATED);
  EXPECT_EQ(Mods::from_name("fade_in"), std::nullopt);
  EXPECT_EQ(Mods::from_name("FADE_IN | FLIP_X"), std::nullopt);
  EXPECT_EQ(Mods{Mods::AUTOPLAY | Mods::FADE_IN}.to_text(), "AUTOPLAY | FADE_IN");
  // 0x200 belongs to no named mod, so it is shown in hex after the names instead of being lost.
  EXPECT_EQ(Mods{Mods::AUTOPLAY | 0x200}.to_text(), "AUTOPLAY | 0x200");
}

}  // namespace

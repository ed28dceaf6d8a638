/*
 * Pins down the JSON that is stored for charts, records, collections and exports, and the bodies
 * built from collections. Tables go through run_rows, which also proves that a written text reads
 * back to an equal record; single reads and writes cover what a table cannot show, such as the
 * parsed fields. The texts are assembled from shared fragments without braces, because a chart's
 * description keys sit in the same object as the keys of the record around it. Input may take
 * several forms, while the expected output has one fixed form and key order.
 */
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "service/data/collection.h"
#include "service/data/records.h"
#include "log/log.h"
#include "round_trip.h"

using namespace tarvo::data;
using records_test::fails;
using records_test::Row;
using records_test::run_rows;

namespace {

// The seven required description keys, and what a description holding only them writes.
const std::string kBrief =
    R"("name":"n","level":"L","difficulty":1.5,"intro":"i","charter":"c","composer":"m","illustrator":"p")";
// Optional keys are written as null and not left out. The fragment has no braces, so that tests
// can append the keys that follow it in a larger record.
const std::string kBriefOut =
    R"("id":null,"uploader":null,"name":"n","level":"L","difficulty":1.5,"intro":"i",)"
    R"("charter":"c","composer":"m","illustrator":"p","created":null,"updated":null,)"
    R"("chartUpdated":null,"hasUnlock":false)";

// Appends one key after the required ones. Naming a key that kBrief already holds, or another
// spelling of it, makes a duplicate on purpose.
std::string brief_with(const std::string& key, const std::string& value) {
  return "{" + kBrief + ",\"" + key + "\":" + value + "}";
}
// Replaces the value of one key in the expected text. The old value runs from the colon to the
// next comma or brace, so "created":null loses exactly its four letters. The key must be in
// kBriefOut, and its old value must not contain a comma or a closing brace.
std::string brief_out_with(const std::string& key, const std::string& value) {
  std::string out = "{" + kBriefOut + "}";
  const std::string k = "\"" + key + "\":";
  const auto at = out.find(k) + k.size();
  const auto end = out.find_first_of(",}", at);
  return out.replace(at, end - at, value);
}

// Reading moves the time to UTC: 01:32:41+08:00 becomes 17:32:41Z on the day before, and
// 17:32:41.000001-00:30 becomes 18:02:41.000001Z. The fraction is written with three, six or nine
// digits, so .25 turns into .250 and .000 disappears. Lower-case t and z are accepted; a time
// without seconds and a bare number are refused.
TEST(StoredTimestamps, ReadAnyOffsetWriteUtc) {
  run_rows<BriefChartInfo>({
      {brief_with("created", R"("2024-08-06T01:32:41+08:00")"),
       brief_out_with("created", R"("2024-08-05T17:32:41Z")")},
      {brief_with("created", R"("2024-08-05T17:32:41.25Z")"),
       brief_out_with("created", R"("2024-08-05T17:32:41.250Z")")},
      {brief_with("created", R"("2024-08-05T17:32:41.000001-00:30")"),
       brief_out_with("created", R"("2024-08-05T18:02:41.000001Z")")},
      {brief_with("updated", R"("2024-08-05t17:32:41.123456789z")"),
       brief_out_with("updated", R"("2024-08-05T17:32:41.123456789Z")")},
      {brief_with("chartUpdated", R"("2024-08-05T17:32:41.000Z")"),
       brief_out_with("chartUpdated", R"("2024-08-05T17:32:41Z")")},
      fails(brief_with("created", R"("2024-08-05 17:32")"), "`created` of struct BriefChartInfo"),
      fails(brief_with("created", R"("yesterday")"), "`created` of struct BriefChartInfo"),
      fails(brief_with("created", "1722879161"), "`created` of struct BriefChartInfo"),
  });
}

// "description" is a second name for intro on reading, so giving both counts as a duplicate; the
// output uses intro. An integer is fine where a float is wanted and comes back as 12.0, but 1.0 is
// no integer for id. hasUnlock may be missing, which means false, yet an explicit null fails.
TEST(BriefChartInfo, Rules) {
  run_rows<BriefChartInfo>({
      {R"({"name":"n","level":"L","difficulty":1.5,"description":"i","charter":"c","composer":"m",)"
       R"("illustrator":"p"})",
       "{" + kBriefOut + "}"},
      fails(brief_with("description", R"("d")"), "duplicate field `intro`"),
      {brief_with("unknown", R"({"any":[1,null]})"), "{" + kBriefOut + "}"},
      {R"({"name":"n","level":"L","difficulty":12,"intro":"i","charter":"c","composer":"m","illustrator":"p"})",
       brief_out_with("difficulty", "12.0")},
      fails(brief_with("id", "2147483648"), "`id` of struct BriefChartInfo"),
      fails(brief_with("id", "1.0"), "`id` of struct BriefChartInfo"),
      {brief_with("id", "-7"), brief_out_with("id", "-7")},
      fails(
          R"({"name":null,"level":"L","difficulty":1,"intro":"i","charter":"c","composer":"m","illustrator":"p"})",
          "invalid type: null, expected a string in `name` of struct BriefChartInfo"),
      fails(R"({"name":"n"})", "missing field `level`"),
      // Beyond the float range a number would read as infinity, which no save could write.
      fails(R"({"name":"n","level":"L","difficulty":1e39,"intro":"i","charter":"c","composer":"m",)"
            R"("illustrator":"p"})",
            "`difficulty` of struct BriefChartInfo"),
      {brief_with("hasUnlock", "true"), brief_out_with("hasUnlock", "true")},
      fails(brief_with("hasUnlock", "null"), "`hasUnlock` of struct BriefChartInfo"),
  });
}

TEST(LocalChart, Rules) {
  // What follows the description when local_path is the sole key given beside it.
  const std::string tail = R"(,"local_path":"custom/x","record":null,"mods":"","played_unlock":false})";
  // The description keys and the chart's own keys are read from one object, and the array form is
  // refused. A record may come as an array but is written as an object. mods is a text of flag
  // names joined by " | ": an unknown name fails the read and is not skipped, and so does a
  // number.
  run_rows<LocalChart>({
      {"{" + kBrief + R"(,"local_path":"custom/x"})", "{" + kBriefOut + tail},
      {"{" + kBrief + R"(,"local_path":"custom/x","mods":"AUTOPLAY | NO_SHADER","extra":1})",
       "{" + kBriefOut +
           R"(,"local_path":"custom/x","record":null,"mods":"AUTOPLAY | NO_SHADER",)"
           R"("played_unlock":false})"},
      {"{" + kBrief + R"(,"local_path":"custom/x","record":[-5,0.5,true]})",
       "{" + kBriefOut +
           R"(,"local_path":"custom/x","record":{"score":-5,"accuracy":0.5,"fullCombo":true},)"
           R"("mods":"","played_unlock":false})"},
      fails("{" + kBrief + "}", "missing field `local_path`"),
      fails(R"({"level":"L","difficulty":1,"intro":"i","charter":"c","composer":"m","illustrator":"p",)"
            R"("local_path":"custom/x"})",
            "missing field `name`"),
      fails("{" + kBrief + R"(,"local_path":"custom/x","mods":65})", "`mods` of struct LocalChart"),
      fails("{" + kBrief + R"(,"local_path":"custom/x","mods":"AUTOPLAY | FLY"})",
            "`mods` of struct LocalChart"),
      fails("{" + kBrief + R"(,"local_path":"custom/x","local_path":"y"})", "duplicate field `local_path`"),
      // Errors of its own keys come first, those of the description once the object ends.
      fails(R"({"local_path":"custom/x","record":7})", "`record` of struct LocalChart"),
      fails("[]", "invalid type: sequence, expected struct LocalChart"),
  });
  auto chart =
      support::json::read<LocalChart>("{" + kBrief + R"(,"local_path":"c","mods":"AUTOPLAY | NO_SHADER"})");
  ASSERT_TRUE(chart);
  // The round trip compares texts; this checks the number behind them. The two names together set
  // bits 6 and 0, 0x40 + 0x01.
  EXPECT_EQ(chart->mods.bits, 0x41);
}

// The array form takes its values in the order score, accuracy, fullCombo and needs all three.
// Either form is written back as the object.
TEST(SimpleRecord, BothForms) {
  const std::string out = R"({"score":980000,"accuracy":0.99,"fullCombo":false})";
  run_rows<SimpleRecord>({
      {R"({"score":980000,"accuracy":0.99,"fullCombo":false})", out},
      {"[980000, 0.99, false]", out},
      fails("[980000, 0.99]", "struct SimpleRecord with 3 elements"),
      fails(R"({"score":980000,"fullCombo":false})", "missing field `accuracy`"),
  });
  auto records = support::json::read<std::map<std::string, std::optional<SimpleRecord>>>(
      R"({"download/1":null,"a":[1,1,true]})");
  ASSERT_TRUE(records);
  // A null value keeps its key with an empty optional; at() would throw if the entry had been
  // dropped.
  EXPECT_FALSE(records->at("download/1"));
  EXPECT_EQ(records->at("a")->score, 1);
}

TEST(ExportInfo, Reads) {
  auto info =
      support::json::read<ExportInfo>(R"({"version":"1.2.0","exported_at":"2024-08-05T17:32:41Z","x":0})");
  ASSERT_TRUE(info) << info.error().message();
  EXPECT_EQ(info->version, "1.2.0");
  EXPECT_EQ(info->exported_at, support::UtcTime::from_civil(2024, 8, 5, 17, 32, 41));
  // Position matters in the array form: exported_at comes first, then version, although the object
  // above names them the other way round.
  auto positional = support::json::read<ExportInfo>(R"(["2024-08-05T17:32:41Z","1.2.0"])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(*positional, *info);
  // A number is not turned into a text for version, and neither field has a default, in the object
  // or in the array.
  for (const char* bad : {R"({"exported_at":"2024-08-05T17:32:41Z","version":120})", R"({"version":"1.2.0"})",
                          R"(["2024-08-05T17:32:41Z"])"})
    EXPECT_FALSE(support::json::read<ExportInfo>(bad)) << bad;
}

TEST(BriefChartInfo, FromChartInfo) {
  chart::ChartInfo full;
  full.id = 7;
  full.name = "Song";
  full.intro = "about";
  full.difficulty = 14.5f;
  full.unlock_video = "unlock.mp4";
  full.created = support::UtcTime::from_civil(2024, 1, 2);
  full.tags = {"t"};
  // level is not set above, so the expected "UK Lv.10" is what an otherwise untouched ChartInfo
  // leads to.
  BriefChartInfo brief = BriefChartInfo::from_chart_info(full);
  EXPECT_EQ(brief.id, 7);
  EXPECT_EQ(brief.name, "Song");
  EXPECT_EQ(brief.level, "UK Lv.10");
  EXPECT_EQ(brief.intro, "about");
  EXPECT_EQ(brief.difficulty, 14.5f);
  EXPECT_EQ(brief.created, full.created);
  EXPECT_TRUE(brief.has_unlock);
  full.unlock_video.reset();
  // has_unlock is derived from the presence of unlock_video, so clearing the video and converting
  // again turns it off.
  EXPECT_FALSE(BriefChartInfo::from_chart_info(full).has_unlock);
}

// A value that is not finite is saved as 0 (null where the key is optional), with a
// warning naming the key, so that the file still reads back.
TEST(StoredFloats, NotFiniteSavedAsDefault) {
  // Declared before the write, so that the warnings it gives are captured.
  tarvo_log::LogCapture log;
  LocalChart chart;
  chart.info.difficulty = std::numeric_limits<float>::infinity();
  chart.record = SimpleRecord{1, std::numeric_limits<float>::quiet_NaN(), false};
  chart.local_path = "custom/x";
  auto text = support::json::write(chart);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_NE(text->find(R"("difficulty":0.0)"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"("accuracy":0.0)"), std::string::npos) << *text;
  // Reading succeeds because the text holds plain zeros where the numbers were not finite.
  EXPECT_TRUE(support::json::read<LocalChart>(*text));
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "difficulty"));
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "accuracy"));
}

// The keys after cover, without braces, so that with_cover can put any cover in front.
const std::string kCollectionTail = R"("name":"Fav","description":"d","charts":[],"is_default":false)";

TEST(LocalCollection, Rules) {
  const std::string out = R"({"id":null,"owner":null,"cover":"Unset","name":"Fav","description":"d",)"
                          R"("remote_updated":null,"charts":[],"public":false,"is_default":false})";
  auto with_cover = [&](const std::string& cover) {
    return R"({"cover":)" + cover + "," + kCollectionTail + "}";
  };
  // The 7 is the length of "Unset" with its quotes, so the whole JSON value is swapped and the new
  // cover must bring its own quotes or braces.
  auto out_cover = [&](const std::string& cover) {
    std::string o = out;
    return o.replace(o.find("\"Unset\""), 7, cover);
  };
  // A cover is one variant: "Unset" may be a bare text or an object with a null value, and is
  // written as the bare text. Online and LocalChart carry a value, so the bare name fails, as does
  // an object with two variants or an unknown one. is_default has to be given, while public may be
  // missing and is then false. The array form needs all nine elements.
  run_rows<LocalCollection>({
      {with_cover(R"("Unset")"), out},
      {with_cover(R"({"Unset":null})"), out},
      {with_cover(R"({"Online":"https://x/c.png"})"), out_cover(R"({"Online":"https://x/c.png"})")},
      {with_cover(R"({"LocalChart":"custom/a"})"), out_cover(R"({"LocalChart":"custom/a"})")},
      fails(with_cover(R"("Online")"), "`cover` of struct LocalCollection"),
      fails(with_cover(R"("LocalChart")"), "`cover` of struct LocalCollection"),
      fails(with_cover(R"({"Online":"u","LocalChart":"p"})"), "`cover` of struct LocalCollection"),
      fails(with_cover(R"({"Other":"u"})"), "`cover` of struct LocalCollection"),
      fails(R"({"cover":"Unset","name":"Fav","description":"d","charts":[]})", "missing field `is_default`"),
      {R"([null,null,"Unset","Fav","d",null,[],true,false])",
       [&] {
         // "public":false is 14 characters long, so the replacement covers the key and its value.
         std::string o = out;
         return o.replace(o.find("\"public\":false"), 14, "\"public\":true");
       }()},
      fails(R"([null,null,"Unset","Fav","d",null,[],true])", "struct LocalCollection with 9 elements"),
  });
}

// An entry may be a bare path, a pair of number and info, or an object with path and info. The
// pair [123,null] becomes the path "download/123"; the object's unknown key x is ignored.
TEST(LocalCollection, ChartEntryForms) {
  auto with_charts = [](const std::string& charts) {
    return R"({"cover":"Unset","name":"Fav","description":"d","charts":)" + charts + R"(,"is_default":true})";
  };
  // The illustration sits beside the description keys in the same object, with no nested level.
  const std::string info = "{" + kBrief + R"(,"illustration":"https://x/i.png"})";
  auto c = support::json::read<LocalCollection>(
      with_charts(R"(["custom/abc",[123,null],{"path":"download/7","info":null,"x":1},[5,)" + info + "]]"));
  ASSERT_TRUE(c) << c.error().message();
  ASSERT_EQ(c->charts.size(), 4u);
  // The outer parentheses keep the macro from splitting the braced value at its comma.
  EXPECT_EQ(c->charts[0], (ChartRef{"custom/abc", std::nullopt}));
  EXPECT_EQ(c->charts[1], (ChartRef{"download/123", std::nullopt}));
  EXPECT_EQ(c->charts[2], (ChartRef{"download/7", std::nullopt}));
  EXPECT_EQ(c->charts[3].path, "download/5");
  ASSERT_TRUE(c->charts[3].info);
  EXPECT_EQ(c->charts[3].info->illustration, "https://x/i.png");
  EXPECT_EQ(c->charts[3].info->info.name, "n");
  // Whatever form an entry was read from, it is written as the object, so a pair's number survives
  // just as part of the path.
  auto written = support::json::write(c->charts);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, R"([{"path":"custom/abc","info":null},{"path":"download/123","info":null},)"
                      R"({"path":"download/7","info":null},{"path":"download/5","info":{)" +
                          kBriefOut + R"(,"illustration":"https://x/i.png"}}])");

  // Once each form has been tried and refused, the error names the set of forms and not the reason
  // within one. The inputs below include a pair of the wrong length, a bare number, a missing or
  // repeated path, an id given as text and an incomplete info.
  const std::string untagged = "data did not match any variant of untagged enum FuseChartRef";
  for (const char* bad :
       {"[[123]]", "[5]", R"([{"info":null}])", R"([[123,null,1]])", R"([{"path":"a","path":"b"}])",
        R"([["123",null]])", R"([{"path":"a","info":{"name":"n"}}])"}) {
    auto r = support::json::read<LocalCollection>(with_charts(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().message().find(untagged), std::string::npos) << bad << ": " << r.error().message();
  }
}

TEST(CollectionBodies, Bytes) {
  // An id is taken from a path that is "download/" followed by an integer, in list order: 12, 7,
  // and 3 from "+3". custom/x and download/x1 yield nothing and are skipped without an error.
  std::vector<ChartRef> charts = {{"download/12", std::nullopt},
                                  {"custom/x", std::nullopt},
                                  {"download/7", std::nullopt},
                                  {"download/x1", std::nullopt},
                                  {"download/+3", std::nullopt}};
  EXPECT_EQ(online_chart_ids(charts), (std::vector<std::int32_t>{12, 7, 3}));
  EXPECT_EQ(*support::json::write(CollectionLikeBody{true}), R"({"like":true})");
  EXPECT_EQ(*support::json::write(CollectionCreateBody{"Fav", "d \"q\"", {12, 7}, false}),
            R"({"name":"Fav","description":"d \"q\"","charts":[12,7],"public":false})");
  // An absent time is written as null; the key stays in the body.
  EXPECT_EQ(*support::json::write(CollectionUpdateBody{"Fav", "", {}, true, std::nullopt}),
            R"({"name":"Fav","description":"","charts":[],"public":true,"updated":null})");
  // The last argument is in nanoseconds: 5000000 are 5 milliseconds, written as .005.
  EXPECT_EQ(
      *support::json::write(CollectionUpdateBody{
          "Fav", "", {1}, true, support::UtcTime::from_civil(2024, 8, 5, 17, 32, 41, 5000000)}),
      R"({"name":"Fav","description":"","charts":[1],"public":true,"updated":"2024-08-05T17:32:41.005Z"})");
}

}  // namespace

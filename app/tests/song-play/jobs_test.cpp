// The chart record, leaderboard and play-record upload jobs on the loopback service.

#include <gtest/gtest.h>

#include <string>

#include "service/client/model/play_record.h"
#include "app/scene/song/jobs.h"
#include "app/scene/song/play.h"
#include "fixture.h"
#include "framework/image.h"
#include "support/testing/temp_dir.h"

namespace {

using namespace tarvo;
using tarvo::testing::FakeAnswer;
using State = scene::PlayOutcomeSlot::State;

// Each test sets the answers of a loopback service, runs one job to its end and checks both the
// returned value and the requests that the service received. Request counts show when a job uses
// the record cache and when it goes to the service. The upload tests also follow the outcome slot,
// which is shared with the job and ends as either uploaded with an id or empty. The cache outlasts
// a test, so they use chart ids from the range that the fixture clears.
class RecordJobs : public songtest::ServiceTest {};

TEST_F(RecordJobs, ChartRecordIsAlwaysAskedAndA404IsNone) {
  api.route("GET", "/tarvo-api/chart/12", FakeAnswer{200, songtest::chart_json(12)});
  for (int i = 0; i < 2; ++i) {
    auto got = run(scene::fetch_chart_record(12));
    // Two layers are checked: the outer one says that the request worked, the inner one that the
    // chart exists.
    ASSERT_TRUE(got && *got) << "round " << i;
    EXPECT_EQ((**got)->id, 12);
  }
  EXPECT_EQ(api.requests_to("/tarvo-api/chart/12").size(), 2u) << "the cache never answers for the service";
  EXPECT_TRUE(client::object_cache<client::Chart>()->contains(12));

  // No answer is set for chart 13, so this is the 404 case: a successful result with nothing in
  // it. The 500 for chart 14 is a failure instead.
  auto gone = run(scene::fetch_chart_record(13));
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  api.route("GET", "/tarvo-api/chart/14", FakeAnswer{500, R"({"error":"down"})"});
  EXPECT_FALSE(run(scene::fetch_chart_record(14)));
}

TEST_F(RecordJobs, OnlineIllustrationUsesTheCachedRecord) {
  support::testing::TempDir dir;
  const auto png = (dir.path() / "i.png").string();
  // A real 2x1 image goes through the whole path, so the width of 2 checked below proves that it
  // was downloaded and decoded.
  ASSERT_TRUE(framework::Image::gen_image_color(2, 1, framework::Color{0, 1, 0, 1}).export_png(png));
  api.route("GET", "/img/i.png", FakeAnswer{200, support::testing::read_file(png), "image/png"});
  // The record's illustration points back at the loopback service: the origin plus "/img" and
  // "/i.png" gives the route set above.
  api.route("GET", "/tarvo-api/chart/20", FakeAnswer{200, songtest::chart_json(20, api.origin() + "/img")});
  // Fills the cache, so the single request counted below is this one.
  ASSERT_TRUE(run(scene::fetch_chart_record(20)));
  auto image = run(scene::load_online_illustration(20));
  ASSERT_TRUE(image) << image.error().one_line();
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(api.requests_to("/tarvo-api/chart/20").size(), 1u) << "the record came from the cache";

  // Chart 21 was never fetched, so it is not in the cache, and the job reports an error.
  auto missing = run(scene::load_online_illustration(21));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().one_line().find("entry not found"), std::string::npos);
}

TEST_F(RecordJobs, LeaderboardAsksForItsBoard) {
  const std::string row =
      R"({"rank":1,"id":1,"player":2,"chart":12,"score":990000,"accuracy":0.99,"perfect":100,"good":2,)"
      R"("bad":0,"miss":1,"speed":1,"max_combo":90,"full_combo":false,"best":true,"mods":0,)"
      R"("time":"2024-03-01T12:00:00Z","std":0.01,"std_score":880000})";
  api.route("GET", "/tarvo-api/record/list15/12", FakeAnswer{200, "[" + row + "]"});
  for (bool std_board : {true, false}) {
    auto rows = run(scene::load_leaderboard(12, std_board));
    ASSERT_TRUE(rows) << rows.error().one_line();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].rank, 1u);
    EXPECT_EQ((*rows)[0].record.score, 990000);
    // Both rounds use the same path, so the latest request is the one that belongs to this board.
    EXPECT_EQ(api.requests_to("/tarvo-api/record/list15/12").back().query,
              std::string("std=") + (std_board ? "true" : "false"));
  }
  // One row without its required keys makes the whole load fail.
  api.route("GET", "/tarvo-api/record/list15/13", FakeAnswer{200, "[{}]"});
  EXPECT_FALSE(run(scene::load_leaderboard(13, false)));
}

TEST_F(RecordJobs, UploadSendsTheBodyAndSetsTheIds) {
  api.route("POST", "/tarvo-api/play/upload",
            FakeAnswer{200, R"({"id":77,"expDelta":12.5,"newBest":true,"improvement":3000,"newRks":14.25})"});
  struct Row {
    const char* what;
    std::optional<support::UtcTime> updated;
    std::string body;
  };
  // The length is given because the text contains a zero byte: 11 characters of JSON, the zero and
  // 0xff make 13. Encoded, that is four full groups and one byte left over, hence the "==" at the
  // end.
  const std::string bytes = std::string("{\"score\":1}\0\xff", 13);
  const Row rows[] = {
      {"no chartUpdated", std::nullopt, R"({"chart":5,"token":"eyJzY29yZSI6MX0A/w==","chartUpdated":null})"},
      {"with chartUpdated", support::UtcTime::from_civil(2024, 3, 1, 12),
       R"({"chart":5,"token":"eyJzY29yZSI6MX0A/w==","chartUpdated":"2024-03-01T12:00:00Z"})"},
  };
  for (const auto& r : rows) {
    // A new slot for each row, so that the id 77 cannot come from the upload before it.
    auto slot = std::make_shared<scene::PlayOutcomeSlot>();
    auto outcome = run(scene::upload_play_record(5, bytes, r.updated, slot));
    ASSERT_TRUE(outcome) << outcome.error().one_line();
    EXPECT_EQ(outcome->new_rks, 14.25f);
    EXPECT_EQ(outcome->improvement, 3000u);
    EXPECT_EQ(outcome->unused, 0u) << "the experience change is read and dropped";
    EXPECT_TRUE(outcome->new_best);
    EXPECT_EQ(slot->get(), (scene::PlayOutcomeSlot::Value{State::Uploaded, 77}));
    // The body is compared as text, so the key order and the explicit null for a missing time are
    // part of what is checked.
    EXPECT_EQ(api.requests_to("/tarvo-api/play/upload").back().body, r.body) << r.what;
  }
}

TEST_F(RecordJobs, AFailedUploadLeavesTheIdsAlone) {
  struct Row {
    const char* what;
    FakeAnswer answer;
  };
  const Row rows[] = {
      {"refused", FakeAnswer{400, R"({"error":"chart changed"})"}},
      {"answer without an id",
       FakeAnswer{200, R"({"expDelta":1,"newBest":true,"improvement":1,"newRks":1})"}},
      {"not JSON", FakeAnswer{200, "ok"}},
  };
  for (const auto& r : rows) {
    api.route("POST", "/tarvo-api/play/upload", r.answer);
    auto slot = std::make_shared<scene::PlayOutcomeSlot>();
    // The slot starts as pending, so the check below shows that a failed upload resets it and does
    // not leave it waiting.
    slot->set_pending();
    EXPECT_FALSE(run(scene::upload_play_record(5, "{}", std::nullopt, slot))) << r.what;
    EXPECT_EQ(slot->get().state, State::None) << r.what;
  }
  // Counted first, because the rows above have already sent requests to this path.
  const auto sent = api.requests_to("/tarvo-api/play/upload").size();
  EXPECT_FALSE(run(scene::upload_play_record(std::nullopt, "{}", std::nullopt)));
  EXPECT_EQ(api.requests_to("/tarvo-api/play/upload").size(), sent) << "no id, no request";
}

TEST(Base64, StandardWithPadding) {
  EXPECT_EQ(client::base64(""), "");
  // One, two and three input bytes cover the three endings: two padding signs, one, and none.
  EXPECT_EQ(client::base64("f"), "Zg==");
  EXPECT_EQ(client::base64("fo"), "Zm8=");
  EXPECT_EQ(client::base64("foo"), "Zm9v");
  // Covers the two symbols that differ in the URL-safe alphabet: the bits 111110 111111 1111(00)
  // are 62, 63 and 60, which gives "+", "/" and "8".
  EXPECT_EQ(client::base64("\xfb\xff"), "+/8=");
}

}  // namespace

/*
 * Checks how a chart link gets its record: from the client's cache when it is there, otherwise
 * from the service, whose errors are passed on. Each test sets the fake service's answer, runs the
 * fetch through the fixture and counts the requests for that id. The count tells a cached answer
 * from a fetched one.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/testing/chart_record.h"
#include "service/client/cache.h"
#include "app/deeplink.h"
#include "service/testing/client_fixture.h"

namespace {

using tarvo::testing::FakeAnswer;

// A chart record with every required key (the shared test record).
std::string chart_json(int id, const std::string& name) {
  return tarvo::testing::chart_record_json(id, name);
}

class DeeplinkChart : public tarvo::testing::ClientTest {
 protected:
  void SetUp() override {
    // The cache is not part of the fixture object, so a record left by another test would be
    // served without a request and upset the counts. An id added to a test below belongs in this
    // list too.
    for (int id : {41, 42, 43, 44}) tarvo::client::clear_cache<tarvo::client::Chart>(id);
  }
  std::size_t asked(int id) const { return api.requests_to(fmt::format("/tarvo-api/chart/{}", id)).size(); }
};

TEST_F(DeeplinkChart, TheCachedRecordElseTheServicesAnswer) {
  api.route("GET", "/tarvo-api/chart/42", FakeAnswer{200, chart_json(42, "first")});
  auto first = run(tarvo::deeplink::fetch_deeplink_chart(42));
  ASSERT_TRUE(first) << first.error().one_line();
  EXPECT_EQ((*first)->name, "first");
  EXPECT_EQ(asked(42), 1u);

  // Once cached, the link opens the record it has without asking again.
  api.route("GET", "/tarvo-api/chart/42", FakeAnswer{200, chart_json(42, "second")});
  auto again = run(tarvo::deeplink::fetch_deeplink_chart(42));
  ASSERT_TRUE(again);
  // Compares addresses: it is the very same record, not an equal copy, although the route now
  // answers "second".
  EXPECT_EQ(again->get(), first->get());
  EXPECT_EQ(asked(42), 1u);

  // A record another screen cached is used as it is.
  api.route("GET", "/tarvo-api/chart/41", FakeAnswer{200, chart_json(41, "listed")});
  ASSERT_TRUE(run(tarvo::client::fetch<tarvo::client::Chart>(41)));
  auto listed = run(tarvo::deeplink::fetch_deeplink_chart(41));
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)->name, "listed");
  // The one request was made by the plain fetch above, and the link added none.
  EXPECT_EQ(asked(41), 1u);
}

TEST_F(DeeplinkChart, FailuresComeAsTheServiceGivesThem) {
  // A 404 becomes a fixed text and its body's "no chart" is dropped, while a 500 keeps both the
  // status and the body's error.
  const struct {
    int id;
    FakeAnswer answer;
    const char* error;
  } cases[] = {
      {43, FakeAnswer{404, R"({"error":"no chart"})"}, "entry not found"},
      {44, FakeAnswer{500, R"({"error":"boom"})"}, "request failed (500): boom"},
  };
  for (const auto& c : cases) {
    api.route("GET", fmt::format("/tarvo-api/chart/{}", c.id), c.answer);
    auto got = run(tarvo::deeplink::fetch_deeplink_chart(c.id));
    ASSERT_FALSE(got) << c.id;
    EXPECT_EQ(got.error().one_line(), c.error);
    // Nothing was cached: the next link asks again.
    EXPECT_FALSE(run(tarvo::deeplink::fetch_deeplink_chart(c.id)));
    // One request for each of the two calls. A cached failure would leave the count at 1.
    EXPECT_EQ(asked(c.id), 2u);
  }
}

}  // namespace

/*
 * Exercises the client calls that read records, pages and tickets from the service, with a fake
 * service answering on the tarvo-api paths. The script of user lookups counts requests per path,
 * which is how a cache hit is told from a fetch. The caches belong to the process and there is one
 * per record type, so the fixture empties them before a test, while the pure eviction test uses a
 * cache of its own. Page queries, uploads and tickets are also checked by what they put on the
 * wire.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/testing/chart_record.h"
#include "service/testing/client_fixture.h"
#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/client/model/collection.h"
#include "service/client/model/user.h"

using namespace tarvo;
using tarvo::testing::ClientTest;
using tarvo::testing::FakeAnswer;

namespace {

// A chart record with every required key (the shared test record).
std::string chart_json(int id) { return tarvo::testing::chart_record_json(id); }

// The name goes into the text unescaped, so it must not contain quotes or backslashes. Doubled
// braces are fmt's way to write one: user_json(1, "ada") gives {"id":1,"name":"ada"}.
std::string user_json(int id, const std::string& name) {
  return fmt::format(R"({{"id":{},"name":"{}"}})", id, name);
}

class ObjectCacheTest : public ClientTest {
 protected:
  // The caches outlive every test; each test starts from empty ones.
  void SetUp() override {
    // Ids from -5 to 199 are cleared, for users and charts. A test with other ids or another
    // cached type has to widen this, or its entries reach the next test.
    for (int id = -5; id < 200; ++id) {
      client::clear_cache<client::User>(id);
      client::clear_cache<client::Chart>(id);
    }
  }
};

// One script over the users' cache: each step sets the fake's answer for its id (when it
// gives one), runs one operation and checks its outcome and how many requests it made.
TEST_F(ObjectCacheTest, LoadFetchAndClearFollowTheCacheAndTheAnswers) {
  enum class Op { Load, Fetch, FetchOpt, Clear };
  struct Step {
    const char* what;
    Op op;
    int id;
    // Without an answer the route set by an earlier step stays in force.
    std::optional<FakeAnswer> answer;
    std::string outcome;  // the user's name, "none", "true"/"false" for Clear, or the error text
    std::size_t requests;
    bool same_as_previous = false;  // the very record the step before returned
  };
  // The order matters, as steps build on the cache and routes left by those before. Step two sets
  // "bea" but still gets the cached "ada"; step three then fetches that waiting "bea".
  const std::vector<Step> steps = {
      {"a miss asks the service", Op::Load, 1, FakeAnswer{200, user_json(1, "ada")}, "ada", 1},
      {"a hit asks nothing and shares the record", Op::Load, 1, FakeAnswer{200, user_json(1, "bea")}, "ada",
       0, true},
      {"fetch_opt always asks and replaces the entry", Op::FetchOpt, 1, std::nullopt, "bea", 1},
      {"the replaced entry is what load sees", Op::Load, 1, std::nullopt, "bea", 0, true},
      {"fetch always asks too", Op::Fetch, 1, FakeAnswer{200, user_json(1, "cat")}, "cat", 1},
      {"404 gives none", Op::FetchOpt, 2, FakeAnswer{404, R"({"error":"no user"})"}, "none", 1},
      {"404 is entry not found for fetch", Op::Fetch, 2, std::nullopt, "entry not found", 1},
      {"nothing was stored for a 404", Op::Load, 2, std::nullopt, "entry not found", 1},
      {"the JSON error text", Op::Fetch, 3, FakeAnswer{500, R"({"error":"boom"})"},
       "request failed (500): boom", 1},
      {"a plain body", Op::Fetch, 3, FakeAnswer{500, "oops", "text/plain"}, "request failed (500): oops", 1},
      {"an error that is no string gives the whole body", Op::Fetch, 3, FakeAnswer{403, R"({"error":12})"},
       R"(request failed (403): {"error":12})", 1},
      {"a failed fetch of a cached id", Op::Fetch, 1, FakeAnswer{500, "down", "text/plain"},
       "request failed (500): down", 1},
      {"leaves the cache as it was", Op::Load, 1, std::nullopt, "cat", 0},
      {"a bad record fails", Op::Fetch, 4, FakeAnswer{200, R"({"id":"four"})"}, "*", 1},
      {"clearing a cached id", Op::Clear, 1, std::nullopt, "true", 0},
      {"clearing it again changes nothing", Op::Clear, 1, std::nullopt, "false", 0},
      {"after clearing, load asks again", Op::Load, 1, FakeAnswer{200, user_json(1, "dot")}, "dot", 1},
  };

  std::shared_ptr<const client::User> previous;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const std::string path = fmt::format("/tarvo-api/user/{}", s.id);
    if (s.answer) api.route("GET", path, *s.answer);
    const std::size_t before = api.requests_to(path).size();

    std::string outcome;
    std::shared_ptr<const client::User> record;
    auto take = [&](const support::Result<std::shared_ptr<const client::User>>& r) {
      if (r) {
        record = *r;
        outcome = (*r)->name;
      } else {
        outcome = r.error().root_cause();
      }
    };
    switch (s.op) {
      case Op::Load:
        take(run(client::load<client::User>(s.id)));
        break;
      case Op::Fetch:
        take(run(client::fetch(client::ObjectRef<client::User>{s.id})));
        break;
      case Op::FetchOpt: {
        auto r = run(client::fetch_opt<client::User>(s.id));
        // For fetch_opt a 404 is a success holding no record, so a failed outer result is an
        // unexpected error here, while an empty inner one means "none".
        ASSERT_TRUE(r.has_value()) << r.error().one_line();
        if (*r) {
          record = **r;
          outcome = record->name;
        } else {
          outcome = "none";
        }
        break;
      }
      case Op::Clear:
        outcome = client::clear_cache<client::User>(s.id) ? "true" : "false";
        break;
    }
    if (s.outcome == "*") {
      EXPECT_FALSE(outcome.empty());
    } else {
      EXPECT_EQ(outcome, s.outcome);
    }
    EXPECT_EQ(api.requests_to(path).size() - before, s.requests);
    // Compares addresses, not contents: a hit has to hand out the same shared object, not an equal
    // copy.
    if (s.same_as_previous) {
      EXPECT_EQ(record.get(), previous.get());
    }
    if (record) previous = record;
  }
}

TEST(ObjectCacheLru, TheLeastRecentlyUsedEntryLeavesAndALookupProtectsOne) {
  client::ObjectCache<client::User> cache;
  auto user = [](int id) {
    client::User u;
    u.id = id;
    return std::make_shared<const client::User>(u);
  };
  const auto first = user(0);
  cache.put(0, first);
  for (int id = 1; id < 64; ++id) cache.put(id, user(id));
  EXPECT_EQ(cache.size(), 64u);

  // Id 0 is the oldest; a lookup makes 1 the oldest instead.
  ASSERT_EQ(cache.get(0).get(), first.get());
  // The 65th id pushes out 1, because the lookup moved 0 to the recent end.
  cache.put(64, user(64));
  EXPECT_TRUE(cache.contains(0));
  EXPECT_FALSE(cache.contains(1));

  // Replacing a present id evicts nothing and makes it the most recent.
  cache.put(2, user(200));
  EXPECT_EQ(cache.size(), 64u);
  EXPECT_EQ(cache.get(2)->id, 200);
  // The order is now 3 to 63, 0, 64, 2, so 3 is the one to leave.
  cache.put(65, user(65));
  EXPECT_FALSE(cache.contains(3));
  EXPECT_TRUE(cache.contains(2));

  // A holder keeps an evicted record alive.
  EXPECT_EQ(first->id, 0);
}

TEST_F(ObjectCacheTest, SixtyFiveStoresThroughTheServiceEvictTheFirst) {
  // 65 ids for 64 places: storing 164 pushes out 100, and 101 becomes the oldest.
  for (int id = 100; id < 165; ++id) {
    api.route("GET", fmt::format("/tarvo-api/chart/{}", id), FakeAnswer{200, chart_json(id)});
    ASSERT_TRUE(run(client::fetch<client::Chart>(id)).has_value());
  }
  auto cache = client::object_cache<client::Chart>();
  EXPECT_FALSE(cache->contains(100));
  EXPECT_TRUE(cache->contains(101));
  EXPECT_TRUE(cache->contains(164));
  // The types keep caches of their own.
  EXPECT_FALSE(client::object_cache<client::User>()->contains(164));
}

TEST_F(ObjectCacheTest, PagesCountFromOneOnTheWireAndTakeTheSuffix) {
  struct Case {
    // Pages count from 0 in the query and from 1 on the wire, so 4 is sent as 5; a missing page
    // means the first.
    std::optional<std::uint64_t> page;
    std::string_view suffix;
    std::string path;
    std::string page_text;
  };
  const Case cases[] = {
      {std::nullopt, "", "/tarvo-api/chart", "1"},
      {0, "", "/tarvo-api/chart", "1"},
      {4, "", "/tarvo-api/chart", "5"},
      {std::nullopt, "/popular", "/tarvo-api/chart/popular", "1"},
  };
  // count is the total the service reports, 30, and is not tied to the single record in results.
  // The unknown key "extra" is ignored.
  const std::string body = R"({"count":30,"results":[)" + chart_json(5) + R"(],"extra":1})";
  api.route("GET", "/tarvo-api/chart", FakeAnswer{200, body});
  api.route("GET", "/tarvo-api/chart/popular", FakeAnswer{200, body});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.page_text);
    client::Query<client::Chart> q;
    q.page = c.page;
    q.suffix = c.suffix;
    // A caller's own "page" is replaced, and text is encoded.
    q.query("page", "99").query("q", "a b&c").query("q", "d e");
    const std::size_t before = api.requests_to(c.path).size();
    auto page = run(q.send());
    ASSERT_TRUE(page.has_value()) << page.error().one_line();
    EXPECT_EQ(page->count, 30u);
    ASSERT_EQ(page->results.size(), 1u);
    EXPECT_EQ(page->results[0].id, 5);
    const auto sent = api.requests_to(c.path);
    ASSERT_EQ(sent.size(), before + 1);
    // The second "q" value replaces the first instead of adding a pair, and the page comes first
    // in the query.
    EXPECT_EQ(sent.back().query, "page=" + c.page_text + "&q=d+e");
  }
  // Lists go around the object cache.
  EXPECT_FALSE(client::object_cache<client::Chart>()->contains(5));
}

TEST_F(ObjectCacheTest, PagesWithABadCountOrNoResultsFail) {
  // A count has to be a non-negative whole number and results must be present. In the last body
  // the record with the id "x" fails the whole page instead of being left out.
  const char* bodies[] = {
      R"({"count":-1,"results":[]})",
      R"({"count":2.5,"results":[]})",
      R"({"count":1})",
      R"({"count":1,"results":[{"id":1},{"id":"x"}]})",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    api.route("GET", "/tarvo-api/event", FakeAnswer{200, body});
    EXPECT_FALSE(run(client::Query<client::Event>().send()).has_value());
  }
  api.route("GET", "/tarvo-api/user", FakeAnswer{502, "bad gateway", "text/plain"});
  auto failed = run(client::Query<client::User>().send());
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().root_cause(), "request failed (502): bad gateway");
}

TEST_F(ObjectCacheTest, UploadsSendTheRawBytesWithNoContentType) {
  api.route("POST", "/tarvo-api/upload/avatar", FakeAnswer{200, R"({"id":"f-1"})"});
  // The explicit length of 8 is needed because of the zero byte; a plain C string would end after
  // four bytes. The empty string checks that an upload without content is still sent.
  for (const std::string& bytes : {std::string(), std::string("PK\x03\x04\0zip", 8)}) {
    SCOPED_TRACE(bytes.size());
    auto id = run(client::upload_file("avatar", bytes));
    ASSERT_TRUE(id.has_value()) << id.error().one_line();
    EXPECT_EQ(*id, "f-1");
    const auto sent = api.requests_to("/tarvo-api/upload/avatar").back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, bytes);
    EXPECT_EQ(sent.header("content-type"), std::nullopt);
  }
}

TEST_F(ObjectCacheTest, WebTicketAndBestRecord) {
  api.route("POST", "/tarvo-api/me/web-ticket", FakeAnswer{200, R"({"ticket":"t-9"})"});
  auto ticket = run(client::web_ticket());
  ASSERT_TRUE(ticket.has_value()) << ticket.error().one_line();
  EXPECT_EQ(*ticket, "t-9");
  const auto sent = api.requests_to("/tarvo-api/me/web-ticket").back();
  // The ticket request has nothing to send, yet still carries the JSON text null and its content
  // type.
  EXPECT_EQ(sent.body, "null");
  EXPECT_EQ(sent.header("content-type"), "application/json");

  api.route("GET", "/tarvo-api/record/best/12",
            FakeAnswer{200, R"({"score":990000,"accuracy":0.98,"fullCombo":true})"});
  auto best = run(client::best_record(12));
  ASSERT_TRUE(best.has_value()) << best.error().one_line();
  EXPECT_EQ(best->score, 990000);
  EXPECT_TRUE(best->full_combo);
  // A 200 answer holding null is no record, so it comes back as a failure rather than as an empty
  // best record.
  api.route("GET", "/tarvo-api/record/best/13", FakeAnswer{200, "null"});
  EXPECT_FALSE(run(client::best_record(13)).has_value());
}

}  // namespace

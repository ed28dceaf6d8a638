// The staff entries of the chart menu, and every service job of the song scene's staff
// actions, rating, tags and collaborator completion, byte for byte on the loopback service.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "service/client/model/permissions.h"
#include "app/scene/song/staff.h"
#include "fixture.h"

namespace {

using namespace tarvo;
using tarvo::testing::FakeAnswer;
using tarvo::testing::RecordedRequest;

using Keys = std::vector<std::string_view>;

// `roles` 0 makes the plain player of the rows below; the id is what gets compared with a chart's
// uploader.
client::User user(std::int32_t id, std::int32_t roles) {
  client::User u;
  u.id = id;
  u.name = "u";
  u.roles = roles;
  return u;
}

// Each row builds a login, a local `ChartInfo` and, where given, the service's record, and
// compares the keys as a vector, so their order in the menu counts as well as their presence.
TEST(StaffMenu, KeysByRolesUploaderAndChartState) {
  using R = client::Roles;
  struct ChartFlags {
    bool reviewed, stable, stable_request;
  };
  // `requested` has `reviewed` set too, so against the `reviewed` rows it shows what the pending
  // request alone changes.
  constexpr ChartFlags fresh{false, false, false}, reviewed{true, false, false}, stable{true, true, false},
      requested{true, false, true};
  // The supervisor and admin rows share this list; a request must bring all four keys, in this
  // order.
  const Keys stabilizing{"stabilize-approve", "stabilize-approve-ranked", "stabilize-comment",
                         "stabilize-deny"};
  struct Row {
    const char* what;
    std::optional<std::int32_t> roles;  // none: logged out
    // Turned into an uploader id: 9, the id of the user in the loop, or 8, somebody else.
    bool uploader;
    std::optional<ChartFlags> chart;  // none: not loaded yet
    Keys want;
  };
  // Joins lists in order. The admin row needs it because `stabilizing` sits there between tag
  // editing and deletion.
  const auto cat = [](std::initializer_list<Keys> parts) {
    Keys out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Neighbouring rows mostly differ in one input, so a failure points at one rule. For the plain
  // uploader, a pending request takes away "stabilize" but leaves "review-del", and a stable chart
  // takes away both. For the reviewer, a chart already reviewed loses approve and deny and keeps
  // the other two. A new role or key needs its own rows here, as nothing else in the file checks
  // the menu.
  const std::vector<Row> rows{
      {"logged out, even as the uploader", std::nullopt, true, fresh, {}},
      {"plain uploader of a fresh chart", 0, true, fresh, {"stabilize", "review-del"}},
      {"plain uploader, request pending", 0, true, requested, {"review-del"}},
      {"plain uploader of a stable chart", 0, true, stable, {}},
      {"plain player, not the uploader", 0, false, fresh, {}},
      {"reviewer before the record loads", R::REVIEWER, false, std::nullopt, {"review-edit-tags"}},
      {"reviewer, unreviewed chart",
       R::REVIEWER,
       false,
       fresh,
       {"review-approve", "review-deny", "review-edit-tags", "review-del"}},
      {"reviewer, reviewed chart", R::REVIEWER, false, reviewed, {"review-edit-tags", "review-del"}},
      {"reviewer, request pending", R::REVIEWER, false, requested, {"review-edit-tags", "review-del"}},
      {"dorave reviewer",
       R::DORAVE_REVIEWER,
       false,
       fresh,
       {"review-approve", "review-deny", "review-edit-tags"}},
      {"head reviewer alone", R::HEAD_REVIEWER, false, fresh, {}},
      {"moderator alone", R::MODERATOR, false, fresh, {}},
      {"moderator as the uploader", R::MODERATOR, true, fresh, {"stabilize", "review-del"}},
      // A supervisor may edit tags on the service, but the menu offers the tags to reviewers.
      {"supervisor, no request", R::SUPERVISOR, false, reviewed, {}},
      {"supervisor, request pending", R::SUPERVISOR, false, requested, stabilizing},
      {"head supervisor, stable chart", R::HEAD_SUPERVISOR, false, stable, {"review-del"}},
      {"head supervisor, unstable chart", R::HEAD_SUPERVISOR, false, reviewed, {}},
      {"admin, fresh chart",
       R::ADMIN,
       false,
       fresh,
       {"review-approve", "review-deny", "review-edit-tags", "review-del"}},
      {"admin, request pending", R::ADMIN, false, requested,
       cat({{"review-edit-tags"}, stabilizing, {"review-del"}})},
      {"admin uploader, fresh chart",
       R::ADMIN,
       true,
       fresh,
       {"review-approve", "review-deny", "review-edit-tags", "stabilize", "review-del"}},
  };
  for (const auto& r : rows) {
    chart::ChartInfo info;
    info.id = 40;
    info.uploader = r.uploader ? 9 : 8;
    std::optional<client::User> me;
    // `me` stays empty for a logged-out row. The first row still sets the uploader to 9, so it
    // proves that a matching id counts for nothing without a login.
    if (r.roles) me = user(9, *r.roles);
    std::optional<client::Chart> chart;
    // Without flags `chart` stays empty, which is the menu before the service's record has
    // arrived. Approving depends on the chart's state, so the reviewer then gets tag editing
    // alone.
    if (r.chart) {
      chart.emplace();
      chart->id = 40;
      // Both sources name the same uploader, so a row's result can't depend on which of them the
      // menu reads.
      chart->uploader.id = *info.uploader;
      chart->reviewed = r.chart->reviewed;
      chart->stable = r.chart->stable;
      chart->stable_request = r.chart->stable_request;
    }
    EXPECT_EQ(scene::staff_menu_keys(me, info, chart), r.want) << r.what;
    // A chart without an online id has nothing on the service to act upon, so the same inputs must
    // now give no keys at all, even for the admin.
    info.id.reset();
    EXPECT_EQ(scene::staff_menu_keys(me, info, chart), Keys{}) << r.what << ", without an online id";
  }
}

// The division goes after the wanted tags, whose order is kept; with no wanted tags it is the
// whole list.
TEST(StaffMenu, TagListEndsWithTheDivision) {
  const std::vector<std::string> wanted{"piano", "hard"};
  EXPECT_EQ(scene::tag_list(wanted, "plain"), (std::vector<std::string>{"piano", "hard", "plain"}));
  EXPECT_EQ(scene::tag_list({}, "regular"), std::vector<std::string>{"regular"});
}

// Jobs run as coroutines against the loopback service. `staff_route` sets the answer before a job
// runs, and `sent` reads back afterwards what the job put on the wire.
class StaffJobs : public songtest::ServiceTest {
 protected:
  // Staff requests are answered only for the staff token, as the service would.
  void staff_route(const std::string& method, const std::string& path, FakeAnswer answer) {
    // `answer` is captured by value because the handler is called later, when a request comes in
    // and `staff_route` has long returned.
    api.route(method, std::string(songtest::kApi) + path, [answer](const RecordedRequest& r) {
      // The check makes the login part of each test: after `log_in("staff")` the prepared answer
      // comes back, after `log_in("player")` a 403 does, whatever answer was set.
      if (r.header("authorization") != "Bearer staff") return FakeAnswer{403, R"({"error":"forbidden"})"};
      return answer;
    });
  }
  // The one request of `method` to `path`, as "METHOD body".
  std::string sent(const std::string& path, const std::string& method = "POST") {
    // Filtered by method because one path can serve two, as "/chart/60/rate" does with its GET and
    // POST further down.
    std::vector<RecordedRequest> got;
    for (auto& r : api.requests_to(std::string(songtest::kApi) + path))
      if (r.method == method) got.push_back(r);
    EXPECT_EQ(got.size(), 1u) << path;
    return got.empty() ? std::string("<none>") : got.back().method + " " + got.back().body;
  }
};

TEST_F(StaffJobs, EachActionSendsItsRequestAndGivesItsToast) {
  log_in("staff");
  using client::StabilizeAs;
  // One row per action: the route to answer, the job to run, and then the exact body and toast
  // expected from it.
  struct Row {
    const char* what;
    std::string method, path;
    std::string answer;
    // A function that makes the job, not the job itself: `asio::awaitable` can only be moved,
    // while the rows are copied out of an initializer list. The coroutine is thus created in the
    // loop, once its route is set.
    std::function<asio::awaitable<support::Result<std::string>>()> job;
    std::string sent_body;
    std::string toast;
  };
  // Every row has a chart id of its own, since `sent` wants exactly one request per path. Where a
  // toast depends on the answer, there is a row for each outcome: denying with status -2 says the
  // beatmap is rejected, with status 0 only "Denied". The quoted reason checks the JSON escaping.
  const std::vector<Row> rows{
      {"delete", "DELETE", "/chart/40", "", [] { return scene::delete_chart_online(40); }, "", "Deleted"},
      {"approve, passed", "POST", "/chart/41/review", R"({"passed":true})",
       [] { return scene::approve_chart_review(41); }, R"({"approve":true})", "Passed"},
      {"approve, not yet passed", "POST", "/chart/42/review", R"({"passed":false})",
       [] { return scene::approve_chart_review(42); }, R"({"approve":true})", "Approved"},
      {"deny with an empty reason", "POST", "/chart/43/review", "",
       [] { return scene::deny_chart_review(43, ""); }, R"({"approve":false,"reason":""})", "Denied"},
      {"approve special", "POST", "/chart/44/stabilize", R"({"status":0})",
       [] { return scene::approve_stabilization(44, StabilizeAs::Special); }, R"({"kind":0})", "Approved"},
      {"approve stable, passed", "POST", "/chart/45/stabilize", R"({"status":1})",
       [] { return scene::approve_stabilization(45, StabilizeAs::Stable); }, R"({"kind":1})",
       "The chart has been stabilized."},
      {"deny stable, negative status", "POST", "/chart/46/stabilize", R"({"status":-2})",
       [] { return scene::deny_stabilization(46, "sync \"off\""); }, R"({"kind":-1,"reason":"sync \"off\""})",
       "Denied, the beatmap is rejected"},
      {"deny stable, status 0", "POST", "/chart/47/stabilize", R"({"status":0})",
       [] { return scene::deny_stabilization(47, "no"); }, R"({"kind":-1,"reason":"no"})", "Denied"},
      {"comment", "POST", "/chart/48/stabilize-comment", "",
       [] { return scene::comment_stabilization(48, "ok"); }, R"({"comment":"ok"})", "Commented"},
  };
  for (const auto& r : rows) {
    staff_route(r.method, r.path, FakeAnswer{200, r.answer});
    auto got = run(r.job());
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(got) << r.what << ": " << got.error().one_line();
    EXPECT_EQ(*got, r.toast) << r.what;
    // The delete row has an empty body, so both sides read "DELETE " with the trailing space.
    EXPECT_EQ(sent(r.path, r.method), r.method + " " + r.sent_body) << r.what;
  }
  // Kept out of the table because only success is checked here, with no toast; its body is the
  // JSON literal `null`, not an empty one.
  staff_route("POST", "/chart/49/req-stabilize", FakeAnswer{200, ""});
  EXPECT_TRUE(run(scene::request_stabilization(49)));
  EXPECT_EQ(sent("/chart/49/req-stabilize"), "POST null");
}

TEST_F(StaffJobs, RefusalsAndWrongAnswersFail) {
  log_in("player");
  // The route would answer "passed" to the staff token, so the failure below can only come from
  // the player's login.
  staff_route("POST", "/chart/50/review", FakeAnswer{200, R"({"passed":true})"});
  auto refused = run(scene::approve_chart_review(50));
  ASSERT_FALSE(refused);
  // The HTTP status has to survive into the one-line error text.
  EXPECT_NE(refused.error().one_line().find("403"), std::string::npos) << refused.error().one_line();

  log_in("staff");
  struct Row {
    const char* what;
    std::string answer;
  };
  // All three come with status 200, so the job must judge the body itself. A missing or mistyped
  // `status` is an error and must not pass as 0, which would read as "Approved".
  for (const Row& r : {Row{"missing field", "{}"}, Row{"field of another type", R"({"status":"1"})"},
                       Row{"not JSON", "ok"}}) {
    staff_route("POST", "/chart/51/stabilize", FakeAnswer{200, r.answer});
    EXPECT_FALSE(run(scene::approve_stabilization(51, client::StabilizeAs::Special))) << r.what;
  }
  // The byte 0xFF never occurs in UTF-8, so the reason can't be put into the JSON body.
  EXPECT_FALSE(run(scene::deny_chart_review(52, "\xff"))) << "a reason that is not UTF-8";
  // No route was set for chart 52, so a failure alone would prove little; the empty request list
  // shows that the job gave up before sending.
  EXPECT_TRUE(api.requests_to(std::string(songtest::kApi) + "/chart/52/review").empty());
}

TEST_F(StaffJobs, RatingAndTags) {
  log_in("player");
  // Set directly, not through `staff_route`: rating is open to a plain player, so these routes
  // don't look at the token.
  api.route("GET", "/tarvo-api/chart/60/rate", FakeAnswer{200, R"({"score":7})"});
  auto rating = run(scene::fetch_my_rating(60));
  ASSERT_TRUE(rating) << rating.error().one_line();
  EXPECT_EQ(*rating, 7);
  api.route("GET", "/tarvo-api/chart/61/rate", FakeAnswer{500, R"({"error":"down"})"});
  EXPECT_FALSE(run(scene::fetch_my_rating(61)));

  // The same path as the first GET, now with POST; `sent` counts only the POST, so the earlier
  // fetch doesn't disturb it.
  api.route("POST", "/tarvo-api/chart/60/rate", FakeAnswer{200, ""});
  EXPECT_TRUE(run(scene::rate_chart(60, 9)));
  EXPECT_EQ(sent("/chart/60/rate"), R"(POST {"score":9})");

  api.route("POST", "/tarvo-api/chart/60/edit-tags", FakeAnswer{200, ""});
  const std::vector<std::string> wanted{"piano"};
  // Goes through `tag_list` as well, so the body shows the division sent as an ordinary last tag.
  EXPECT_TRUE(run(scene::edit_chart_tags(60, scene::tag_list(wanted, "plain"))));
  EXPECT_EQ(sent("/chart/60/edit-tags"), R"(POST {"tags":["piano","plain"]})");
  api.route("POST", "/tarvo-api/chart/62/edit-tags", FakeAnswer{400, R"({"error":"bad tag"})"});
  EXPECT_FALSE(run(scene::edit_chart_tags(62, {"x"})));
}

// Answers user searches from `pages` and logs every query in `searches`, so a test can check both
// the completed text and the lookups behind it.
class Completion : public songtest::ServiceTest {
 protected:
  void SetUp() override {
    songtest::ServiceTest::SetUp();
    // Users by exact search text.
    api.route("GET", "/tarvo-api/user", [this](const RecordedRequest& r) {
      // Logged before the lookup, so searches that find nobody count too.
      searches.push_back(r.query);
      // The key is the whole query string, "page=1&search=" included, and its case matters. A
      // query not in the map gets a valid empty page, not an error.
      const auto it = pages.find(r.query);
      return FakeAnswer{200, it == pages.end() ? R"({"count":0,"results":[]})" : it->second};
    });
  }
  // Names go into the JSON unescaped, so they must hold no quotes or backslashes. Doubled braces
  // in the format strings come out as single ones.
  static std::string page(std::initializer_list<std::pair<int, const char*>> users) {
    std::string results;
    for (const auto& [id, name] : users)
      results += fmt::format(R"({}{{"id":{},"name":"{}"}})", results.empty() ? "" : ",", id, name);
    return fmt::format(R"({{"count":{},"results":[{}]}})", users.size(), results);
  }
  // Read at each request, so a test may fill it after `SetUp`.
  std::map<std::string, std::string> pages;
  std::vector<std::string> searches;
};

TEST_F(Completion, LinksEachMentionToTheUserOfExactlyItsName) {
  // The search brings back more than the exact name: "Composer1" differs in case and is passed
  // over, and of the two exact matches the first, id 7, is taken.
  pages["page=1&search=composer1"] = page({{3, "Composer1"}, {7, "composer1"}, {8, "composer1"}});
  pages["page=1&search=art"] = page({{12, "art"}});
  // The literal is split before "Art" because a hex escape takes in every hex digit after it, and
  // "A" is one. The multi-byte character right after `@art` must end the name, and the plain "Art"
  // without an @ stays as it is.
  auto done =
      run(scene::complete_collaborators("@composer1 (Composer) and @mapper#12, @art\xEF\xBC\x88"
                                        "Art\xEF\xBC\x89 @art"));
  ASSERT_TRUE(done) << done.error().one_line();
  EXPECT_EQ(*done,
            "@composer1#7 (Composer) and @mapper#12, @art#12\xEF\xBC\x88"
            "Art\xEF\xBC\x89 @art#12");
  // `@art` is looked up twice: a name found once isn't remembered for its next mention.
  EXPECT_EQ(searches,
            (std::vector<std::string>{"page=1&search=composer1", "page=1&search=art", "page=1&search=art"}))
      << "one search per mention, in text order, the linked one skipped";
}

TEST_F(Completion, TheFirstUnknownNameStopsIt) {
  // The service finds a user, but in another case, so the mention stays unresolved. The text
  // repeats it to show that the second mention is no longer searched.
  pages["page=1&search=Composer1"] = page({{7, "composer1"}});
  auto failed = run(scene::complete_collaborators("@Composer1 and @Composer1 again"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().one_line(), "Failed to resolve \"@Composer1\": user not found or ambiguous.");
  EXPECT_EQ(searches.size(), 1u);

  // From here on every search fails with a body that isn't JSON; the error must name the status
  // instead of reporting an unknown user.
  api.route("GET", "/tarvo-api/user", FakeAnswer{502, "bad gateway", "text/plain"});
  auto broken = run(scene::complete_collaborators("@x"));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().one_line().find("502"), std::string::npos);
}

}  // namespace

/*
 * Checks how the client turns service data into its own values: role bits into permissions and
 * screen rules, JSON answers into model structs, action strings into commands. The reading tests
 * build a JSON text from pieces and hand `run` a list that pairs altered texts with the value or
 * the error wording expected. Expected values often come from `changed`, so that a case states
 * just its difference from a good value. Arrays are tried beside objects because the readers
 * accept both, and how many trailing values an array may drop differs by type.
 */
#include <string>

#include <gtest/gtest.h>

#include "service/client/model/collection.h"
#include "service/client/model/dm.h"
#include "service/client/model/message.h"
#include "service/client/model/permissions.h"
#include "service/client/model/update.h"
#include "cases.h"

using namespace tarvo::client;
using namespace service_test;

namespace {

using P = Permissions;

TEST(PermissionsFromRoles, Table) {
  struct Row {
    std::int32_t roles;
    std::int64_t want;
  };
  // The match is exact, so an extra bit fails too. Roles add up: REVIEWER with SUPERVISOR gives
  // 0x7f, the seven bits named in the text test below. HEAD_SUPERVISOR gives 0x4981, which shares
  // just bit 0x1 with 0x7f, so a head role does not take in the rights of the role under it.
  const Row rows[] = {
      {0, P::UPLOAD_CHART},
      {Roles::ADMIN, P::ALL},
      {Roles::ADMIN | Roles::MODERATOR | Roles::DORAVE_REVIEWER, P::ALL},
      {Roles::REVIEWER | Roles::SUPERVISOR, 0x7f},
      {Roles::HEAD_REVIEWER, P::UPLOAD_CHART | P::BAN_USER | P::SET_REVIEWER},
      {Roles::HEAD_SUPERVISOR, 0x1 | 0x4980},
      {Roles::DORAVE_REVIEWER, P::UPLOAD_CHART | P::REVIEW_DORAVE},
      {Roles::MODERATOR, P::UPLOAD_CHART},
      {0x200, P::UPLOAD_CHART},  // unnamed bits grant nothing
  };
  for (const auto& r : rows) EXPECT_EQ(Roles{r.roles}.permissions().bits, r.want) << std::hex << r.roles;

  // The asked mask must be held in full; lacking SEE_UNREVIEWED alone refuses the pair. An empty
  // mask asks for nothing and passes without roles.
  const Roles dorave{Roles::DORAVE_REVIEWER};
  EXPECT_TRUE(dorave.has_permissions({P::REVIEW_DORAVE | P::UPLOAD_CHART}));
  EXPECT_FALSE(dorave.has_permissions({P::REVIEW_DORAVE | P::SEE_UNREVIEWED}));
  EXPECT_TRUE(Roles{}.has_permissions({0}));
}

TEST(PermissionsFromRoles, ScreenRules) {
  Chart pending;  // not reviewed, stabilization not requested, not stable
  pending.uploader = {7};
  const Chart reviewed = changed<Chart>(pending, [](Chart& c) { c.reviewed = true; });
  const Chart requested = changed<Chart>(pending, [](Chart& c) { c.stable_request = true; });
  const Chart stable = changed<Chart>(reviewed, [](Chart& c) { c.stable = true; });
  const P reviewer = Roles{Roles::REVIEWER}.permissions();
  const P dorave = Roles{Roles::DORAVE_REVIEWER}.permissions();
  const P head_reviewer = Roles{Roles::HEAD_REVIEWER}.permissions();
  const P supervisor = Roles{Roles::SUPERVISOR}.permissions();
  const P head_supervisor = Roles{Roles::HEAD_SUPERVISOR}.permissions();
  const P none = Roles{}.permissions();

  // Either review bit is enough: `dorave` has just REVIEW_DORAVE beside the upload right.
  // `head_reviewer` has neither, as its table row shows. The chart decides as well: once reviewed
  // or requested for stabilization, it is closed to the same reviewer.
  EXPECT_TRUE(can_review(reviewer, pending));
  EXPECT_TRUE(can_review(dorave, pending));
  EXPECT_FALSE(can_review(head_reviewer, pending));
  EXPECT_FALSE(can_review(reviewer, reviewed));
  EXPECT_FALSE(can_review(reviewer, requested));

  EXPECT_TRUE(can_edit_tags(dorave));
  EXPECT_FALSE(can_edit_tags(supervisor));  // EDIT_TAGS is not what the song scene asks for

  EXPECT_TRUE(can_stabilize(supervisor, requested));
  EXPECT_FALSE(can_stabilize(supervisor, pending));
  EXPECT_FALSE(can_stabilize(reviewer, requested));

  // The last argument is matched with the uploader, 7: an equal id lets even `none` delete a
  // pending chart, while 8 or no id does not. A reviewer needs no id for that, but neither the
  // right nor the id reaches a stable chart; the head supervisor's right does.
  EXPECT_TRUE(can_delete(head_supervisor, stable, std::nullopt));
  EXPECT_FALSE(can_delete(reviewer, stable, 7));  // not even the uploader deletes a stable chart
  EXPECT_TRUE(can_delete(reviewer, pending, std::nullopt));
  EXPECT_TRUE(can_delete(none, pending, 7));
  EXPECT_FALSE(can_delete(none, pending, 8));
  EXPECT_FALSE(can_delete(none, pending, std::nullopt));

  // Being able to review is not enough for this filter: `dorave` passes can_review and is refused
  // here.
  EXPECT_TRUE(can_filter_review_state(reviewer));
  EXPECT_FALSE(can_filter_review_state(dorave));
  EXPECT_TRUE(can_filter_stabilize_requests(supervisor));
  EXPECT_FALSE(can_filter_stabilize_requests(reviewer));
}

TEST(PermissionsFromRoles, TextForms) {
  EXPECT_EQ(Roles{34}.to_text(), "REVIEWER | DORAVE_REVIEWER");
  EXPECT_EQ(Roles::from_text("ADMIN | 0x80").value().bits, 0x81);
  EXPECT_EQ(P{0x7f}.to_text(),
            "UPLOAD_CHART | SEE_UNREVIEWED | DELETE_UNSTABLE | REVIEW | SEE_STABLE_REQ | "
            "STABILIZE_CHART | EDIT_TAGS");
  // Bit 63 makes this int64 negative. The unnamed rest is written as unsigned hex, without a minus
  // sign, and from_text has to give the same bits back. Bit 16 has a name and is written by it.
  const P high{std::int64_t(0x8000000000010000ull)};
  EXPECT_EQ(high.to_text(), "REVIEW_DORAVE | 0x8000000000000000");
  EXPECT_EQ(P::from_text(high.to_text()).value(), high);
  EXPECT_EQ(P::from_text("review").error().message(), "unrecognized named flag");
}

// Values are raw JSON text, so strings carry their own quotes. Passing an empty text to `with`
// drops the member, which makes the missing-field cases; the text `null` keeps the member with a
// JSON null.
const Members kChart = {
    {"id", "12"},
    {"name", R"("Song")"},
    {"level", R"("IN")"},
    {"difficulty", "13"},
    {"charter", R"("c")"},
    {"composer", R"("m")"},
    {"illustrator", R"("i")"},
    {"ranked", "false"},
    {"reviewed", "false"},
    {"stable", "false"},
    {"stableRequest", "false"},
    {"illustration", R"("https://s/i")"},
    {"preview", R"("https://s/p")"},
    {"file", R"("https://s/f")"},
    {"uploader", "7"},
    {"created", R"("2024-03-01T12:00:00Z")"},
    {"updated", R"("2024-03-01T12:00:00Z")"},
    {"chartUpdated", R"("2024-03-01T12:00:00Z")"},
};

// Must stay below `kChart`: globals of one source file are initialised in written order, and
// `charts` is built from it. Row order counts too, because `array` is read by position. `public`
// is last, so dropping it shortens the array without shifting other values.
const Members kCollection = {
    {"id", "4"},
    {"cover", R"("https://s/c.png")"},
    {"owner", "9"},
    {"name", R"("Faves")"},
    {"description", R"("")"},
    {"created", R"("2024-01-01T00:00:00Z")"},
    {"updated", R"("2024-01-02T00:00:00Z")"},
    {"charts", "[" + object(kChart) + "]"},
    {"public", "true"},
};

TEST(CollectionsAndEvents, Collection) {
  auto base = read<Collection>(object(kCollection));
  ASSERT_TRUE(base) << base.error().message();
  ASSERT_EQ(base->charts.size(), 1u);
  EXPECT_EQ(base->charts[0].uploader.id, 7);
  EXPECT_EQ(base->cover, "https://s/c.png");
  EXPECT_TRUE(base->is_public);
  const Collection c = *base;
  const auto no_cover = changed<Collection>(c, [](Collection& x) { x.cover.reset(); });
  // Absent and null both give no cover, but an empty string is kept as a cover. `owner` is a
  // strict 32-bit integer: 2147483647 passes, 2147483648 is one too many, and 12.0 is not
  // converted. Unknown members are skipped, repeated ones refused; insert(1, ...) puts a second
  // `public` right after the opening brace. Nine values make a full array, so dropping one gives
  // length 8.
  run<Collection>({
      reads(object(with(kCollection, "cover", "null")), no_cover),
      reads(object(with(kCollection, "cover", "")), no_cover),
      reads(object(with(kCollection, "cover", R"("")")),
            changed<Collection>(c, [](Collection& x) { x.cover = ""; })),
      reads(object(with(kCollection, "charts", "[]")),
            changed<Collection>(c, [](Collection& x) { x.charts.clear(); })),
      fails<Collection>(object(with(kCollection, "charts", "[" + object(with(kChart, "name", "")) + "]")),
                        "missing field `name`"),
      fails<Collection>(object(with(kCollection, "owner", "12.0")), "`owner`"),
      fails<Collection>(object(with(kCollection, "owner", R"("12")")), "`owner`"),
      reads(object(with(kCollection, "owner", "2147483647")),
            changed<Collection>(c, [](Collection& x) { x.owner = 2147483647; })),
      fails<Collection>(object(with(kCollection, "owner", "2147483648")), "`owner`"),
      reads(object(with(kCollection, "owner", "-2147483648")),
            changed<Collection>(c, [](Collection& x) { x.owner = INT32_MIN; })),
      reads(object(with(kCollection, "likes", "3")), c),
      fails<Collection>(object(kCollection).insert(1, R"("public":false,)"), "duplicate field `public`"),
      reads(array(kCollection), c),
      fails<Collection>(array(with(kCollection, "public", "")), "invalid length 8"),
  });
}

TEST(CollectionsAndEvents, EventsRowsAndStanding) {
  const Event e{1, 2, "Cup", "https://s/e.png", at(2024, 5, 1, 2, 0, 0), at(2024, 5, 8, 0, 0, 0)};
  const std::string rest = R"(,"timeEnd":"2024-05-08T00:00:00Z"})";
  const std::string head =
      R"({"id":1,"creator":2,"name":"Cup","illustration":"https://s/e.png","timeStart":)";
  // 10:00 at +08:00 is the 02:00 UTC held in `e`. A time without an offset is refused, not taken
  // as UTC. Elsewhere the form is loose: a blank may replace the T, and `uTc` may stand for Z.
  run<Event>({
      reads(head + R"("2024-05-01T10:00:00+08:00")" + rest, e),
      fails<Event>(head + R"("2024-05-01T10:00:00")" + rest, "`timeStart`"),
      reads(head + R"("2024-05-01T02:00:00 uTc")" + rest, e),
      reads(head + R"("2024-05-01 02:00:00Z")" + rest, e),
      fails<Event>(R"({"id":1,"creator":2,"name":"Cup","timeStart":"2024-05-01T02:00:00Z")" + rest,
                   "missing field `illustration`"),
  });
  auto rows = read_list<LdbItem>("[]");
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());
  rows = read_list<LdbItem>(R"([{"player":3,"rank":1,"score":1000}])");
  ASSERT_TRUE(rows && rows->size() == 1);
  EXPECT_EQ((*rows)[0], (LdbItem{3, 1, 1000}));
  run<LdbItem>({reads(R"({"player":3,"rank":1,"score":1000,"x":null})", LdbItem{3, 1, 1000}),
                fails<LdbItem>(R"({"player":3,"rank":1,"rank":2,"score":1000})", "duplicate field `rank`")});
  // An object may leave out `rank` and `score`, but an array must fill the three places, so
  // `[true]` fails by its length.
  run<Status>({
      reads(R"({"joined":false})", Status{false, std::nullopt, std::nullopt}),
      reads(R"({"joined":true,"rank":null})", Status{true, std::nullopt, std::nullopt}),
      fails<Status>("{}", "missing field `joined`"),
      reads("[true, 3, 950]", Status{true, 3, 950}),
      fails<Status>("[true]", "invalid length 1"),
  });
}

TEST(Messages, Reading) {
  // Left open at the end so that a case can add `actions` before the closing brace.
  const std::string head =
      R"({"id":5,"title":"Hi","content":"Body","author":"Staff","time":"2024-06-01T08:00:00+02:00")";
  const Message m{5, "Hi", "Body", "Staff", at(2024, 6, 1, 6, 0, 0), {}};
  const auto with_actions = changed<Message>(m, [](Message& x) { x.actions = {{"Open", "url:https://x"}}; });
  // Leaving out `actions` gives an empty list, while null is refused. An array may drop it too,
  // unlike the optional values of Status: five values read, a sixth is the action list, four are
  // too few.
  run<Message>({
      reads(head + "}", m),
      reads(head + R"(,"actions":[]})", m),
      fails<Message>(head + R"(,"actions":null})", "`actions`"),
      reads(head + R"(,"actions":[{"name":"Open","action":"url:https://x"}]})", with_actions),
      fails<Message>(head + R"(,"actions":[{"name":"Open"}]})", "missing field `action`"),
      fails<Message>(R"({"id":5,"title":"Hi","content":"Body","author":3,"time":"2024-06-01T06:00:00Z"})",
                     "`author`"),
      reads(R"([5,"Hi","Body","Staff","2024-06-01T06:00:00Z"])", m),
      reads(R"([5,"Hi","Body","Staff","2024-06-01T06:00:00Z",[["Open","url:https://x"]]])", with_actions),
      fails<Message>(R"([5,"Hi","Body","Staff"])", "invalid length 4"),
  });
  // One bad element, here a number as author, refuses the whole list.
  EXPECT_FALSE(read_list<Message>(
      "[" + head + "}," + R"({"id":6,"title":"x","content":"","author":1,"time":"2024-06-01T06:00:00Z"}])"));
  auto empty = read_list<Message>(" [ ] ");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(Messages, ActionCommands) {
  struct Row {
    // A std::string can hold the NUL of the last row, whose length 10 counts eight characters, the
    // NUL and 0xff.
    std::string action;
    MessageCommand want;
  };
  // The split is at the first colon, so `url:a:b` keeps `a:b`, and the type before it is matched
  // with case. An id must parse whole as a 32-bit integer: a leading plus is taken; a lone plus, a
  // blank, trailing characters or 2147483648 give a warning that quotes the text.
  const Row rows[] = {
      {"url:https://example.com/a", OpenUrl{"https://example.com/a"}},
      {"url:a:b", OpenUrl{"a:b"}},
      {"url:javascript:x", OpenUrl{"javascript:x"}},  // opening refuses it, not the split
      {"user:42", OpenUser{42}},
      {"user:+42", OpenUser{42}},
      {"chart:-2147483648", OpenChart{INT32_MIN}},
      {"user:abc", ActionWarning{"invalid user id: abc"}},
      {"user:", ActionWarning{"invalid user id: "}},
      {"user:+", ActionWarning{"invalid user id: +"}},
      {"user: 42", ActionWarning{"invalid user id:  42"}},
      {"chart:2147483648", ActionWarning{"invalid chart id: 2147483648"}},
      {"chart:1.0", ActionWarning{"invalid chart id: 1.0"}},
      {"chart", ActionWarning{"invalid action: chart"}},
      {"video:1", ActionWarning{"unknown action type: video"}},
      {"URL:x", ActionWarning{"unknown action type: URL"}},
      // The service's text is quoted escaped: no terminal control reaches the log.
      {"\x1b[2J:x", ActionWarning{"unknown action type: \\x1B[2J"}},
      {"user:4\x07\r\n", ActionWarning{"invalid user id: 4\\x07\\x0D\\x0A"}},
      {std::string("no colon\0\xff", 10), ActionWarning{"invalid action: no colon\\x00\\xFF"}},
  };
  for (const auto& r : rows) EXPECT_EQ(parse_message_action(r.action), r.want) << r.action;
}

TEST(Messages, CheckTimeOnlyRises) {
  const auto older = at(2024, 6, 1, 0, 0, 0), newer = at(2024, 6, 2, 0, 0, 0);
  // The result is the time to store, or nothing when the stored one stays. An equal time is no
  // rise.
  EXPECT_EQ(raise_check_time(std::nullopt, older), older);
  EXPECT_EQ(raise_check_time(older, newer), newer);
  EXPECT_EQ(raise_check_time(newer, older), std::nullopt);
  EXPECT_EQ(raise_check_time(newer, newer), std::nullopt);
}

TEST(UpdatesChallengesPresence, UpdateAnswer) {
  const std::string v =
      R"({"version":"1.2.3-beta.1+build.7","date":"2024-02-29","description":"d","url":"https://u")";
  // Two layers: the result tells whether the text could be read, the optional inside it whether
  // there is an update. A bare null reads well and means none. The day is 29 February of a leap
  // year, which a plain 28-day limit would refuse.
  auto offer = read_update_answer(v + "}");
  ASSERT_TRUE(offer) << offer.error().message();
  ASSERT_TRUE(*offer);
  EXPECT_EQ((*offer)->version.pre, "beta.1");
  EXPECT_EQ((*offer)->version.build, "build.7");
  EXPECT_EQ((*offer)->date.to_text(), "2024-02-29");
  EXPECT_EQ((*offer)->sha256, std::nullopt);

  for (const char* none : {"null", " \t\r\nnull \n"}) {
    auto r = read_update_answer(none);
    ASSERT_TRUE(r) << none;
    EXPECT_FALSE(*r) << none;
  }
  struct Bad {
    std::string body, error;
  };
  // An empty `error` asks just for a refusal, because find returns 0 for it. 30 February has the
  // right form but is no day, and 02 fails for its leading zero. Arrays of four or five values are
  // read, so three and six are refused.
  const Bad bad[] = {
      {"{}", "missing field `version`"},
      {"null x", ""},
      {"nul", ""},
      {R"({"version":"1.2","date":"2024-01-01","description":"d","url":"u"})", "`version`"},
      {R"({"version":"v1.2.3","date":"2024-01-01","description":"d","url":"u"})", "`version`"},
      {R"({"version":"1.02.3","date":"2024-01-01","description":"d","url":"u"})", "`version`"},
      {R"({"version":"1.2.3","date":"2024-02-30","description":"d","url":"u"})", "`date`"},
      {R"({"version":"1.2.3","date":"2024-01-01T00:00:00Z","description":"d","url":"u"})", "`date`"},
      {R"(["1.2.3","2024-01-01","d","u",null,1])", "invalid length 6"},
      {R"(["1.2.3","2024-01-01","d"])", "invalid length 3"},
  };
  for (const auto& b : bad) {
    auto r = read_update_answer(b.body);
    ASSERT_FALSE(r) << b.body;
    EXPECT_NE(r.error().message().find(b.error), std::string::npos) << b.body << ": " << r.error().message();
  }
  const Version base{support::SemVer::from_text("1.2.3").value(),
                     support::CivilDate::from_text("2024-01-01").value(), "d", "u", std::nullopt};
  // The hash text is passed on untouched: two blanks are neither trimmed nor treated as absent.
  run<Version>({
      reads(R"({"version":"1.2.3","date":"2024-01-01","description":"d","url":"u","sha256":null})", base),
      reads(R"({"version":"1.2.3","date":"2024-01-01","description":"d","url":"u","sha256":"  "})",
            changed<Version>(base, [](Version& x) { x.sha256 = "  "; })),
      reads(R"(["1.2.3","2024-01-01","d","u"])", base),
      reads(R"(["1.2.3","2024-01-01","d","u","ab"])",
            changed<Version>(base, [](Version& x) { x.sha256 = "ab"; })),
  });
}

TEST(UpdatesChallengesPresence, ChallengesPresenceFriends) {
  const ChallengeInfo c{1, 2, 3, 4, "room", "pending", "A", "B"};
  const std::string head = R"({"id":1,"from_id":2,"to_id":3,)";
  const std::string tail = R"("room_id":"room","status":"pending","from_name":"A","to_name":"B"})";
  const auto no_chart = changed<ChallengeInfo>(c, [](ChallengeInfo& x) { x.chart_id.reset(); });
  // chart_id may be absent or null; from_name becomes empty when absent but refuses null. In an
  // array the two names come last and may be dropped, so lengths 6, 7 and 8 read while 3 and 9 do
  // not.
  run<ChallengeInfo>({
      reads(head + R"("chart_id":4,)" + tail, c),
      reads(head + tail, no_chart),
      reads(head + R"("chart_id":null,)" + tail, no_chart),
      reads(head + R"("chart_id":4,"room_id":"room","status":"pending","to_name":"B"})",
            changed<ChallengeInfo>(c, [](ChallengeInfo& x) { x.from_name.clear(); })),
      fails<ChallengeInfo>(head + R"("chart_id":4,"room_id":"room","status":"pending","from_name":null})",
                           "`from_name`"),
      fails<ChallengeInfo>(R"({"id":2147483648,"from_id":2,"to_id":3,)" + tail, "`id`"),
      fails<ChallengeInfo>(R"({"id":1.0,"from_id":2,"to_id":3,)" + tail, "`id`"),
      reads(head + R"("chart_id":4,"newer":{"k":[]},)" + tail, c),
      fails<ChallengeInfo>(head + R"("to_id":3,)" + tail, "duplicate field `to_id`"),
      reads(R"([1,2,3,4,"room","pending"])",
            changed<ChallengeInfo>(c, [](ChallengeInfo& x) { x.from_name.clear(), x.to_name.clear(); })),
      reads(R"([1,2,3,4,"room","pending","A"])",
            changed<ChallengeInfo>(c, [](ChallengeInfo& x) { x.to_name.clear(); })),
      fails<ChallengeInfo>("[1,2,3]", "invalid length 3"),
      fails<ChallengeInfo>(R"([1,2,3,4,"room","pending","A","B",0])", "invalid length 9"),
  });
  auto list = read_challenge_list("[]");
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
  // The second element lacks `status`; its absent chart_id and names would be accepted.
  EXPECT_FALSE(read_challenge_list("[" + head + tail + "," + head + R"("room_id":"r"})" + "]"));

  // last_seen is free text. An array needs its four places, with null for an empty one.
  run<PresenceInfo>({
      reads(R"({"id":1,"online":true})", PresenceInfo{1, std::nullopt, true, std::nullopt}),
      reads(R"({"id":1,"status":"busy","online":false,"last_seen":"yesterday"})",
            PresenceInfo{1, "busy", false, "yesterday"}),
      fails<PresenceInfo>(R"({"id":1,"status":"busy"})", "missing field `online`"),
      fails<PresenceInfo>(R"([1,null,true])", "invalid length 3"),
      reads(R"([1,null,true,null])", PresenceInfo{1, std::nullopt, true, std::nullopt}),
  });
  // Each flag is left out in turn: none of them falls back to false.
  run<FriendStatus>({
      reads(R"({"friend":false,"pending_out":true,"pending_in":false})", FriendStatus{false, true, false}),
      fails<FriendStatus>(R"({"friend":false,"pending_in":false})", "missing field `pending_out`"),
      fails<FriendStatus>(R"({"pending_out":true,"pending_in":false})", "missing field `friend`"),
      fails<FriendStatus>(R"({"friend":false,"pending_out":true})", "missing field `pending_in`"),
  });
}

TEST(DirectMessages, Reading) {
  const DmMsg msg{1, 2, 3, "hi", "2024-06-01 12:00"};
  const std::string m = R"({"id":1,"from_id":2,"to_id":3,"content":"hi","time":"2024-06-01 12:00"})";
  // `time` stays text here: it has no offset, which the event reader would refuse. A number is
  // still an error.
  run<DmMsg>({
      reads(m, msg),
      fails<DmMsg>(R"({"id":1,"from_id":2,"to_id":3,"content":"hi"})", "missing field `time`"),
      fails<DmMsg>(R"({"id":1,"from_id":2,"content":"hi","time":"t"})", "missing field `to_id`"),
      fails<DmMsg>(R"({"id":1,"from_id":2,"to_id":3,"content":"hi","time":5})", "`time`"),
      reads(R"({"id":1,"from_id":2,"to_id":3,"content":"hi","time":"2024-06-01 12:00","seen":true})", msg),
      fails<DmMsg>(R"({"id":1,"id":1,"from_id":2,"to_id":3,"content":"hi","time":"t"})",
                   "duplicate field `id`"),
      fails<DmMsg>(R"([1,2,3,"hi"])", "invalid length 4"),
  });
  for (const char* none : {"null", "  null\n"}) {
    auto r = read_optional_dm(none);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
  }
  EXPECT_EQ(read_optional_dm(m).value(), msg);

  // Fields the JSON does not give must equal the defaults of a User, and newField must be skipped.
  User u;
  u.id = 8;
  u.name = "Other";
  const std::string user = R"({"id":8,"name":"Other","newField":1})";
  // 4294967296 is 2 to the power 32, which a 32-bit counter could not hold. `last` may be absent
  // from an object, but an array must hold its place, so length 2 fails.
  run<DmConversation>({
      reads(R"({"user":)" + user + R"(,"unread":0})", DmConversation{u, std::nullopt, 0}),
      reads(R"({"user":)" + user + R"(,"last":null,"unread":0})", DmConversation{u, std::nullopt, 0}),
      reads(R"({"user":)" + user + R"(,"last":)" + m + R"(,"unread":4294967296})",
            DmConversation{u, msg, 4294967296}),
      fails<DmConversation>(R"({"user":)" + user + "}", "missing field `unread`"),
      fails<DmConversation>(R"({"user":)" + user + R"(,"unread":1.5})", "`unread`"),
      fails<DmConversation>(R"({"user":{"id":8,"name":null},"unread":0})", "`name`"),
      fails<DmConversation>(R"([)" + user + ",null]", "invalid length 2"),
      reads(R"([)" + user + ",null,2]", DmConversation{u, std::nullopt, 2}),
  });
  auto convs = read_conversation_list(
      R"([{"user":)" + user + R"(,"last":{"id":1,"from_id":2,"to_id":3,"content":"hi"},"unread":0}])");
  ASSERT_FALSE(convs);
  EXPECT_NE(convs.error().message().find("missing field `time`"), std::string::npos);
  auto msgs = read_dm_list("[]");
  ASSERT_TRUE(msgs);
  EXPECT_TRUE(msgs->empty());
  // Messages with the same id are both kept.
  EXPECT_EQ(read_dm_list("[" + m + "," + m + "]").value().size(), 2u);
}

}  // namespace

/*
 * Loads JSON text into a record with Data::deserialize, writes it back with Data::serialize and
 * loads the result once more, so a value that changes on the way shows up as a difference. A table
 * drives most of this: rejected texts are matched on part of their error, accepted ones go through
 * the full circle. The expected keys and the positional list of values share one order, so both
 * have to change together when a field is added.
 */
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "support/testing/temp_dir.h"
#include "log/log.h"
#include "support/json/read.h"

using tarvo::data::Data;
using tarvo::data::LoginSource;
using testing::HasSubstr;

namespace {

std::string serialized(const Data& d) {
  std::string out;
  auto r = Data::serialize(d, out);
  EXPECT_TRUE(r) << r.error().one_line();
  return out;
}

std::vector<std::string> top_keys(const std::string& json) {
  auto v = support::json::read_value(json);
  EXPECT_TRUE(v);
  std::vector<std::string> keys;
  for (const auto& m : v->as_object()) keys.push_back(m.key);
  return keys;
}

// The 23 keys in the order they are written. The same order gives the positions of the array form,
// where slot 1 is "me" and slot 18 is "rilo_gateway".
const std::vector<std::string> kKeys = {"me",
                                        "login_source",
                                        "charts",
                                        "local_records",
                                        "config",
                                        "message_check_time",
                                        "language",
                                        "theme",
                                        "tokens",
                                        "respacks",
                                        "respack_id",
                                        "accept_invalid_cert",
                                        "read_tos_and_policy",
                                        "terms_modified",
                                        "ignored_version",
                                        "character",
                                        "enable_rilo",
                                        "rilo_gateway",
                                        "prefer_reduced_motion",
                                        "custom_status",
                                        "collections",
                                        "collection_uuids",
                                        "import_scan_retry"};

// Every value of a new record, in key order.
const std::string kAllValues =
    R"(null,null,[],{},{},null,null,0,null,[],0,false,false,null,null,null,false,"",false,null,[],[],{})";

// Without an error the row must load, and check then sees the record plus the text it was saved
// as. An empty check is skipped, which suits rows that expect an error.
struct Case {
  std::string name;
  std::string in;
  std::string error;  // empty: the text loads
  std::function<void(const Data&, const std::string& written)> check = {};
};

TEST(DataRecord, ReadsAndWritesBack) {
  const std::string gw = tarvo::data::default_rilo_gateway();
  const std::vector<Case> cases = {
      {"empty object takes the defaults and the built-in gateway", "{}", "",
       [&](const Data& d, const std::string&) {
         Data want;
         want.rilo_gateway = gw;
         EXPECT_EQ(d, want);
       }},
      {"unknown key is dropped at the next save", R"({"stale_key":{"a":[1,2]},"theme":7})", "",
       [](const Data& d, const std::string& w) {
         EXPECT_EQ(d.theme, 7u);
         EXPECT_THAT(w, testing::Not(HasSubstr("stale_key")));
       }},
      {"repeated key", R"({"me":null,"me":null})", "duplicate field `me`"},
      {"login source outside its two values", R"({"login_source":"github"})", "unknown variant"},
      {"negative theme", R"({"theme":-1})", "theme"},
      {"null charts", R"({"charts":null})", "charts"},
      {"zuvo login comes back", R"({"login_source":"zuvo"})", "",
       [](const Data& d, const std::string& w) {
         EXPECT_EQ(d.login_source, LoginSource::Zuvo);
         EXPECT_THAT(w, HasSubstr(R"("login_source":"zuvo")"));
       }},
      {"two tokens come back unchanged", R"({"tokens":["acc\"ess","ref/resh"]})", "",
       [](const Data& d, const std::string& w) {
         ASSERT_TRUE(d.tokens);
         EXPECT_EQ(d.tokens->access, "acc\"ess");
         EXPECT_THAT(w, HasSubstr(R"("tokens":["acc\"ess","ref/resh"])"));
       }},
      {"one token", R"({"tokens":["only"]})", "TokenPair with 2 elements"},
      {"array form fills from the front", R"([null,"email"])", "",
       [&](const Data& d, const std::string&) {
         // Two slots are given: null for "me" and "email" for "login_source". The other 21 count
         // as absent and take the same defaults as an empty object, the built-in gateway included.
         Data want;
         want.rilo_gateway = gw;
         want.login_source = LoginSource::Email;
         EXPECT_EQ(d, want);
       }},
      {"array form of all 23 values", "[" + kAllValues + "]", "",
       [](const Data& d, const std::string&) { EXPECT_EQ(d, Data{}); }},
      {"array form longer than the record", "[" + kAllValues + ",0]", "24"},
      {"collection UUIDs come back lowercase and hyphenated",
       R"({"collection_uuids":["{6F9619FF-8B86-D011-B42D-00C04FC964FF}","6f9619ff8b86d011b42d00c04fc964fe"]})",
       "",
       [](const Data&, const std::string& w) {
         // Braces, capitals and missing hyphens are accepted on input. The two values differ in
         // their last digit alone, ff against fe, so a swapped order would show.
         EXPECT_THAT(w, HasSubstr(R"("collection_uuids":["6f9619ff-8b86-d011-b42d-00c04fc964ff",)"
                                  R"("6f9619ff-8b86-d011-b42d-00c04fc964fe"])"));
       }},
      {"message check time is kept to its shortest exact fraction",
       R"({"message_check_time":"2024-08-05T19:32:41.120+02:00"})", "",
       [](const Data&, const std::string& w) {
         // 19:32:41 at +02:00 is 17:32:41 in UTC. The fraction stays at the three digits .120 and
         // is neither cut to .12 nor padded further.
         EXPECT_THAT(w, HasSubstr(R"("message_check_time":"2024-08-05T17:32:41.120Z")"));
       }},
      {"retry counts beyond a byte", R"({"import_scan_retry":{"custom/a":256}})", "import_scan_retry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Data::deserialize(c.in);
    if (!c.error.empty()) {
      ASSERT_FALSE(d);
      EXPECT_THAT(d.error().one_line(), HasSubstr(c.error));
      continue;
    }
    ASSERT_TRUE(d) << d.error().one_line();
    const std::string w = serialized(*d);
    // Holds for every accepted row: keys absent from the input are written too, and a key that is
    // not in the record, such as "stale_key", is gone.
    EXPECT_EQ(top_keys(w), kKeys);
    if (c.check) c.check(*d, w);
    auto again = Data::deserialize(w);
    ASSERT_TRUE(again) << again.error().one_line();
    EXPECT_EQ(*again, *d);
  }
}

TEST(DataRecord, NewRecordWritesEveryKeyCompactly) {
  const std::string w = serialized(Data{});
  EXPECT_EQ(top_keys(w), kKeys);
  EXPECT_THAT(w, HasSubstr(R"("rilo_gateway":"")"));
  EXPECT_THAT(w, HasSubstr(R"("collections":[])"));
  EXPECT_THAT(w, HasSubstr(R"("import_scan_retry":{})"));
  for (char ch : w) EXPECT_FALSE(ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') << w;
  EXPECT_EQ(tarvo::data::default_rilo_gateway().size(), 22u);
}

// nested(3) gives "[[[]]]". The count must not be negative, since the conversion to size_t would
// turn it into a huge length.
std::string nested(int levels) {
  return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

TEST(DataRecord, NestingStopsAt128LevelsAnywhere) {
  // The outer object is the first level; the unknown key's value adds the rest.
  struct Row {
    // The rows subtract the objects around the arrays: for 128 levels the first needs 127 arrays
    // inside one object, the second 126 inside two.
    std::string where;
    std::function<std::string(int)> text;  // a text whose deepest level is `levels`
  } rows[] = {
      {"unknown key at the top", [](int levels) { return R"({"x":)" + nested(levels - 1) + "}"; }},
      {"unknown key inside the user",
       [](int levels) { return R"({"me":{"x":)" + nested(levels - 2) + "}}"; }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.where);
    // 127 levels is the deepest text that loads and 128 the first that fails. Testing both sides
    // pins the limit, and values under unknown keys count towards it although they are dropped.
    auto d127 = Data::deserialize(r.text(127));
    EXPECT_TRUE(d127) << d127.error().one_line();
    auto d128 = Data::deserialize(r.text(128));
    ASSERT_FALSE(d128);
    EXPECT_THAT(d128.error().one_line(), HasSubstr("recursion limit exceeded"));
  }
}

}  // namespace

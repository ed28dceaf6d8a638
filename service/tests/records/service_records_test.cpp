/*
 * Pins down the JSON form of the client records. Most tests hand a table to run_rows, which reads
 * a text, writes the record, compares the bytes and reads the result once more; rows built by
 * fails give a part of the expected read error instead. The remaining tests work on a Character
 * directly, for the name derived from its id and for floats that JSON cannot express.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "service/client/model/user.h"
#include "round_trip.h"

using namespace tarvo::client;
using records_test::fails;
using records_test::run_rows;

namespace {

const std::string kDefaultUser =
    R"({"id":0,"name":"","email":null,"zuvo_uid":null,"avatar":null,"badge":null,"badges":[],"badgeNames":{},)"
    R"("language":"","bio":null,"status":null,"profile_bg":null,"exp":0,"rks":0.0,"roles":0,)"
    R"("joined":"1970-01-01T00:00:00Z","last_login":"1970-01-01T00:00:00Z"})";

// Gives kDefaultUser with one value replaced, so that a row states just what differs. The first
// character of the new value decides how the old one is measured: through the first closing
// bracket, or up to the next comma or brace. Old and new must therefore both be bracketed or both
// be plain, and the key must occur in kDefaultUser.
std::string user_out_with(const std::string& key, const std::string& value) {
  std::string out = kDefaultUser;
  const std::string k = "\"" + key + "\":";
  const auto at = out.find(k) + k.size();
  const auto end = value.front() == '[' || value.front() == '{' ? out.find_first_of("]}", at) + 1
                                                                : out.find_first_of(",}", at);
  return out.replace(at, end - at, value);
}

// A missing key takes its default, but null is accepted just for optional keys: email may be null,
// name may not. 2147483648 is one past the 32-bit range, so it fails as id and passes as exp;
// 3.5e38 is above the largest float, about 3.4e38. A time needs an offset and is written in UTC,
// so 07:08:09+08:00 becomes 23:08:09Z on the day before. The array row reuses an offset found in
// kDefaultUser, which works because putting 5 for 0 keeps the length.
TEST(User, Rules) {
  run_rows<User>({
      {"{}", kDefaultUser},
      {R"({"unknown":{"deep":[1,2,{"x":null}]}})", kDefaultUser},
      fails(R"({"name":"a","name":"b"})", "duplicate field `name`"),
      {R"({"email":null})", kDefaultUser},
      fails(R"({"name":null})", "`name` of struct User"),
      {R"({"rks":15})", user_out_with("rks", "15.0")},
      fails(R"({"rks":3.5e38})", "`rks` of struct User"),
      fails(R"({"id":2147483648})", "`id` of struct User"),
      {R"({"exp":2147483648})", user_out_with("exp", "2147483648")},
      fails(R"({"exp":1.5})", "`exp` of struct User"),
      {R"({"joined":"2024-05-06T07:08:09+08:00"})", user_out_with("joined", R"("2024-05-05T23:08:09Z")")},
      {R"({"joined":"2024-05-06 07:08:09.5 utc"})", user_out_with("joined", R"("2024-05-06T07:08:09.500Z")")},
      fails(R"({"joined":"2024-05-06T07:08:09"})", "`joined` of struct User"),
      {R"({"roles":97})", user_out_with("roles", "97")},
      fails(R"({"roles":"ADMIN"})", "`roles` of struct User"),
      {R"({"avatar":"https://x/a.png","badges":["admin"],"badgeNames":{"b":"B"}})",
       R"({"id":0,"name":"","email":null,"zuvo_uid":null,"avatar":"https://x/a.png","badge":null,)"
       R"("badges":["admin"],"badgeNames":{"b":"B"},"language":"","bio":null,"status":null,"profile_bg":null,)"
       R"("exp":0,"rks":0.0,"roles":0,"joined":"1970-01-01T00:00:00Z","last_login":"1970-01-01T00:00:00Z"})"},
      fails(R"({"badges":null})", "`badges` of struct User"),
      // A shorter array leaves the rest at their defaults; a longer one fails.
      {R"([5,"n"])", user_out_with("id", "5").replace(kDefaultUser.find(R"("name":"")") + 7, 2, R"("n")")},
      fails(R"([0,"",null,null,null,null,[],{},"",null,null,null,0,0,0,"1970-01-01T00:00:00Z",)"
            R"("1970-01-01T00:00:00Z",1])",
            "invalid length 18"),
  });
}

TEST(Character, Rules) {
  // The six required values. In array form they are the first six elements and the rest may be
  // left out, so five elements fail and a seventh sets name_size.
  const std::string six = R"("id":"vavi","name":"V","intro":"i","illust":"@","artist":"a","designer":"d")";
  const std::string out =
      "{" + six + R"(,"name_size":null,"baseline":false,"illu_adjust":[0.0,0.0,0.0,0.0]})";
  run_rows<Character>({
      {"{" + six + "}", out},
      {"{" + six + R"(,"name_size":null,"name_en":"Other"})", out},
      {"{" + six + R"(,"name_size":1.2,"baseline":true,"illu_adjust":[0,0.1,0.2,0.3]})",
       "{" + six + R"(,"name_size":1.2,"baseline":true,"illu_adjust":[0.0,0.1,0.2,0.3]})"},
      {R"(["vavi","V","i","@","a","d"])", out},
      {R"(["vavi","V","i","@","a","d",2])",
       "{" + six + R"(,"name_size":2.0,"baseline":false,"illu_adjust":[0.0,0.0,0.0,0.0]})"},
      fails(R"(["vavi","V","i","@","a"])", "Character"),
      fails(R"({"id":"vavi","name":"V","intro":"i","illust":"@","artist":"a"})", "missing field `designer`"),
      fails("{" + six + R"(,"baseline":null})", "`baseline` of struct Character"),
      fails("{" + six + R"(,"illu_adjust":[0,0.1,0.2]})", "`illu_adjust` of struct Character"),
      fails("{" + six + R"(,"illu_adjust":[0,0.1,0.2,0.3,0.4]})", "`illu_adjust` of struct Character"),
      fails("{" + six + R"(,"illu_adjust":[0,0,0,1e300]})", "`illu_adjust` of struct Character"),
  });
}

// The name comes from the id: an underscore becomes a space, and an ASCII letter at the start or
// after an underscore is raised. "_x__y_" thus gives " X  Y ", with the outer and doubled spaces
// kept, while the UTF-8 bytes of an accented letter pass unchanged.
TEST(Character, EnglishName) {
  struct Case {
    const char* id;
    const char* name;
  };
  for (const Case c :
       {Case{"vavi", "Vavi"}, Case{"little_red_fox", "Little Red Fox"}, Case{"a_b", "A B"},
        Case{"_x__y_", " X  Y "}, Case{"", ""}, Case{"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}}) {
    Character ch;
    ch.id = c.id;
    EXPECT_EQ(ch.name_en(), c.name) << c.id;
    // Made once: a later change of the id does not reach a name already made.
    ch.id = "other";
    EXPECT_EQ(ch.name_en(), c.name) << c.id;
  }
}

// JSON has no numeral for infinity or NaN, so the optional name_size is written as null and the
// array element as 0.0.
TEST(Character, NotFiniteSavedAsDefault) {
  Character ch;
  ch.name_size = std::numeric_limits<float>::infinity();
  ch.illu_adjust[2] = std::numeric_limits<float>::quiet_NaN();
  auto text = support::json::write(ch);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_NE(text->find(R"("name_size":null,"baseline":false,"illu_adjust":[0.0,0.0,0.0,0.0])"),
            std::string::npos)
      << *text;
}

// The pair has no object form, and the array must hold exactly two strings.
TEST(TokenPair, ArrayOfTwoTexts) {
  run_rows<TokenPair>({
      {R"(["acc","ref"])", R"(["acc","ref"])"},
      fails(R"({"access":"acc","refresh":"ref"})", "TokenPair"),
      fails(R"(["acc"])", "TokenPair"),
      fails(R"(["acc","ref","x"])", "TokenPair"),
      fails(R"(["acc",null])", "TokenPair"),
  });
}

}  // namespace

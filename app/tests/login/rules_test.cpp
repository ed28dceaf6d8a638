// The register checks, the e-mail pattern and the display texts.

#include <string>
#include <vector>

#include "fixture.h"

namespace logintest {
namespace {

constexpr const char* kNameLength = "Username length should be between 2 and 14 characters.";

class Rules : public LoginTest {
 protected:
  // The route gives an accepted registration something to talk to, so the job started by a passing
  // check can run to its end.
  void SetUp() override { api.route("POST", "/tarvo-api/register", tt::FakeAnswer{200, "{}"}); }
  // try_register over the three fields; a started job is finished here.
  std::optional<std::string> check(std::string name, std::string mail, std::string password) {
    // All three fields are written on every call, so no case sees text left by the one before it.
    login->reg_name = std::move(name);
    login->reg_email = std::move(mail);
    login->reg_pwd = std::move(password);
    auto message = login->try_register();
    if (!message) {
      // An accepted form must have started the job under this name. Draining it here leaves no
      // task behind, which the refused branch of a later call in the same test relies on.
      EXPECT_TRUE(login->task && login->task->first == "register");
      drain();
    } else {
      EXPECT_FALSE(login->task);
    }
    return message;
  }
};

TEST_F(Rules, NameRule) {
  struct Case {
    std::string name;
    bool ok;
    // Read only when ok is false; rows that pass leave it false.
    bool length_message;  // else the character message
  };
  // The length rows sit on both sides of each limit: 1 and 2, 14 and 15 characters. The spaced,
  // dotted and punctuated names have a legal length, so only the character rule can refuse them.
  const std::vector<Case> cases = {
      {"a", false, true},
      {"ab", true, false},
      {std::string(14, 'x'), true, false},
      {std::string(15, 'x'), false, true},
      {"", false, true},
      // 14 two-byte letters: 28 bytes, 14 characters
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", true, false},
      {"Mira_9-x", true, false},
      {"\u6f22\u5b57", true, false},              // two CJK ideographs
      {"\u0416\u0435\u043d\u044f", true, false},  // Cyrillic
      {"x\u2167\u00bd", true, false},             // Nl and No numbers
      {"mi ra", false, false},
      {"mi.ra", false, false},
      {"mira!", false, false},
      {"mi\u3002ra", false, false},  // ideographic full stop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = check(c.name, "mira@example.org", "password1");
    if (c.ok)
      EXPECT_EQ(got, std::nullopt);
    else
      EXPECT_EQ(got, std::string(c.length_message ? kNameLength : "Username contains unallowed characters."));
  }
}

// In the first call all three fields break a rule and the name's message is the one returned. With
// the name mended, the e-mail's message still comes before that of the one-byte password.
TEST_F(Rules, NameIsCheckedBeforeEmailAndPassword) {
  EXPECT_EQ(check("a", "NOT AN EMAIL", "x"), std::string(kNameLength));
  EXPECT_EQ(check("mira", "NOT AN EMAIL", "x"), std::string("Unallowed email."));
}

TEST_F(Rules, PasswordRuleCountsBytes) {
  const std::string length = "Password length should be between 8 and 32 characters.";
  struct Case {
    std::string password;
    bool ok;
  };
  // The same limits are tried on both sides, 7 and 8, 32 and 33. Eleven three-byte ideographs make
  // 33 bytes and are refused, although they are only 11 characters.
  const std::vector<Case> cases = {
      {std::string(7, 'p'), false},
      {std::string(8, 'p'), true},
      {std::string(32, 'p'), true},
      {std::string(33, 'p'), false},
      {"\u00e9\u00e9\u00e9\u00e9", true},  // four 2-byte characters: 8 bytes
      {"\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22", false},  // 33 bytes
      {"   \t    ", true},                                                            // nothing is trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    auto got = check("mira", "mira@example.org", c.password);
    if (c.ok)
      EXPECT_EQ(got, std::nullopt);
    else
      EXPECT_EQ(got, length);
  }
}

// The pattern is tried directly, without a dialog. It has to cover the whole text, so a space at
// either end or a trailing newline is enough to fail an otherwise good address.
TEST(EmailPattern, Addresses) {
  struct Case {
    const char* text;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"mira@example.org", true},
      {"m.i.ra@mail.example.org", true},
      {"mira@my-host.example", true},
      {"a@b.c", true},
      {"0!#$%&'*+/=?^_{|}~-@x9.y", true},
      {"mi\u2018ra@example.org", true},
      {"mi`ra@example.org", false},
      {"Mira@example.org", false},
      {"mira@Example.org", false},
      {"mira@example.ORG", false},
      {"mira@localhost", false},
      {".mira@example.org", false},
      {"mira.@example.org", false},
      {"mi..ra@example.org", false},
      {"mira@-host.example", false},
      {"mira@host-.example", false},
      {"mira@host..example", false},
      {"mira@example.org.", false},
      {"mira@.example.org", false},
      {" mira@example.org", false},
      {"mira@example.org ", false},
      {"mira@example.org\n", false},
      {"mira@@example.org", false},
      {"mi@ra@example.org", false},
      {"@example.org", false},
      {"mira@", false},
      {"", false},
      {"mira@ex\u2018ample.org", false},  // the quote is for the local part only
      {"mira@exa_mple.org", false},
      {"mi\xe2\x80ra@example.org", false},  // a broken sequence
  };
  for (const Case& c : cases) EXPECT_EQ(tarvo::login::EMAIL_PATTERN.matches(c.text), c.ok) << c.text;
}

TEST_F(LoginTest, DisplayTexts) {
  login->editing = false;
  EXPECT_EQ(login->field_text(1, "abc"), "***");
  // The two characters take 2 and 3 bytes, which gives the five stars.
  EXPECT_EQ(login->field_text(4, "\u00e9\u6f22"), "*****");  // one per byte
  EXPECT_EQ(login->field_text(0, "mira@x"), "mira@x");
  EXPECT_EQ(login->field_text(3, "  "), "  ");
  login->editing = true;
  // Only the focused field gets the underscore, and only while editing: field 3 shows it, field 2
  // does not.
  login->focus = 3;
  EXPECT_EQ(login->field_text(3, ""), "_");
  EXPECT_EQ(login->field_text(3, "mi"), "mi_");
  EXPECT_EQ(login->field_text(2, "mi"), "mi");
  // The fields run from 0 to 4, so 9 is taken as 4. That field is masked first and the cursor
  // added after, giving two stars and a plain underscore.
  login->focus = 9;  // counts as the last field
  EXPECT_EQ(login->field_text(4, "ab"), "**_");
}

}  // namespace
}  // namespace logintest

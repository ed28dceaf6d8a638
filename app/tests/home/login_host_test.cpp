// The login dialog inside the home page: opened from the user card, first to get touches,
// and a login that shows on the card.

#include <gtest/gtest.h>

#include "fixture.h"

namespace hometest {
namespace {

constexpr const char* kLoginOk = R"({"id":7,"token":"tok-new","refreshToken":"ref-new"})";

TEST_F(HomeTest, ALoginFromTheUserCardShowsOnTheCard) {
  api.route("POST", "/tarvo-api/login", tt::FakeAnswer(200, kLoginOk));
  api.route("GET", "/tarvo-api/me", tt::FakeAnswer(200, kMe));
  build();
  frame();
  EXPECT_EQ(home::user_card_text(),
            std::make_pair(std::string("Not Logged In"), std::optional<std::string>()));
  tap(page->btn_user);
  ASSERT_TRUE(page->login->panel_anim.start);
  h.advance(0.6f);
  frame();
  ASSERT_TRUE(page->login->shown);

  // While the dialog is up, the page under it gets no touch: a tap on the Play card only
  // closes the dialog, and touches during its closing go nowhere either.
  EXPECT_EQ(tap(centre(page->btn_play.inner)), std::make_pair(true, true));
  EXPECT_FALSE(page->login->shown);
  tap(centre(page->btn_play.inner));
  EXPECT_EQ(tt::pushed_name(page->next_page()), "");
  EXPECT_TRUE(dest.opened->empty());
  h.advance(0.6f);
  frame();
  tap(page->btn_user);
  h.advance(0.6f);
  frame();
  ASSERT_TRUE(page->login->shown);

  page->login->email = "mira@example.org";
  page->login->pwd = "correct horse";
  tap(centre(page->login->login_btn.inner));
  ASSERT_TRUE(frames_until([&] { return tarvo::data::get_data()->me.has_value(); }))
      << api.requests_to("/tarvo-api/login").size() << " logins; " << dialog_message().value_or("no dialog");
  EXPECT_FALSE(page->login->shown);
  EXPECT_EQ(home::user_card_text(),
            std::make_pair(std::string("mira"), std::optional<std::string>("RKS 12.34")));
}

}  // namespace
}  // namespace hometest

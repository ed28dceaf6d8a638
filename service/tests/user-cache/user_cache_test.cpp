#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "service/testing/client_fixture.h"
#include "service/client/cache.h"
#include "service/client/model/user.h"
#include "service/client/user_cache.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/testing/eventually.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using tarvo::testing::FakeAnswer;
using tarvo::testing::Gate;

namespace {

std::string red_png() {
  support::testing::TempDir dir;
  const auto path = (dir.path() / "p.png").string();
  support::must(framework::Image::gen_image_color(2, 1, framework::Color{1, 0, 0, 1}).export_png(path),
                "png");
  return support::testing::read_file(path);
}

// Textures numbered in the order they were made; no GL is touched.
struct FakeTextures {
  std::vector<std::pair<int, int>> sizes;  // of the images given
  client::UserCache::TextureMaker maker() {
    return [this](const framework::Image& image) {
      sizes.emplace_back(image.width, image.height);
      framework::Texture2D t{};
      t.raw.texture = static_cast<unsigned>(sizes.size());
      return engine::SharedTexture::create(t);
    };
  }
};

class UserCacheTest : public tt::ClientTest {
 protected:
  UserCacheTest() : enter_(rt.enter()), cache(textures.maker()) {}
  void SetUp() override {
    for (int id = 1; id < 40; ++id) client::clear_cache<client::User>(id);
  }

  std::string user_path(int id) const { return fmt::format("/tarvo-api/user/{}", id); }
  std::string user_json(int id, const std::string& name, const std::string& extra = "") const {
    return fmt::format(R"({{"id":{},"name":"{}"{}}})", id, name, extra);
  }
  std::string avatar_key(const std::string& file) const {
    return fmt::format(R"(,"avatar":"{}/tarvo-api/files/{}")", api.origin(), file);
  }
  // Waits, as a frame loop would, until `done` holds; false only at the hang limit.
  bool frames_until(const std::function<bool()>& done) { return support::testing::eventually(done); }
  bool avatar_handed_over(int id) {
    return frames_until([&] { return cache.avatar(id).has_value(); });
  }

  support::Runtime::EnterGuard enter_;
  FakeTextures textures;
  client::UserCache cache;
};

TEST(UserNameColor, AdminWinsOverSponsorAndBadgesMatchExactly) {
  const framework::Color purple{103 / 255.0f, 58 / 255.0f, 183 / 255.0f, 1};
  const framework::Color orange{255 / 255.0f, 112 / 255.0f, 67 / 255.0f, 1};
  const framework::Color white{1, 1, 1, 1};
  struct Case {
    std::vector<std::string> badges;
    framework::Color color;
  };
  const Case cases[] = {
      {{}, white},
      {{"sponsor"}, orange},
      {{"admin"}, purple},
      {{"sponsor", "admin"}, purple},
      {{"admin", "sponsor"}, purple},
      {{"Admin"}, white},
      {{"x", "sponsor "}, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.badges, ",")));
    EXPECT_EQ(client::user_name_color(c.badges), c.color);
  }
}

TEST_F(UserCacheTest, JobsFetchOnceAndHandOverNamesAndAvatars) {
  struct Case {
    const char* what;
    int id;
    FakeAnswer user;
    bool avatar_file;                  // the avatar route answers a picture
    std::optional<std::string> name;   // none: never named
    std::optional<int> texture_width;  // none with a name: loaded without avatar
  };
  const Case cases[] = {
      {"a user without an avatar", 1, FakeAnswer{200, user_json(1, "ada")}, false, "ada", std::nullopt},
      {"a user with an avatar", 2, FakeAnswer{200, user_json(2, "bo", avatar_key("bo.png"))}, true, "bo", 2},
      {"an avatar that fails to download", 3, FakeAnswer{200, user_json(3, "cy", avatar_key("none.png"))},
       false, "cy", std::nullopt},
      {"a user the service does not know", 4, FakeAnswer{404, "{}"}, false, std::nullopt, std::nullopt},
  };
  api.route("GET", "/tarvo-api/files/bo.png", FakeAnswer{200, red_png(), "image/png"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tarvo_log::LogCapture log;
    api.route("GET", user_path(c.id), c.user);
    cache.request(c.id);
    cache.request(c.id);  // the second starts nothing
    const bool failing = !c.name || (!c.avatar_file && c.user.body.find("avatar") != std::string::npos);

    if (c.name) {
      ASSERT_TRUE(frames_until([&] { return cache.name(c.id).has_value(); }));
      EXPECT_EQ(cache.name(c.id)->first, *c.name);
    }
    if (failing) {
      ASSERT_TRUE(frames_until([&] {
        (void)cache.avatar(c.id);
        return log.contains(tarvo_log::Level::Warn, "Failed to fetch user info: ");
      }));
      EXPECT_FALSE(cache.avatar(c.id).has_value());
      if (!c.name) {
        EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "entry not found"));
        EXPECT_FALSE(cache.name(c.id).has_value());
      }
      // The failed job is gone: the next request fetches again (the user, or the avatar of
      // a user the object cache holds).
      const auto before = api.requests().size();
      cache.request(c.id);
      ASSERT_TRUE(frames_until([&] { return api.requests().size() > before; }));
      continue;
    }
    ASSERT_TRUE(avatar_handed_over(c.id)) << [&] {
      std::string all;
      for (const auto& r : log.records()) all += r.message.value_or("") + "\n";
      return all;
    }();
    const auto avatar = *cache.avatar(c.id);
    if (c.texture_width) {
      ASSERT_TRUE(avatar.has_value());
      EXPECT_EQ(textures.sizes.back().first, *c.texture_width);
      EXPECT_EQ(avatar->id(), textures.sizes.size());
    } else {
      EXPECT_FALSE(avatar.has_value());
    }
    EXPECT_EQ(api.requests_to(user_path(c.id)).size(), 1u);
    EXPECT_FALSE(log.contains(tarvo_log::Level::Warn, "Failed"));
  }
  // The one picture was made into a texture once, however often it was asked for.
  EXPECT_EQ(textures.sizes.size(), 1u);
}

TEST_F(UserCacheTest, NoNameBeforeTheJobWroteIt) {
  auto gate = std::make_shared<Gate>();
  api.route("GET", user_path(10), [&, gate](const tt::RecordedRequest&) {
    gate->hold();
    return FakeAnswer{200, user_json(10, "late")};
  });
  cache.request(10);
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  EXPECT_FALSE(cache.name(10).has_value());
  EXPECT_FALSE(cache.avatar(10).has_value());
  gate->release();
  ASSERT_TRUE(frames_until([&] { return cache.name(10).has_value(); }));
  EXPECT_EQ(cache.name(10)->first, "late");
}

TEST_F(UserCacheTest, AFailedJobOfANamesOnlyScreenIsReplacedByTheNextRequest) {
  tarvo_log::LogCapture log;
  api.route("GET", user_path(11), FakeAnswer{500, "down", "text/plain"});
  cache.request(11);
  ASSERT_TRUE(frames_until([&] { return api.requests_to(user_path(11)).size() == 1; }));
  api.route("GET", user_path(11), FakeAnswer{200, user_json(11, "back")});
  // Only names are asked for; each request hands a failed job over and starts anew.
  ASSERT_TRUE(frames_until([&] {
    cache.request(11);
    return cache.name(11).has_value();
  }));
  EXPECT_EQ(cache.name(11)->first, "back");
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "Failed to fetch user info: request failed (500): down"));
}

// invalidate, then request, while the first job still waits for its answer: the second
// job's name stands, the first job's late write is dropped, and only the second job's
// avatar is handed over.
TEST_F(UserCacheTest, AfterInvalidateTheOlderJobsLateWriteLoses) {
  auto first = std::make_shared<Gate>();
  int calls = 0;
  std::mutex m;
  api.route("GET", "/tarvo-api/files/new.png", FakeAnswer{200, red_png(), "image/png"});
  api.route("GET", user_path(12), [&, first](const tt::RecordedRequest&) {
    int n;
    {
      std::lock_guard lock(m);
      n = ++calls;
    }
    if (n == 1) {
      first->hold();
      return FakeAnswer{200, user_json(12, "old")};
    }
    return FakeAnswer{200, user_json(12, "new", avatar_key("new.png"))};
  });
  cache.request(12);
  ASSERT_TRUE(first->wait_for_arrivals(1));
  cache.invalidate(12);
  cache.request(12);
  ASSERT_TRUE(avatar_handed_over(12));
  EXPECT_EQ(cache.name(12)->first, "new");
  ASSERT_TRUE(cache.avatar(12)->has_value());

  first->release();
  // The old job ends (its user is now in the object cache) without touching the entry.
  ASSERT_TRUE(frames_until([&] { return client::object_cache<client::User>()->get(12)->name == "old"; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(cache.name(12)->first, "new");
  EXPECT_TRUE(cache.avatar(12)->has_value());
  EXPECT_EQ(textures.sizes.size(), 1u);
}

TEST_F(UserCacheTest, AProfileEditShowsTheNewNameAndAvatar) {
  api.route("GET", user_path(13), FakeAnswer{200, user_json(13, "before")});
  cache.request(13);
  ASSERT_TRUE(avatar_handed_over(13));
  EXPECT_EQ(cache.name(13)->first, "before");

  api.route("GET", "/tarvo-api/files/after.png", FakeAnswer{200, red_png(), "image/png"});
  api.route("GET", user_path(13), FakeAnswer{200, user_json(13, "after", avatar_key("after.png"))});
  // Without clearing the object cache the job would get the old record back.
  client::clear_cache<client::User>(13);
  cache.invalidate(13);
  EXPECT_FALSE(cache.name(13).has_value());
  cache.request(13);
  ASSERT_TRUE(avatar_handed_over(13));
  EXPECT_EQ(cache.name(13)->first, "after");
  EXPECT_TRUE(cache.avatar(13)->has_value());
  EXPECT_EQ(api.requests_to(user_path(13)).size(), 2u);
}

}  // namespace

// A player's profile reached from a song scene's leaderboard, through the opener the
// program installs at start-up: the board comes from the loopback fake, a tap on its row
// hands out the real profile scene once the song scene has faded, and that scene asks the
// fake for the row's player.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "../song-touch/fixture.h"
#include "service/client/cache.h"
#include "service/client/model/user.h"
#include "app/scene/profile.h"
#include "app/testing/page_harness.h"
#include "fixture.h"

namespace {

using tarvo::scene::ProfileScene;

constexpr std::int32_t kChart = 61;
constexpr std::int32_t kPlayer = 9;

class SongBoardProfile : public songtouch::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    pc_test::use_english();
    tarvo::client::clear_cache<tarvo::client::User>(kPlayer);
    tarvo::scene::set_song_scene_profile_opener(
        tarvo::scene::profile_scene_opener(pc_test::fake_icons(), pc_test::fake_ranks(), songs));
  }
  // The base puts the opener back to none.
  void TearDown() override {
    tarvo::client::clear_cache<tarvo::client::User>(kPlayer);
    TouchTest::TearDown();
  }

  std::shared_ptr<pc_test::RecordingSongs> songs = std::make_shared<pc_test::RecordingSongs>();
};

TEST_F(SongBoardProfile, ABoardRowOpensThatPlayersProfileAfterTheFade) {
  answer("GET", fmt::format("/tarvo-api/chart/{}", kChart),
         tarvo::testing::chart_record_json(kChart, "Board", api.origin() + "/img/61.png"));
  answer("GET", "/img/61.png", "", 404);
  answer("GET", fmt::format("/tarvo-api/chart/{}/rate", kChart), R"({"score":0})");
  // A second player on the board, so the tap has a wrong row to reach.
  answer("GET", fmt::format("/tarvo-api/record/list15/{}", kChart),
         fmt::format(R"([{{"rank":1,"id":1,"player":{},"chart":{},"score":990000,"accuracy":0.99,)"
                     R"("perfect":100,"good":2,"bad":0,"miss":1,"speed":1,"max_combo":90,"full_combo":false,)"
                     R"("best":true,"mods":0,"time":"2024-03-01T12:00:00Z","std":0.01,"std_score":880000}},)"
                     R"({{"rank":2,"id":2,"player":3,"chart":{},"score":700000,"accuracy":0.9,)"
                     R"("perfect":80,"good":10,"bad":2,"miss":9,"speed":1,"max_combo":40,"full_combo":false,)"
                     R"("best":true,"mods":0,"time":"2024-03-02T12:00:00Z","std":0.02,"std_score":600000}}])",
                     kPlayer, kChart, kChart));
  route_users({3});
  answer("GET", fmt::format("/tarvo-api/user/{}", kPlayer),
         fmt::format(R"({{"id":{},"name":"Vee"}})", kPlayer));
  answer("GET", "/tarvo-api/record", "[]");
  answer("GET", fmt::format("/tarvo-api/user/{}/presence", kPlayer),
         fmt::format(R"({{"id":{},"online":false}})", kPlayer));
  answer("GET", fmt::format("/tarvo-api/friend/status/{}", kPlayer),
         R"({"friend":false,"pending_out":false,"pending_in":false})");

  // Online, so the scene asks the fake for its board on entering.
  auto scene = open(entry(kChart), std::nullopt);
  ASSERT_TRUE(enter(*scene));
  scene->preview_task.reset();
  ASSERT_TRUE(frames_until(*scene, [&] { return scene->ldb_records.has_value(); }));
  ASSERT_EQ(scene->ldb_records->size(), 2u);
  EXPECT_EQ(api.requests_to(fmt::format("/tarvo-api/record/list15/{}", kChart)).size(), 1u);
  now += 1.0;
  ASSERT_TRUE(draw(*scene));

  open_panel(*scene, scene->ldb_button);
  ASSERT_EQ(scene->panel, tarvo::scene::SongPanel::Leaderboard);
  const auto& row = (*scene->ldb_records)[0];
  ASSERT_EQ(row.record.record.player, kPlayer);
  auto taken = tap(*scene, row.button);
  ASSERT_TRUE(taken && *taken) << (taken ? "" : taken.error().one_line());
  ASSERT_TRUE(scene->delayed_scene.scene) << "the real opener made a scene";

  // Nothing is handed out while the song scene fades.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  now += tarvo::page::kSceneFade / 2;
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  now += tarvo::page::kSceneFade / 2 + 0.01;
  play::scene::NextScene next = scene->next_scene(clock);
  auto* push = std::get_if<play::scene::next::Push>(&next);
  ASSERT_NE(push, nullptr) << "handed out after the fade";
  auto* profile = dynamic_cast<ProfileScene*>(push->scene.get());
  ASSERT_NE(profile, nullptr) << "the profile scene, not a stand-in";
  EXPECT_EQ(profile->jobs.user_id, kPlayer) << "the tapped row's player, not the other row's";
  EXPECT_FALSE(scene->delayed_scene.scene) << "handed out once";

  // The profile, entered as the stack would, asks the fake for that player and shows it.
  ASSERT_TRUE(profile->enter(clock, std::nullopt));
  ASSERT_TRUE(tarvo::testing::PageHarness::wait_until([&] {
    now += 1.0 / 60;
    auto updated = profile->update(clock);
    EXPECT_TRUE(updated) << updated.error().one_line();
    return profile->jobs.user && !profile->jobs.records_job;
  }));
  EXPECT_EQ(profile->jobs.user->id, kPlayer);
  EXPECT_EQ(profile->jobs.user->name, "Vee");
  EXPECT_FALSE(api.requests_to(fmt::format("/tarvo-api/user/{}", kPlayer)).empty());
  const auto records = api.requests_to("/tarvo-api/record");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].query, fmt::format("player={}", kPlayer));
  EXPECT_TRUE(songs->opened.empty()) << "no song scene was asked for";
}

}  // namespace

// The character: when it is fetched, what a fetched one changes, and where its picture
// comes from.

#include <gtest/gtest.h>

#include "engine/fs.h"
#include "fixture.h"

namespace hometest {
namespace {

constexpr const char* kCharacter =
    R"({"id":"rin_aoi","name":"Rin","intro":"hi","illust":"https://img.example/rin.png","artist":"a","designer":"d"})";

class Character : public HomeTest {
 public:
  Character() {
    api.route("GET", "/tarvo-api/me/char", [gate = gate_](const tt::RecordedRequest&) {
      gate->hold();
      return tt::FakeAnswer(200, kCharacter);
    });
  }
  ~Character() override { gate_->release(); }
  std::vector<tt::RecordedRequest> fetches() { return api.requests_to("/tarvo-api/me/char"); }
  // Shared with the route: a held fetch wakes on the server's thread after the release here,
  // when this fixture may be gone.
  std::shared_ptr<tt::Gate> gate_ = std::make_shared<tt::Gate>();
};

TEST_F(Character, OneFetchPerPlayerInThePlayersLanguage) {
  struct Case {
    std::optional<std::string> language;
    bool offline;
    std::size_t fetches;
    std::string query;
  };
  for (const Case& c : {Case{"fr-FR", false, 1, "locale=fr-FR"}, Case{std::nullopt, false, 1, "locale=en-US"},
                        Case{"fr-FR", true, 0, ""}}) {
    SCOPED_TRACE(c.query);
    const std::size_t before = fetches().size();
    log_in();
    tarvo::data::get_data_mut()->language = c.language;
    tarvo::data::get_data_mut()->config.offline_mode = c.offline;
    build();
    frame();
    frame();  // the same player again: no second request
    if (c.fetches) {
      ASSERT_TRUE(gate_->wait_for_arrivals(before + 1));
    }
    const auto sent = fetches();
    ASSERT_EQ(sent.size() - before, c.fetches);
    if (c.fetches) {
      EXPECT_EQ(sent.back().query, c.query);
    }
    EXPECT_EQ(page->char_user, 7);
    // Logging out drops the running fetch: its answer never reaches the page.
    tarvo::client::logout();
    frame();
    EXPECT_EQ(page->char_user, -1);
    EXPECT_FALSE(page->char_task);
    page.reset();
  }
  gate_->release();
}

TEST_F(Character, AFetchedCharacterIsShownKeptAndItsPictureKeyed) {
  gate_->release();
  log_in();
  build();
  EXPECT_EQ(page->character.id, "vavi");
  EXPECT_EQ(page->illu_key, "@vavi");
  page->char_name_size = 1.3f;
  page->illu_fade = home::Tweened::resting(1);
  ASSERT_TRUE(frames_until([&] { return page->character.id == "rin_aoi"; }));
  EXPECT_EQ(tarvo::data::get_data()->character->name, "Rin");
  EXPECT_EQ(page->char_name_size, 0);
  EXPECT_EQ(page->illu_key, "https://img.example/rin.png");
  EXPECT_EQ(page->illu_fade.now(h.clock.t), 0);  // hidden until the new picture arrives

  // A new record with the same picture keeps the picture and how far it has faded in.
  page->illu_fade = home::Tweened::resting(1);
  page->character.name = "Rin II";
  page->refresh_character_illustration();
  EXPECT_EQ(page->illu_fade.now(h.clock.t), 1);
}

TEST_F(Character, PicturesComeFromTheBuiltInFolderOrTheWeb) {
  gate_->release();
  engine::fs::init_assets();
  struct Case {
    std::string key;
    bool loads;
  };
  for (const Case& c : {Case{"@vavi", true}, Case{"@../background", false}, Case{"@nobody", false},
                        Case{"http://img.example/x.png", false}, Case{"vavi", false}}) {
    SCOPED_TRACE(c.key);
    engine::Task<home::ImageResult> job(home::load_character_illustration(c.key));
    std::optional<home::ImageResult> result;
    ASSERT_TRUE(h.wait_until([&] { return (result = job.take()).has_value(); }));
    EXPECT_EQ(result->has_value(), c.loads) << (result->has_value() ? "" : result->error().one_line());
    if (c.loads) {
      EXPECT_EQ((*result)->width, 1024);
      EXPECT_EQ((*result)->height, 1740);
    }
  }
}

}  // namespace
}  // namespace hometest

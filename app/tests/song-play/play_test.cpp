// Play start: the unlock decision, the settings, the best-record callback, the upload
// starter with its outcome slot, the unrated warning and the offline switch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/play.h"
#include "service/testing/service_scope.h"
#include "fixture.h"
#include "log/log.h"
#include "support/testing/temp_dir.h"
#include "ui/message.h"

namespace {

using namespace tarvo;
using play::scene::PlayRecord;
using scene::PlayMode;
using tarvo::testing::FakeAnswer;
using State = scene::PlayOutcomeSlot::State;

// Only the path, the has_unlock flag and the mark that the video was already played are set. The
// other fields keep their defaults.
data::LocalChart local_chart(std::string path, bool has_unlock, bool played) {
  data::LocalChart chart;
  chart.local_path = std::move(path);
  chart.info.has_unlock = has_unlock;
  chart.played_unlock = played;
  return chart;
}

// Reads the saved file and not the data in memory, so a match in this text shows that a save
// really took place.
std::string data_file() {
  return support::testing::read_file(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json");
}

class PlayStart : public songtest::ServiceTest {
 protected:
  // The data is reached through global accessors, so each test first empties what an earlier one
  // may have left. The base SetUp runs before that, as the derived part builds on the service it
  // prepares.
  void SetUp() override {
    songtest::ServiceTest::SetUp();
    auto data = data::get_data_mut();
    data->charts.clear();
    data->local_records.clear();
    data->respacks.clear();
    data->respack_id = 0;
    data->me.reset();
    data->config = {};
  }
};

// Three things must hold for an unforced video: normal mode, a listed chart with a video, and no
// mark that it was played. "custom/absent" is not in the list and gives false without force but
// true with it, so force has to win before any lookup can refuse.
TEST_F(PlayStart, UnlockVideoPlaysOnTheFirstNormalPlayOrWhenForced) {
  {
    // The block ends the life of the mutable handle before the function under test reads the same
    // data.
    auto data = data::get_data_mut();
    data->charts = {local_chart("custom/new", true, false), local_chart("custom/seen", true, true),
                    local_chart("custom/plain", false, false)};
  }
  struct Row {
    PlayMode mode;
    bool force;
    const char* path;
    bool want;
  };
  const Row rows[] = {
      {PlayMode::Normal, false, "custom/new", true},       {PlayMode::Normal, false, "custom/seen", false},
      {PlayMode::Normal, false, "custom/plain", false},    {PlayMode::Normal, false, "custom/absent", false},
      {PlayMode::TweakOffset, false, "custom/new", false}, {PlayMode::Exercise, false, "custom/new", false},
      {PlayMode::Normal, true, "custom/seen", true},       {PlayMode::Normal, true, "custom/absent", true},
  };
  for (const auto& r : rows)
    EXPECT_EQ(scene::play_unlock_flag(r.mode, r.force, r.path), r.want)
        << static_cast<int>(r.mode) << " " << r.force << " " << r.path;
}

// The pack id counts from one, with zero for no pack: id 2 picks respacks[1], "pack-b". Id 3 is
// past the two entries, which still gives settings, but without a pack path and with a warning.
TEST_F(PlayStart, SettingsCarryThePlayerThePackAndTheMods) {
  {
    auto data = data::get_data_mut();
    data->respacks = {"pack-a", "pack-b"};
    data->config.volume_music = 0.25f;
  }
  struct Row {
    std::uint64_t respack_id;
    std::optional<std::string> pack;  // below the packs' folder
    bool warns;
  };
  const auto packs = *respack_dir();
  for (const Row& r : {Row{0, std::nullopt, false}, Row{2, "pack-b", false}, Row{3, std::nullopt, true}}) {
    data::get_data_mut()->respack_id = r.respack_id;
    // A new capture for each row, so that a warning from one id can't be taken for another's.
    tarvo_log::LogCapture capture;
    auto settings = scene::play_settings(engine::config::Mods::FLIP_X);
    ASSERT_TRUE(settings) << settings.error().one_line();
    EXPECT_EQ(settings->res_pack_path, r.pack ? std::optional(packs + "/" + *r.pack) : std::nullopt)
        << r.respack_id;
    EXPECT_EQ(capture.contains(tarvo_log::Level::Warn, "resource pack"), r.warns) << r.respack_id;
    EXPECT_EQ(settings->mods.bits, engine::config::Mods::FLIP_X);
    EXPECT_EQ(settings->volume_music, 0.25f) << "the rest is the data record's";
    EXPECT_EQ(settings->player_name, "Guest") << "logged out";
  }
  // With a user in the data the name comes from there; the rows above ran without one and got
  // "Guest".
  client::User me;
  me.id = 4;
  me.name = "mira";
  data::get_data_mut()->me = me;
  EXPECT_EQ(scene::play_settings(0)->player_name, "mira");
}

// Score, accuracy and full combo are kept apart, so the stored record may mix several plays: an
// old {900000, 0.9, false} and a play of {800000, 0.97, true} become {900000, 0.97, true}. The
// return value tells whether any of the three improved; an equal value does not count.
TEST_F(PlayStart, BestRecordKeepsThreeStrictBests) {
  struct Row {
    const char* what;
    std::optional<data::SimpleRecord> old;
    PlayRecord play;
    std::optional<data::SimpleRecord> want;
    bool changed;
  };
  const Row rows[] = {
      {"first record", std::nullopt, {900000, 0.9f, false}, data::SimpleRecord{900000, 0.9f, false}, true},
      {"higher score, lower accuracy",
       data::SimpleRecord{800000, 0.95f, false},
       {900000, 0.9f, false},
       data::SimpleRecord{900000, 0.95f, false},
       true},
      {"lower score, higher accuracy and a full combo",
       data::SimpleRecord{900000, 0.9f, false},
       {800000, 0.97f, true},
       data::SimpleRecord{900000, 0.97f, true},
       true},
      {"only a full combo",
       data::SimpleRecord{900000, 0.9f, false},
       {900000, 0.9f, true},
       data::SimpleRecord{900000, 0.9f, true},
       true},
      {"identical",
       data::SimpleRecord{900000, 0.9f, true},
       {900000, 0.9f, true},
       data::SimpleRecord{900000, 0.9f, true},
       false},
      {"worse in every way",
       data::SimpleRecord{900000, 0.9f, true},
       {1, 0.1f, false},
       data::SimpleRecord{900000, 0.9f, true},
       false},
  };
  for (const auto& r : rows) {
    // keep_best edits its argument in place, so the row's old record is copied first.
    auto slot = r.old;
    EXPECT_EQ(scene::keep_best(slot, r.play), r.changed) << r.what;
    EXPECT_EQ(slot, r.want) << r.what;
  }
}

TEST_F(PlayStart, BestRecordSavesOnlyWhenItChanged) {
  {
    auto data = data::get_data_mut();
    data->charts = {local_chart("custom/listed", false, false)};
  }
  // The callback is bound to the path here and can be called for more than one play, as below.
  auto listed = scene::update_best_record("custom/listed");
  ASSERT_TRUE(listed({900000, 0.9f, false}));
  EXPECT_EQ(data::get_data()->charts[0].record, (data::SimpleRecord{900000, 0.9f, false}));
  // The text is looked up in the file because the check before it sees memory only.
  EXPECT_NE(data_file().find(R"("score":900000)"), std::string::npos) << "saved";

  // An identical record changes nothing, so nothing is written: the file keeps what a
  // change made behind the callback's back looked like before it.
  std::filesystem::remove(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json");
  // The call still has to report success when there is nothing to save; the missing file then
  // shows that no write took place.
  ASSERT_TRUE(listed({900000, 0.9f, false}));
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(tarvo::testing::test_data_folder()) / "data.json"));

  // A chart the list does not hold keeps its best under its path.
  auto unlisted = scene::update_best_record("custom/elsewhere");
  // No chart has this path, so the record goes to the local_records map and the listed chart's own
  // record stays as it was.
  ASSERT_TRUE(unlisted({700000, 0.8f, true}));
  EXPECT_EQ(data::get_data()->local_records.at("custom/elsewhere"), (data::SimpleRecord{700000, 0.8f, true}));
  EXPECT_TRUE(data::get_data()->charts[0].record->score == 900000);
}

// The slot is shared between the caller and the running upload. It turns Pending as soon as the
// upload is started, then takes the record id on success or falls back to None on failure.
TEST_F(PlayStart, OutcomeSlotGoesPendingThenUploadedOrBackToNone) {
  auto gate = std::make_shared<tarvo::testing::Gate>();
  // The handler waits at the gate, so the answer can't arrive and turn the slot to Uploaded before
  // the test has read Pending.
  api.route("POST", "/tarvo-api/play/upload", [gate](const tarvo::testing::RecordedRequest&) {
    gate->hold();
    return FakeAnswer{200, R"({"id":90,"expDelta":0,"newBest":false,"improvement":0,"newRks":1})"};
  });
  support::Runtime::EnterGuard guard = rt.enter();
  auto slot = std::make_shared<scene::PlayOutcomeSlot>();
  EXPECT_EQ(slot->get().state, State::None) << "before any upload";
  auto upload = scene::upload_play(9, std::nullopt, slot);
  auto task = upload("{}");
  EXPECT_EQ(slot->get().state, State::Pending);
  // Shows that the request has reached the server before the gate is opened.
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  gate->release();
  std::optional<support::Result<play::scene::UploadOutcome>> result;
  // The task is polled, and the outcome is stored in result at the moment take() first hands it
  // over.
  ASSERT_TRUE(songtest::eventually([&] { return (result = task->take()).has_value(); }));
  ASSERT_TRUE(*result);
  // The 90 is the id in the scripted answer, so the slot carries the server's record and not the
  // chart's id, 9.
  EXPECT_EQ(slot->get(), (scene::PlayOutcomeSlot::Value{State::Uploaded, 90}));

  // The same starter and slot are used again, so the slot still holds the first upload's success.
  // The failure must clear that too, or the old record would pass for this play's.
  api.route("POST", "/tarvo-api/play/upload", FakeAnswer{500, R"({"error":"down"})"});
  auto again = upload("{}");
  ASSERT_TRUE(songtest::eventually([&] { return (result = again->take()).has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_EQ(slot->get().state, State::None);
}

// Only normal mode can warn. There a flipped chart passes, while autoplay, no shader or a speed of
// 0.9 warns. The other modes stay silent even with autoplay on, so the mode has to be checked
// along with the settings.
TEST_F(PlayStart, UnratedWarningOnlyForNormalPlaysThatAreNotCounted) {
  struct Row {
    PlayMode mode;
    std::int32_t mods;
    float speed;
    bool want;
  };
  using M = engine::config::Mods;
  const Row rows[] = {
      {PlayMode::Normal, 0, 1.0f, false},
      {PlayMode::Normal, M::FLIP_X, 1.0f, false},
      {PlayMode::Normal, M::AUTOPLAY, 1.0f, true},
      {PlayMode::Normal, M::NO_SHADER, 1.0f, true},
      {PlayMode::Normal, 0, 0.9f, true},
      {PlayMode::TweakOffset, M::AUTOPLAY, 0.5f, false},
      {PlayMode::Exercise, M::AUTOPLAY, 1.0f, false},
      {PlayMode::SingleAttempt, M::AUTOPLAY, 1.0f, false},
  };
  for (const auto& r : rows) {
    engine::config::Config settings;
    settings.mods.bits = r.mods;
    settings.speed = r.speed;
    EXPECT_EQ(scene::warns_unrated(r.mode, settings), r.want) << static_cast<int>(r.mode) << " " << r.mods;
  }
}

TEST_F(PlayStart, SwitchToOfflineSetsTheModeAndSaves) {
  // Clears earlier messages, so that the count of one below belongs to this test.
  ui::reset_messages_for_tests();
  // The argument is the index of the choice: 0 leaves the mode alone and 1 switches. The single
  // toast at the end also shows that choice 0 says nothing.
  scene::switch_to_offline(0);
  EXPECT_FALSE(data::get_data()->config.offline_mode);
  scene::switch_to_offline(1);
  EXPECT_TRUE(data::get_data()->config.offline_mode);
  EXPECT_NE(data_file().find(R"("offlineMode":true)"), std::string::npos);
  const auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Switched to offline mode.");
}

}  // namespace

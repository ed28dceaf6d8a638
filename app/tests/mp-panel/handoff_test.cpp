// The room's chart brought onto the device, the launch of the room game once per phase,
// and the end of the game reported to the room.
#include "fixture.h"

#include "ui/testing/ui_audio.h"

namespace wire = tarvo_mp_common;

namespace {

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace panel_test;

// Supplies the steps of one round, to be used in order: `press_start`, then reading the request
// the panel sends, then `answer_start` and `play_round`.
class Handoff : public PanelTest {
 protected:
  // Chart 46 was updated after it was made; the others never were.
  tt::FakeAnswer chart_answer(int id) override {
    std::string json = tt::chart_record_json(id, "c" + std::to_string(id));
    // The pattern is 21 characters long, and so is its replacement, which leaves the time of day
    // behind it as it was. If the record no longer held this date, `find` would return npos and
    // `replace` would throw.
    if (id == 46) json.replace(json.find(R"("updated":"2024-03-01)"), 21, R"("updated":"2024-05-01)");
    return answer(json);
  }

  // The host picks `chart` and presses start.
  void press_start(std::int32_t chart) {
    apply(SC::ChangeState{choosing(chart)});
    // The panel must have taken the chart over before the tap, as the start acts on the chosen
    // chart.
    ASSERT_EQ(panel->chosen_chart(), chart);
    tap(PanelButton::RequestStart);
    // No frame has run since the tap: the touch itself starts the job.
    ASSERT_TRUE(panel->busy());
  }
  // Answers a request-start and waits for its result.
  void answer_start() {
    // The request must have been read from the peer before this, so that the answer meets a start
    // that is waiting.
    peer->send(SC::RequestStart{wire::Answer<void>()});
    ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  }
  // The room plays until the player is back.
  void play_round() {
    apply(SC::ChangeState{wire::RoomState::Playing{}});
    ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  }
};

}  // namespace

// The `updated` value in info.yml is compared with the chart's record. Chart 41 keeps
// 2024-03-01T12:00:00Z, as the record does, and starts at once; 43 keeps a date of 2023 and is
// downloaded. A missing value is fine for 42, which was never updated, but not for 46, whose
// record says 2024-05-01.
TEST_F(Handoff, TheLocalDescriptionDecidesBetweenStartingAndDownloading) {
  struct Row {
    const char* name;
    std::int32_t chart;
    std::optional<std::string> info;  // none: no folder
    bool current;
  };
  const Row rows[] = {
      {"same updated", 41, "name: a\nupdated: 2024-03-01T12:00:00Z\n", true},
      {"never updated, none kept", 42, "name: a\n", true},
      {"stale", 43, "name: a\nupdated: 2023-01-01T00:00:00Z\n", false},
      {"no folder", 44, std::nullopt, false},
      {"malformed", 45, "name: [unclosed\n", false},
      {"updated since made, none kept", 46, "name: a\n", false},
  };
  connect(room(choosing(std::nullopt)));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.info) write_info(row.chart, *row.info);
    // Downloads add up over the rows, so a row looks for exactly one more than this.
    const std::size_t downloads = songs->starts.size();
    press_start(row.chart);
    if (row.current) {
      auto sent = request_while_framing();
      ASSERT_TRUE(sent);
      EXPECT_EQ(*sent, CC(CC::RequestStart{}));
      EXPECT_EQ(songs->starts.size(), downloads);
    } else {
      ASSERT_TRUE(frames_until([&] { return songs->starts.size() == downloads + 1; }));
      EXPECT_EQ(songs->starts.back().chart, row.chart);
      // Into the folder that is there; a new one otherwise.
      const std::optional<std::string> existing =
          row.info ? std::optional<std::string>("download/" + std::to_string(row.chart)) : std::nullopt;
      // The folder counts even if its description cannot be read: 45 downloads into "download/45",
      // and just 44, which has no folder, gets none.
      EXPECT_EQ(songs->starts.back().existing, existing);
      EXPECT_TRUE(panel->has_download());
      EXPECT_TRUE(peer->silent_for(30ms)) << "nothing is sent while it downloads";
      // The start was held back for the download, so the next poll that reports the end lets it go
      // out.
      songs->poll_state = scene::DownloadPoll::State::Finished;
      auto sent = request_while_framing();
      // Back to running before the next row, whose download would otherwise end at its first poll.
      songs->poll_state = scene::DownloadPoll::State::Running;
      ASSERT_TRUE(sent);
      EXPECT_EQ(*sent, CC(CC::RequestStart{}));
      EXPECT_FALSE(panel->has_download());
    }
    // Ends the request; an open one would keep the panel busy into the next row.
    answer_start();
  }
  // A malformed description costs a warning and a new download, not an error dialog.
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "cannot read the description of download/45"));
  EXPECT_TRUE(shown_errors().empty());
}

TEST_F(Handoff, ACancelledOrFailedDownloadSendsNothingAndReadyCanBePressedAgain) {
  connect(room(wire::RoomState::WaitingForReady{}, false));
  // Joined while choosing: the panel knows the chart from the last SelectChart it saw.
  apply(SC::ChangeState{choosing(44)});
  // This phase carries no chart of its own, so 44 has to be remembered from the change before.
  apply(SC::ChangeState{wire::RoomState::WaitingForReady{}});
  tap(PanelButton::Ready);
  ASSERT_TRUE(frames_until([&] { return panel->has_download(); }));
  // A running download does not count as busy; `has_download` tells of it instead.
  ASSERT_TRUE(frames_until([&] { return !panel->busy(); }));
  EXPECT_GT(songs->overlays, 0);
  // Touches go to the overlay's cancel button only.
  tap(PanelButton::Ready);
  // The second tap on Ready must not reach the button while the overlay is up, so there is still
  // one download.
  EXPECT_EQ(songs->starts.size(), 1u);
  panel->drop_download();
  frame();
  EXPECT_TRUE(peer->silent_for(50ms));

  tap(PanelButton::Ready);
  // The dropped download leaves nothing that blocks Ready: a new tap starts a second one.
  ASSERT_TRUE(frames_until([&] { return songs->starts.size() == 2; }));
  songs->poll_state = scene::DownloadPoll::State::Failed;
  ASSERT_TRUE(frames_until([&] { return !panel->has_download(); }));
  // A failed download ends like a cancelled one, without telling the room that the user is ready.
  EXPECT_TRUE(peer->silent_for(50ms));
}

TEST_F(Handoff, OneLaunchPerPhaseAndTheUploadedIdIsReportedOnce) {
  // A name alone will do for chart 42, which was never updated, so the start needs no download.
  write_info(42, "name: a\n");
  connect(room(choosing(std::nullopt)));
  press_start(42);
  ASSERT_TRUE(request_while_framing());
  answer_start();
  play_round();
  ASSERT_EQ(songs->loads.size(), 1u);
  // This reference is good until the next load is added, which may move the vector's storage. The
  // second round below adds one, so it is not used after that.
  const auto& load = songs->loads[0];
  EXPECT_EQ(load.id, 42);
  EXPECT_EQ(load.path, "download/42");
  EXPECT_EQ(load.mods, 0u);
  EXPECT_EQ(load.mode, play::scene::GameMode::SingleAttempt);
  EXPECT_EQ(load.client, panel->connection());
  ASSERT_TRUE(load.outcome);
  EXPECT_EQ(load.outcome->get().state, scene::PlayOutcomeSlot::State::None);
  auto next = panel->take_next_scene();
  ASSERT_TRUE(next);
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Push>(*next));
  // The scene is handed out once; a second push would launch the game twice.
  EXPECT_FALSE(panel->take_next_scene());

  // Still playing, and back before the upload ended: nothing yet.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(songs->loads.size(), 1u);
  // Pending must be set before the return. A player who comes back while the slot still says None
  // counts as having given up, as the second round shows.
  load.outcome->set_pending();
  panel->set_returned();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(peer->silent_for(30ms));
  load.outcome->set_uploaded(1234);
  auto played = request_while_framing();
  ASSERT_TRUE(played);
  EXPECT_EQ(*played, CC(CC::Played{1234}));
  peer->send(SC::Played{wire::Answer<void>()});
  for (int i = 0; i < 5; ++i) frame();
  // A second return in the same phase finds the result already reported and sends nothing.
  panel->set_returned();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(peer->silent_for(50ms)) << "reported once";
  EXPECT_EQ(songs->loads.size(), 1u) << "launched once while the room stays Playing";

  // The next round launches again; without an upload it is an abort.
  apply(SC::ChangeState{choosing(42)});
  // The room has left Playing for the choosing phase in between, and that makes a second launch
  // possible.
  play_round();
  ASSERT_EQ(songs->loads.size(), 2u);
  panel->set_returned();
  auto abort = request_while_framing();
  ASSERT_TRUE(abort);
  EXPECT_EQ(*abort, CC(CC::Abort{}));
}

TEST_F(Handoff, APlayRoutineThatCannotBeBuiltStillEndsTheGameForTheRoom) {
  connect(room(choosing(42)));
  songs->fail_load = true;
  // Sent directly, since `apply` runs `frame`, which would fail the test on the very error
  // expected here.
  peer->send(SC::ChangeState{wire::RoomState::Playing{}});
  std::optional<support::Error> failed;
  for (int i = 0; i < 5000 && !failed; ++i) {
    // `step` hands the error back; the loop allows up to 5000 frames, with a pause of 1 ms after
    // each for the jobs.
    auto r = step();
    if (!r) failed = r.error();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message(), "no chart file");
  auto abort = request_while_framing();
  ASSERT_TRUE(abort);
  // The other players would wait for this one, so the room is told of the end even though no game
  // ran.
  EXPECT_EQ(*abort, CC(CC::Abort{}));
  // The failed load is not tried again while the room stays in Playing.
  EXPECT_EQ(songs->loads.size(), 1u);
}

TEST_F(Handoff, AGameWithoutAKnownChartIsAbortedOncePerPhase) {
  // Joined while the room waited for ready: no chart was ever seen.
  connect(room(wire::RoomState::WaitingForReady{}, false));
  // Without a chart there is nothing to get ready for: the tap ends in a dialog.
  tap(PanelButton::Ready);
  frame();
  ASSERT_EQ(shown_errors().size(), 1u);
  EXPECT_EQ(shown_errors()[0], chain({"Failed to get ready.", "no chart selected"}));
  peer->send(SC::ChangeState{wire::RoomState::Playing{}});
  auto abort = request_while_framing();
  ASSERT_TRUE(abort);
  EXPECT_EQ(*abort, CC(CC::Abort{}));
  peer->send(SC::Abort{wire::Answer<void>()});
  // The room is still in Playing, so further updates could abort again; the silence below shows
  // that the phase is dealt with once.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(peer->silent_for(50ms));
  EXPECT_TRUE(songs->loads.empty());
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "without a chart"));
}

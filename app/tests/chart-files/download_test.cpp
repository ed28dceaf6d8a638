// The chart download job and its poll: what lands where, the service's fields in the
// description, updates in place, refusals, and cancels.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "service/client/client.h"
#include "service/client/session.h"
#include "app/scene/song/download.h"
#include "chart/info.h"
#include "fixture.h"
#include "log/log.h"
#include "platform/fd.h"
#include "scene/song/folders.h"
#include "ui/testing/ui_audio.h"

namespace {

// Initialised with the other namespace-scope objects, so the null audio is registered before a
// test body starts.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

using namespace cftest;
using tarvo::scene::ChartDownload;
using tarvo::scene::DownloadPoll;
using tarvo::scene::poll_chart_download;
using tarvo::scene::start_chart_download;
using State = DownloadPoll::State;
using ::testing::HasSubstr;

// Drives one download through the fake service: a test sets up the route, calls start, then polls
// with finish until the job ends. Passing a local path to start asks for an update of that folder,
// while leaving it out downloads to "download/{id}".
class Download : public ChartFiles {
 protected:
  // Starts the download of chart `id` whose file the fake serves at "/files/c{id}.zip".
  ChartDownload start(int id, std::optional<std::string> local_path = std::nullopt,
                      std::optional<std::string> url = std::nullopt) {
    // An explicit URL replaces the default one, which lets a test point the same chart record at
    // another server or scheme.
    auto chart = chart_record(id, url ? *url : file_url(fmt::format("/files/c{}.zip", id)));
    auto download = start_chart_download(chart.to_brief_info(), chart, std::move(local_path));
    // An ASSERT returns void on failure and so cannot be used in a function that returns a value.
    EXPECT_TRUE(download.has_value());
    return std::move(*download);
  }
  void serve(int id, std::string archive) {
    api.route("GET", fmt::format("/files/c{}.zip", id), zip_answer(std::move(archive)));
  }
};

TEST_F(Download, FirstDownloadRegistersTheChartWithTheServicesFields) {
  // The archive claims id 99 and uploader 1, both different from the service's 5 and 7, so the
  // checks below can tell which source won.
  serve(5, chart_archive(info_yml("Archive name", "id: 99\nuploader: 1\npreviewStart: 2\n")));
  auto download = start(5);
  const DownloadPoll poll = finish(download);
  ASSERT_EQ(poll.state, State::Finished);
  ASSERT_TRUE(poll.chart.has_value());

  EXPECT_EQ(download.local_path, std::optional<std::string>("download/5"));
  const chart::ChartInfo info = info_at("download/5");
  EXPECT_EQ(info.id, 5);
  EXPECT_EQ(info.uploader, 7);
  const auto served = chart_record(5, "");
  EXPECT_EQ(info.created, support::UtcTime(served.created));
  EXPECT_EQ(info.updated, support::UtcTime(served.updated));
  EXPECT_EQ(info.chart_updated, support::UtcTime(served.chart_updated));
  EXPECT_EQ(info.name, "Archive name");  // everything else is the archive's

  EXPECT_EQ(poll.chart->local_path, "download/5");
  EXPECT_EQ(poll.chart->info, info);
  // The preview starts at 2 with no end added by this test, and the resulting clip lasts 15
  // seconds, counted in frames at kRate.
  EXPECT_EQ(poll.chart->preview.frame_count(), std::size_t(15 * kRate));
  {
    // The inner block lets go of the shared data before the remaining checks.
    auto data = tarvo::data::get_data();
    ASSERT_EQ(data->charts.size(), 1u);
    EXPECT_EQ(data->charts[0].local_path, "download/5");
    // The registered entry holds the service's brief record, while the chart returned by the poll
    // holds the full description that was written to disk. The two are therefore compared with
    // different values.
    EXPECT_EQ(data->charts[0].info, served.to_brief_info());
  }
  EXPECT_EQ(download.info, served.to_brief_info());
  EXPECT_TRUE(local_charts.pending());
  EXPECT_THAT(download_folder(), ::testing::ElementsAre("5"));
  auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Downloaded successfully.");
  EXPECT_EQ(toasts[0].kind, ui::MessageKind::Ok);
}

// Failures end in the error dialog under "Download failed..." and leave no folder behind.
TEST_F(Download, FailuresAreShownAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    tarvo::testing::FakeAnswer answer;
    const char* cause;
  };
  // The cause is a fragment expected in the warning log. In the wrapping case info.yml does exist,
  // but one folder down, and that is refused because the description must sit at the root of the
  // archive.
  const Case cases[] = {
      {"404", closing(404, "gone", "text/plain"), "HTTP status 404"},
      {"a wrapping folder",
       zip_answer(engine::testing::write_zip({ZipEntry{.name = "Wrapped/", .method = 0},
                                              ZipEntry{.name = "Wrapped/info.yml", .data = info_yml("w")},
                                              ZipEntry{.name = "Wrapped/song.wav", .data = music(20)}})),
       "info.yml"},
      {"not an archive", zip_answer("plain text"), ""},
      {"preview end past the music", zip_answer(chart_archive(info_yml("p", "previewEnd: 25\n"))),
       "Preview time out of bounds."},
      {"preview start within a second of the end",
       zip_answer(chart_archive(info_yml("p", "previewStart: 19.5\n"))), "Preview time out of bounds."},
      {"preview end before its start",
       zip_answer(chart_archive(info_yml("p", "previewStart: 10\npreviewEnd: 5\n"))),
       "Preview time out of bounds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path is the same in each round, so the route is set again with that round's answer
    // before the download starts.
    api.route("GET", "/files/c6.zip", c.answer);
    // A fresh capture for each round keeps a message from an earlier case from satisfying this
    // one.
    tarvo_log::LogCapture log;
    auto download = start(6);
    EXPECT_EQ(finish(download).state, State::Failed);
    EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "show error: Download failed..."));
    EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, c.cause));
    // A failure has to leave three places untouched: the handle's path, the folder on disk and the
    // registered charts.
    EXPECT_FALSE(download.local_path.has_value());
    EXPECT_TRUE(download_folder().empty());
    EXPECT_TRUE(tarvo::data::get_data()->charts.empty());
  }
}

TEST_F(Download, AFailedPollRemovesTheChartsFolderOnlyWhenNoChartHasIt) {
  api.route("GET", "/files/c8.zip", closing(404, "gone", "text/plain"));
  // Both rounds begin with a folder already at download/8 and a download that fails with 404.
  // Unregistered, the folder counts as a leftover and is removed; registered, it belongs to a
  // chart the user has and must survive.
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    // Drops the entries of the previous round, so that only the flag decides whether download/8 is
    // registered.
    tarvo::data::get_data_mut()->charts.clear();
    write_chart("download/8", info_yml("someone else's"));
    if (registered) register_chart("download/8", 8);
    auto download = start(8);
    EXPECT_EQ(finish(download).state, State::Failed);
    EXPECT_EQ(stdfs::exists(charts / "download/8"), registered);
  }
}

TEST_F(Download, AnUpdateReplacesTheChartWhereItIsAndKeepsOneEntry) {
  // The first path is where a new download would land anyway. The second shows that an update
  // follows the chart's existing location instead of its id.
  for (const std::string path : {"download/9", "custom/mine"}) {
    SCOPED_TRACE(path);
    tarvo::data::get_data_mut()->charts.clear();
    // Without this, the download/9 left by the first round would make the last check of the second
    // round fail.
    stdfs::remove_all(charts / "download");
    write_chart(path, info_yml("old"));
    // A file absent from the new archive. It must be gone afterwards, which shows that the folder
    // is replaced as a whole and not merged with the new content.
    write_file(charts / path / "old-only.txt", "stale");
    register_chart(path, 9);
    serve(9, chart_archive(info_yml("new")));
    auto download = start(9, path);
    ASSERT_EQ(finish(download).state, State::Finished);
    EXPECT_EQ(download.local_path, std::optional<std::string>(path));
    EXPECT_EQ(info_at(path).name, "new");
    EXPECT_FALSE(stdfs::exists(charts / path / "old-only.txt"));
    auto data = tarvo::data::get_data();
    ASSERT_EQ(data->charts.size(), 1u);
    EXPECT_EQ(data->charts[0].local_path, path);
    // The entry takes its name from the service's record, "served", although the description on
    // disk says "new".
    EXPECT_EQ(data->charts[0].info.name, "served");
    if (path != "download/9") {
      EXPECT_FALSE(stdfs::exists(charts / "download/9"));
    }
  }
}

TEST_F(Download, AFileAtTheDestinationIsReplaced) {
  // A plain file stands where the chart's folder has to go, so the job must cope with a
  // destination that is not a directory.
  write_file(charts / "download/10", "a stray file");
  serve(10, chart_archive(info_yml("fresh")));
  auto download = start(10);
  ASSERT_EQ(finish(download).state, State::Finished);
  EXPECT_TRUE(stdfs::is_directory(charts / "download/10"));
  EXPECT_EQ(info_at("download/10").name, "fresh");
  // Lists the whole download folder, so a temporary or set-aside copy left behind by the
  // replacement would show up here.
  EXPECT_THAT(download_folder(), ::testing::ElementsAre("10"));
}

// The token goes only to the API's own origin; a URL of another scheme sends nothing.
TEST_F(Download, TheTokenGoesOnlyToTheServiceAndOnlyHttpIsFetched) {
  // A second server has an origin of its own, so its URL is foreign to the API even though both
  // run on this machine.
  tarvo::testing::FakeService other;
  other.route("GET", "/c.zip", zip_answer(chart_archive(info_yml("x"))));
  serve(11, chart_archive(info_yml("x")));
  // Set before either download starts, so a missing header later means that the token was
  // withheld, not that there was none.
  ASSERT_TRUE(tarvo::client::set_token("secret-token").has_value());

  auto own = start(11);
  ASSERT_EQ(finish(own).state, State::Finished);
  auto sent = api.requests_to("/files/c11.zip");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("authorization"), std::optional<std::string>("Bearer secret-token"));

  // This download must still succeed: a foreign host is allowed, it just gets no authorization
  // header.
  auto foreign = start(12, std::nullopt, other.origin() + "/c.zip");
  ASSERT_EQ(finish(foreign).state, State::Finished);
  auto asked = other.requests_to("/c.zip");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].header("authorization").has_value());

  tarvo_log::LogCapture log;
  // The URL is refused for its scheme, and that shows as an ordinary failed download with the
  // reason in the log.
  auto file = start(13, std::nullopt, "file:///etc/passwd");
  EXPECT_EQ(finish(file).state, State::Failed);
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "not an http or https URL"));
}

TEST_F(Download, ABodyPastTheLayersDefaultCapArrives) {
  // 70 << 20 is 73,400,320 bytes. The entry is stored with method 0, because a run of zeros would
  // deflate to almost nothing and the body would no longer be large.
  std::string padding(70u << 20, '\0');
  serve(14, engine::testing::write_zip({ZipEntry{.name = "info.yml", .data = info_yml("big")},
                                        ZipEntry{.name = "song.wav", .data = music(20)},
                                        ZipEntry{.name = "padding.bin", .data = padding, .method = 0}}));
  auto download = start(14);
  ASSERT_EQ(finish(download).state, State::Finished);
  EXPECT_EQ(stdfs::file_size(charts / "download/14/padding.bin"), padding.size());
}

TEST_F(Download, ADeclaredLengthPastTheArchiveCapFailsBeforeTheBody) {
  // Atomic because the provider runs on the server's thread. It counts the bytes handed out, to
  // bound the work if the client keeps reading.
  std::atomic<std::size_t> sent{0};
  api.raw_route("GET", "/files/c15.zip", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Connection", "close");
    // Declares 3 << 30 bytes, which is 3,221,225,472, without having them. The shift is done in
    // size_t because the value does not fit in a 32-bit int. The client is expected to give up on
    // the declared length alone.
    res.set_content_provider(std::size_t{3} << 30, "application/zip",
                             [&](std::size_t, std::size_t, httplib::DataSink& sink) {
                               static const std::string chunk(64 * 1024, 'z');
                               // Once more than 64 MiB has been handed out, returning false aborts
                               // the response, so a broken limit costs a bounded transfer instead
                               // of the full 3 GiB.
                               if (sent > (std::size_t{64} << 20))
                                 return false;  // the test failed: stop anyway
                               sent += chunk.size();
                               return sink.write(chunk.data(), chunk.size());
                             });
  });
  tarvo_log::LogCapture log;
  auto download = start(15);
  EXPECT_EQ(finish(download).state, State::Failed);
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "show error: Download failed..."));
  EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "chart archive too large"));
  EXPECT_TRUE(download_folder().empty());
}

// Progress: a fraction with a Content-Length, none without; both empty again once saving.
TEST_F(Download, ProgressFollowsTheDeclaredLength) {
  const std::string archive = chart_archive(info_yml("p"));
  for (const bool with_length : {true, false}) {
    SCOPED_TRACE(with_length);
    // Holds the server halfway through the body, so that progress can be examined while the
    // download is certainly unfinished.
    auto gate = std::make_shared<tarvo::testing::Gate>();
    // The provider may still run on the server's thread after this round ends, so it keeps
    // its own gate and its own kind of length.
    api.raw_route(
        "GET", "/files/c16.zip", [&, gate, with_length](const httplib::Request&, httplib::Response& res) {
          res.set_header("Connection", "close");
          auto provider = [&archive, gate, with_length, half = archive.size() / 2](std::size_t offset,
                                                                                   httplib::DataSink& sink) {
            // The first call sends half the archive and returns. The server then calls again with
            // a nonzero offset, and that call waits at the gate before it sends the rest.
            if (offset == 0) {
              sink.write(archive.data(), half);
              return true;
            }
            gate->hold();
            sink.write(archive.data() + offset, archive.size() - offset);
            if (!with_length) sink.done();  // a provider of a known length has no end call
            return true;
          };
          if (with_length) {
            res.set_content_provider(archive.size(), "application/zip",
                                     [provider](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                       return provider(offset, sink);
                                     });
          } else {
            res.set_chunked_content_provider("application/zip", provider);
          }
        });
    tarvo::data::get_data_mut()->charts.clear();
    auto download = start(16);
    // An arrival at the gate means the provider is in its second call, so the write of the first
    // half has already returned.
    ASSERT_TRUE(gate->wait_for_arrivals(1));
    // The first half has been handed over by now, but may not have reached the job yet.
    if (with_length) {
      // The predicate takes the lock afresh on each try, so the job can update the fraction
      // between tries.
      EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(download.progress->lock);
        return download.progress->fraction.has_value();
      }));
      std::lock_guard lock(download.progress->lock);
      // Half of the archive is out and the rest is held back, so the fraction settles near 0.5.
      // The wide margins leave room for how the bytes are split on arrival.
      EXPECT_GT(*download.progress->fraction, 0.3f);
      EXPECT_LT(*download.progress->fraction, 0.7f);
    } else {
      // With no length there is no fraction to wait for, so the status text is what shows that the
      // job has reached the download stage.
      EXPECT_TRUE(eventually([&] { return download.status->get() == "Downloading chart..."; }));
      std::lock_guard lock(download.progress->lock);
      EXPECT_FALSE(download.progress->fraction.has_value());
    }
    // The locks above end with their branches, so none is held here when the second half starts to
    // flow.
    gate->release();
    ASSERT_EQ(finish(download).state, State::Finished);
    std::lock_guard lock(download.progress->lock);
    // This holds for both kinds of response: a fraction reached during the transfer must not
    // linger once the job has finished.
    EXPECT_FALSE(download.progress->fraction.has_value());
  }
}

// A cancel that comes while the job waits to put its folder in place still stops it.
TEST_F(Download, ACancelBeforeTheReplacementLeavesTheOldChart) {
  write_chart("download/17", info_yml("old"));
  register_chart("download/17", 17);
  serve(17, chart_archive(info_yml("new")));
  // Kept in an optional so that the handle can be destroyed in the middle of the test, as its
  // owner would do on a cancel.
  auto download = std::make_optional(start(17, "download/17"));
  // The lock and the status are shared pointers, copied so that both stay usable after the handle
  // is gone.
  auto lock = download->replace_lock;
  auto status = download->status;
  std::unique_lock held(*lock);
  // While this test holds the lock, "Saving..." means the job has got past the transfer but cannot
  // put the new folder in place.
  ASSERT_TRUE(eventually([&] { return status->get() == "Saving..."; }));
  // Taken out before the handle is dropped, because the task is the only way left to see how the
  // job ended.
  auto task = std::move(download->task);
  download.reset();  // the owner drops the handle under the lock
  // Only now can the job get the lock, and by then the handle is already gone. Unlocking before
  // the reset would let the replacement go ahead first.
  held.unlock();
  std::optional<tarvo::scene::ChartDownloadResult> result;
  // Assigns and tests in one expression: an empty result means that the job is still running, and
  // the first one present ends the wait and is kept for the next check.
  ASSERT_TRUE(eventually([&] { return (result = task.take()).has_value(); }));
  EXPECT_FALSE(result->has_value());
  EXPECT_EQ(info_at("download/17").name, "old");
  // The unpacked new chart must be cleaned up too, so the old folder is the only entry left.
  EXPECT_THAT(download_folder(), ::testing::ElementsAre("17"));
}

// The replacement never has a moment without the chart, and puts the old one back when
// the new one cannot move in.
TEST(ReplaceFolder, PutsTheOldFolderBackWhenTheNewOneCannotMoveIn) {
  support::testing::TempDir dir;
  write_file(dir / "dest/old.txt", "old");
  write_file(dir / "fresh/new.txt", "new");
  int calls = 0;
  auto rename = [&](const stdfs::path& from, const stdfs::path& to) -> support::Result<void> {
    // Refuses just the second rename and passes the others on to the real one, so the move that
    // restores the old folder can succeed.
    if (++calls == 2) return support::fail("rename refused");
    return tarvo::scene::detail::os_rename(from, to);
  };
  auto replaced = tarvo::scene::detail::replace_folder(dir / "fresh", dir / "dest", rename);
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error().message(), "rename refused");
  EXPECT_EQ(support::testing::read_file(dir / "dest/old.txt"), "old");
  // The new folder stays where it was after a failure, which is what lets the second half of the
  // test try again with the same paths.
  EXPECT_TRUE(stdfs::exists(dir / "fresh/new.txt"));
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared. A
  // set-aside copy of the old folder would appear as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ::testing::ElementsAre("dest", "fresh"));

  // Runs without the injected rename, so this goes through the default one and the replacement
  // completes.
  ASSERT_TRUE(tarvo::scene::detail::replace_folder(dir / "fresh", dir / "dest").has_value());
  EXPECT_EQ(support::testing::read_file(dir / "dest/new.txt"), "new");
  EXPECT_FALSE(stdfs::exists(dir / "dest/old.txt"));
  EXPECT_FALSE(stdfs::exists(dir / "fresh"));
}

// The preview cut and its fades, frame by frame on a clip whose frame i holds (1, 1).
TEST(PreviewCut, CutsTheRangeAndFadesBothEnds) {
  struct Case {
    const char* what;
    double seconds;
    std::optional<tarvo::scene::PreviewRange> range;
    std::size_t frames;  // of the result
    std::size_t fade;    // m
  };
  // The fade is the smaller of 0.8 s and half the cut. At 44100 Hz, 0.8 s is 35280 frames: a 3 s
  // clip uses that, while 1.2 s has 52920 frames and fades over 26460. Ranges are clamped to the
  // clip first, so 0.5 to 9 on a 1 s clip leaves 0.5 s, or 22050 frames, with fades of 11025.
  const Case cases[] = {
      {"1 s whole", 1.0, std::nullopt, 44100, 22050},
      {"1.2 s whole", 1.2, std::nullopt, 52920, 26460},
      {"3 s whole: 0.8 s fades", 3.0, std::nullopt, 132300, 35280},
      {"a range", 3.0, tarvo::scene::PreviewRange{0.5, 2.5}, 88200, 35280},
      {"a negative start counts from 0", 1.0, tarvo::scene::PreviewRange{-2.0, 1.0}, 44100, 22050},
      {"an end past the clip is clamped", 1.0, tarvo::scene::PreviewRange{0.5, 9.0}, 22050, 11025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Adding 0.5 rounds to the nearest frame. Plain truncation could lose one when a product such
    // as 1.2 * 44100 falls just below the whole number.
    const auto n = static_cast<std::size_t>(c.seconds * 44100 + 0.5);
    std::vector<audio::StereoFrame> frames(n, audio::StereoFrame{1.0f, 1.0f});
    const auto clip = audio::AudioClip::from_frames(std::move(frames), 44100);
    const auto cut = tarvo::scene::make_preview_clip(clip, c.range);
    ASSERT_EQ(cut.frame_count(), c.frames);
    EXPECT_EQ(cut.sample_rate(), 44100u);
    const auto f = cut.frames();
    const double m = double(c.fade);
    EXPECT_EQ(f[0].left, 0.0f);
    // The source samples are all 1, so each output sample is the gain itself. Frame i of the
    // fade-in has gain i / m: 0 at the start and, for m = 22050, 22049 / 22050 at the last frame.
    EXPECT_FLOAT_EQ(f[c.fade - 1].left, float((m - 1) / m));
    EXPECT_FLOAT_EQ(f[c.fade - 1].right, float((m - 1) / m));
    EXPECT_EQ(f[c.frames - 1].right, 0.0f);
    // The fade-out mirrors the fade-in, so its first frame has the gain (m - 1) / m and the clip's
    // last frame is silent.
    EXPECT_FLOAT_EQ(f[c.frames - c.fade].left, float((m - 1) / m));
    // Only a cut longer than both fades has an untouched middle. With 132300 frames and fades of
    // 35280, frame 35280 is the first at full volume; with 44100 and 22050 the fades meet and
    // there is none.
    if (c.frames > 2 * c.fade) {
      EXPECT_EQ(f[c.fade].left, 1.0f);
    }
  }
}

}  // namespace

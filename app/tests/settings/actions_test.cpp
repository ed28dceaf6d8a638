// The side actions: the text fields and their rules, the cache, the log export, the
// registration of the link handler, the shown values and the staff list.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include <gmock/gmock.h>

#include "service/client/disk_cache.h"
#include "service/client/model/object.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "app/shell_integration.h"
#include "engine/unzip.h"
#include "log/crash.h"
#include "fixture.h"
#include "support/testing/temp_dir.h"
#include "ui/sound.h"

namespace settings_test {
namespace {

using namespace tarvo::page::settings;
using support::testing::TempDir;
using testing::HasSubstr;

// Adds no state of its own: the page, the harness and the fakes are members of SettingsFixture,
// and gtest builds a new fixture object for each TEST_F.
class SettingsActionsTest : public SettingsFixture {};

// Makes the missing parent folders first, since ofstream creates just the file itself. An existing
// file is truncated. The stream is a temporary, so it is flushed and closed before the function
// returns and the next reader sees all the bytes.
void write_file(const std::filesystem::path& p, std::string_view text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// ---- The three text fields -----------------------------------------------------------

TEST(SettingsTextRules, ServerAddressIsAnAuthority) {
  // A colon inside the host needs brackets, so "[::1]:7000" passes while "a:b:c" does not. A
  // percent sign needs two hex digits after it: "h%41st" has 4 and 1, but "h%4:1" has a colon in
  // the second place.
  const std::pair<const char*, bool> cases[] = {
      {"mp.example.org:12345", true},
      {"localhost", true},
      {"[::1]:7000", true},
      {"user@host:1", true},
      {"h%41st:1", true},
      {"", false},
      {"host:1/path", false},
      {"host:1?q", false},
      {"host#f", false},
      {"a:b:c", false},
      {"host@", false},
      {"ho st:1", false},
      {"[::1", false},
      {"h%4:1", false},
      {"[::1]x", false},
  };
  for (auto [text, ok] : cases) {
    EXPECT_EQ(is_valid_mp_address(text), ok) << text;
  }
}

TEST(SettingsTextRules, DiscordIdIsTrimmedAndOnlyDigits) {
  EXPECT_EQ(accept_discord_id("  123456789012345678 \t"), "123456789012345678");
  // Empty and blank input is accepted and gives the empty id. The result is then an optional that
  // holds "", which differs from the empty optional of a refusal.
  EXPECT_EQ(accept_discord_id(""), "");
  EXPECT_EQ(accept_discord_id("   "), "");
  EXPECT_EQ(accept_discord_id("12345678901234567890"), "12345678901234567890");
  // The first two have 16 and 21 digits, one step outside the range of 17 to 20 at either end. The
  // third has a fitting length of 18 but holds a letter, and the last is 18 full-width digits, so
  // only ASCII digits count.
  for (const char* bad : {"1234567890123456", "123456789012345678901", "12345678a012345678",
                          "１２３４５６７８９０１２３４５６７８"})
    EXPECT_FALSE(accept_discord_id(bad)) << bad;
}

TEST(SettingsTextRules, GatewayIsAnHttpsAddressWithAHost) {
  // All the slashes at the end are cut, here three of them, while a path in the middle such as
  // "/base" stays.
  EXPECT_EQ(accept_gateway("https://gw.example.org///").value(), "https://gw.example.org");
  EXPECT_EQ(accept_gateway("https://gw.example.org/base/").value(), "https://gw.example.org/base");
  for (const char* bad : {"http://gw.example.org", "file:///etc/passwd", "gw.example.org", "https://", ""})
    EXPECT_FALSE(accept_gateway(bad)) << bad;
}

TEST_F(SettingsActionsTest, TextAnswersAreCheckedStoredOrRefused) {
  make();
  struct Answer {
    std::string_view id;
    const char* text;
    const char* refusal;  // null: stored
  };
  // Each field gets a good answer first and a bad one after it. The checks below the loop
  // therefore also prove that a refused answer leaves the stored value alone.
  const Answer answers[] = {
      {kMpAddrInput, "mp.example.org:7000", nullptr},
      {kMpAddrInput, "a:b:c", "Invalid server address."},
      {kDiscordIdInput, " 123456789012345678 ", nullptr},
      {kDiscordIdInput, "12345", "Invalid Discord App ID (17-20 digits)"},
      {kRiloGatewayInput, "https://gw.example.net//", nullptr},
      {kRiloGatewayInput, "http://gw.example.net", "Invalid gateway address."},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.text);
    // Without this the dialog of a refused answer would still be there for the next one, and a
    // stored answer would fail the check that no dialog is shown.
    ui::clear_shown_dialog();
    // The request names the field and the return delivers text under the same id; the page picks
    // the answer up in its next update.
    ui::request_input(a.id, {});
    ui::return_input(std::string(a.id), a.text);
    update();
    if (a.refusal)
      EXPECT_THAT(dialog_text(), HasSubstr(a.refusal));
    else
      EXPECT_FALSE(h.dialog());
  }
  EXPECT_EQ(config().mp_address, "mp.example.org:7000");
  EXPECT_EQ(config().discord_client_id, "123456789012345678");
  EXPECT_EQ(tarvo::data::get_data()->rilo_gateway, "https://gw.example.net");
  // One call for two answers: the refused "12345" did not reach the Discord client.
  EXPECT_THAT(calls, testing::ElementsAre("discord id 123456789012345678"));

  // Another reader's answer is put back; off the General tab nothing is taken.
  ui::request_input("dm_send", {});
  ui::return_input("dm_send", "hello");
  update();
  // The page has seen the "dm_send" answer in its update, so finding it here shows that it went
  // back with its text unchanged. Taking it also empties the slot for the next request.
  auto kept = ui::take_input();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->second, "hello");
  select(Tab::Chart);
  // The address is a valid one, so the unchanged setting afterwards comes from the selected tab
  // and not from the text rules. The answer may be left in the slot, which the fixture's
  // constructor drains for the next test.
  ui::request_input(kMpAddrInput, {});
  ui::return_input(std::string(kMpAddrInput), "other.example.org");
  update();
  EXPECT_EQ(config().mp_address, "mp.example.org:7000");
}

// ---- Shown values --------------------------------------------------------------------

TEST(SettingsShownValues, CacheSizeInBinaryUnits) {
  // Below 1024 the count is shown as whole bytes, from there on with one decimal in the largest
  // fitting unit: 1536 / 1024 is "1.5 KiB". The largest 64-bit value lies just under 16 EiB and
  // rounds up to "16.0 EiB".
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},
      {512, "512 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {12ull << 30, "12.0 GiB"},
      {(1ull << 20) * 3 / 2, "1.5 MiB"},
      {~0ull, "16.0 EiB"},
  };
  for (auto [bytes, text] : cases) {
    EXPECT_EQ(format_cache_size(bytes), text) << bytes;
  }
}

TEST(SettingsShownValues, StreamLineFromTheDeviceSettingsWithoutMakingTheUiAudio) {
  // Must come first: another test in the same process may have made the UI audio, and then the
  // latency would not be absent.
  ui::reset_ui_audio_for_tests();
  engine::config::Config c;
  // Without a manager there is no latency, which is shown as 0.0 ms. The untouched config names no
  // rate and no buffer size, so both read as the system default.
  EXPECT_EQ(stream_line(c, ui::ui_audio_latency()), "System Default Hz · System Default · 0.0 ms");
  EXPECT_FALSE(ui::ui_audio_latency()) << "asking made no UI audio manager";
  c.audio_mode = engine::config::AudioMode::LowLatency;
  // The latency is given in seconds and shown in milliseconds: 0.0213 becomes 21.3. The 256 comes
  // from the low latency mode, as the buffer size is not set yet.
  EXPECT_EQ(stream_line(c, 0.0213f), "48000 Hz · 256 · 21.3 ms");
  // A buffer size that is set replaces the mode's own 256, while the rate of 48000 stays.
  c.audio_buffer_size = 1024;
  EXPECT_THAT(stream_line(c, std::nullopt), testing::StartsWith("48000 Hz · 1024 · "));
}

TEST_F(SettingsActionsTest, EveryTabReportsItsContentHeight) {
  make();
  auto ui = h.ui();
  const std::pair<Tab, float> heights[] = {
      {Tab::General, 3.04f}, {Tab::Audio, 1.5f}, {Tab::Chart, 1.95f}, {Tab::Debug, 0.75f}};
  // The same heights are expected at both widths, so the height of these tabs depends on the tab
  // alone.
  for (float w : {1.67f, 0.9f})
    for (auto [tab, height] : heights) {
      // The returned size is what the page would scroll by: its width has to be the width that was
      // passed in, and its height the content's own.
      const auto size = page->render_tab_content(ui, tab, w, 0);
      EXPECT_FLOAT_EQ(size.x, w);
      EXPECT_NEAR(size.y, height, 1e-5f) << static_cast<int>(tab);
    }
  // The widget sits 0.3 left of the right edge, 0.04 free beside it.
  const auto& q = *page->debug.buttons[4].inner.quad;
  // Corners 0 and 2 lie opposite each other, so their x distance is the width: 0.3 - 0.04 = 0.26.
  // The quad was left by the last draw of the Debug tab, the one at width 0.9.
  EXPECT_NEAR(q[2].x - q[0].x, 0.26f, 1e-4f);
}

// ---- The cache -----------------------------------------------------------------------

TEST(SettingsCache, SizeWalkCountsFilesAndFollowsNoLink) {
  TempDir dir;
  write_file(dir.path() / "a.bin", std::string(100, 'a'));
  write_file(dir.path() / "sub/deeper/b.bin", std::string(1000, 'b'));
  // This folder lies beside the measured one. A walk that went through the link would add its 5000
  // bytes and miss the expected sum by far.
  write_file(dir.path().parent_path() / (dir.path().filename().string() + "-outside/big"),
             std::string(5000, 'c'));
  std::filesystem::create_directory_symlink(
      dir.path().parent_path() / (dir.path().filename().string() + "-outside"), dir.path() / "link");
  struct stat st{};
  // lstat describes the link itself, where stat would describe the folder behind it. The link's
  // own size depends on the length of its target path, so it is asked for and not written down.
  ASSERT_EQ(::lstat((dir.path() / "link").c_str(), &st), 0);
  auto size = folder_size(dir.path());
  ASSERT_TRUE(size);
  // 100 + 1000 bytes from the two files, one of them two folders down, plus the link as an entry
  // of its own.
  EXPECT_EQ(*size, 1100u + std::uint64_t(st.st_size));
  // Removed by hand because it is a sibling of the temporary folder and not inside it.
  std::filesystem::remove_all(dir.path().parent_path() / (dir.path().filename().string() + "-outside"));
  // A folder that does not exist gives no size at all, which a caller can tell from a size of
  // zero.
  EXPECT_FALSE(folder_size(dir.path() / "missing"));
}

TEST_F(SettingsActionsTest, AfterClearingTheCacheADownloadIsFetchedAgain) {
  tt::FakeService api;
  tt::ServiceScope scope(api.service_config());
  api.route("GET", "/files/a.zip",
            tt::FakeAnswer{200, "archive", "application/zip", {{"Connection", "close"}}});
  // Works on the same HTTP cache folder as the page's root, so what is fetched here is what the
  // page counts and clears.
  const tarvo::client::DiskCache downloads(h.root.http_cache_dir());
  const auto fetch = [&] {
    auto bytes =
        tt::run_on(h.runtime, tarvo::client::RemoteFile{api.origin() + "/files/a.zip"}.fetch(downloads));
    ASSERT_TRUE(bytes) << bytes.error().one_line();
    EXPECT_EQ(**bytes, "archive");
  };
  fetch();
  fetch();
  ASSERT_EQ(api.requests_to("/files/a.zip").size(), 1u) << "the second came from the cache";
  // A second subfolder of the cache, written without the downloader, shows that the size and the
  // clearing cover the whole cache folder and not just the downloads.
  write_file(std::filesystem::path(*h.root.cache_dir()) / "image/x.jpg", std::string(1536, 'x'));
  make();
  // The page is made after the files exist, so its first count finds them: 1536 for the picture, 7
  // for the word "archive" and 67 for the index line, 1610 in all.
  EXPECT_EQ(page->general.cache_size, 1536u + 7u + 67u) << "the picture, the download and its index line";

  tap(page->general.buttons[7]);
  // Waits for the clearing and for any count that runs with it, since settle() looks at both
  // tasks. Reading the size earlier could still give the old one.
  settle();
  EXPECT_EQ(page->general.cache_size, 0u);
  ASSERT_EQ(h.toasts().size(), 1u);
  EXPECT_EQ(h.toasts()[0].text, "Cache cleared");
  // Infinity is the value of last_change while no setting has changed, so the tap must not have
  // moved it to a time.
  EXPECT_TRUE(std::isinf(page->last_change)) << "clearing is no settings change";
  fetch();
  // The third fetch uses the same DiskCache object as the first two and still goes to the service.
  // The count of 2 is one request from before the clearing and one from after it.
  EXPECT_EQ(api.requests_to("/files/a.zip").size(), 2u);
}

TEST_F(SettingsActionsTest, ACacheThatCannotBeRemadeShowsTheErrorAndNoToast) {
  make();
  // A plain file where the cache folder's parent should be: the folder cannot be made.
  std::filesystem::remove_all(h.root_dir);
  // The page is already made at this point, so only the clearing meets the blocked path and not
  // the page's first count.
  write_file(h.root_dir, "");
  tap(page->general.buttons[7]);
  settle();
  EXPECT_TRUE(h.dialog());
  EXPECT_TRUE(h.toasts().empty());
  // The size is absent and not zero: after a failed clearing the page does not claim an empty
  // cache.
  EXPECT_FALSE(page->general.cache_size);
  // The harness lives on after the test body, so its root is turned back from a file into a
  // folder.
  std::filesystem::remove(h.root_dir);
  std::filesystem::create_directories(h.root_dir);
}

// ---- Log export ----------------------------------------------------------------------

TEST(SettingsLogExport, NameAndReportAreInLocalTime) {
  // A fixed moment makes the text repeatable, but the local zone still differs between machines.
  // The patterns therefore check the digits' layout and not their values.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'798'000'000));
  EXPECT_TRUE(std::regex_match(log_export_file_name(now), std::regex(R"(tarvo-logs-\d{8}-\d{6}\.zip)")));
  const std::string report = log_export_report(now);
  // regex_match has to cover the whole text, so the report is exactly these four lines, each with
  // its line break. The time carries a signed offset from UTC.
  EXPECT_TRUE(
      std::regex_match(report, std::regex("DAVERA 0\\.8\\.4 \\(unknown\\)\nos=linux arch=[a-z0-9_]+\n"
                                          "time=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\n"
                                          "export=manual\n")))
      << report;
}

class SettingsExportTest : public SettingsFixture {
 protected:
  // The "out" folder holds nothing but the export, so whatever folder_entries() finds in it was
  // left by the export.
  std::filesystem::path chosen() { return h.root_dir / "out" / "logs.zip"; }
  // Answers the latest request. Without an argument it plays a user who picked chosen() and
  // creates the target there. Call it after the tap that opens the dialog, since the token comes
  // from that request.
  void answer(std::optional<tarvo::page::library::ExportOutcome> outcome = std::nullopt) {
    if (!outcome) {
      std::filesystem::create_directories(chosen().parent_path());
      auto target = tarvo::page::library::ExportTarget::create(chosen());
      ASSERT_TRUE(target);
      outcome.emplace(std::move(*target));
    }
    // Tokens count up from `next`, so the last one given is next - 1: after the first request
    // `next` is 2 and the answer goes under 1.
    exports.answers.emplace(exports.next - 1, std::move(*outcome));
  }
  // Leaves the page with the dialog open and unanswered, which is where the tests of this group
  // begin.
  void start() {
    make();
    select(Tab::Debug);
    ASSERT_TRUE(tap(page->debug.buttons[2]));
    ASSERT_TRUE(page->export_dialog_pending);
  }
  // Updates until the worker has answered.
  void finish() {
    // Both conditions are needed. Taking the dialog's answer ends the first wait, and the result
    // of the worker is a second wait on log_export_rx; stopping after the first would check the
    // toast too early.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page->update(h.state()));
      return !page->export_dialog_pending && !page->log_export_rx;
    }));
  }
  // The folder must exist, which answer() sees to when it creates a target. The order of the names
  // is whatever the directory iterator gives.
  std::vector<std::string> folder_entries() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(chosen().parent_path()))
      out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(SettingsExportTest, TheArchiveHoldsTheWeeksLogsTheTailAndTheReport) {
  TempDir logs;
  auto opened = tarvo_log::LogWriter::open(logs.path());
  ASSERT_TRUE(opened);
  // The page's environment reads this member through a callback, so it has to be in place by the
  // time the export runs.
  writer = *opened;
  using namespace std::chrono;
  const year_month_day today = tarvo_log::local_today();
  // Eleven day files, from eight days back to two days ahead, so that files lie beyond both ends
  // of the exported range. Adding days on sys_days carries over the ends of months and years.
  for (int d = -8; d <= 2; ++d)
    write_file(logs.path() / tarvo_log::day_file_name(year_month_day(sys_days(today) + days(d))),
               fmt::format("day {}\n", d));
  ASSERT_TRUE(writer->write("tail line"));
  start();
  ASSERT_EQ(exports.asked.size(), 1u);
  EXPECT_TRUE(std::regex_match(exports.asked[0], std::regex(R"(tarvo-logs-\d{8}-\d{6}\.zip)")))
      << exports.asked[0];
  // Touches are swallowed and back is refused while the dialog is open.
  EXPECT_TRUE(tap_at({0.5f, 0.5f}));
  EXPECT_TRUE(page->on_back_pressed(h.state()));
  answer();
  finish();
  ASSERT_EQ(h.toasts().size(), 1u);
  EXPECT_EQ(h.toasts()[0].text, "Exported");
  // Just the finished archive: no partial or temporary file stays beside it.
  EXPECT_THAT(folder_entries(), testing::ElementsAre("logs.zip"));

  // The reader gets the bare descriptor while fd keeps the ownership. fd is declared first and so
  // is closed after the reader is gone.
  platform::UniqueFd fd(::open(chosen().c_str(), O_RDONLY | O_CLOEXEC));
  auto zip = engine::ext::ZipReader::open(fd.get());
  ASSERT_TRUE(zip) << zip.error().one_line();
  std::vector<std::string> names;
  std::string crash;
  for (std::size_t i = 0; i < zip->members().size(); ++i) {
    names.push_back(zip->members()[i].name);
    // Every member's name is collected, but only the report is unpacked.
    if (zip->members()[i].name != "crash.txt") continue;
    ASSERT_TRUE(zip->read(i, 4096, [&](std::span<const char> c) -> support::Result<void> {
      // Appending keeps the text whole whether it arrives in one piece or in several.
      crash.append(c.data(), c.size());
      return {};
    }));
  }
  std::vector<std::string> expected;
  // Eight names: today, the six days before it and tomorrow. The files for -8, -7 and 2 were
  // written too, and finding one of them in the archive would fail the comparison.
  for (int d = -6; d <= 1; ++d)
    expected.push_back(tarvo_log::day_file_name(year_month_day(sys_days(today) + days(d))));
  expected.push_back("log-tail.txt");
  expected.push_back("crash.txt");
  EXPECT_THAT(names, testing::UnorderedElementsAreArray(expected));
  // The same four lines as in the report test: the version, the system, the time and the kind of
  // export.
  EXPECT_EQ(std::count(crash.begin(), crash.end(), '\n'), 4);
  EXPECT_THAT(crash, testing::StartsWith("DAVERA 0.8.4 (unknown)\n"));
  // With the export over, back is no longer held by the page.
  EXPECT_FALSE(page->on_back_pressed(h.state()));
}

TEST_F(SettingsExportTest, FailuresAreShownAndLeaveNoFile) {
  struct Case {
    const char* name;
    // Takes the test as well as the environment, because one part of a failure can lie in the
    // fixture's members and another in the callbacks.
    std::function<void(SettingsExportTest&, SettingsEnv&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"no log writer", [](SettingsExportTest&, SettingsEnv&) {}, "log manager is unavailable"},
      {"the worker vanished",
       [](SettingsExportTest& t, SettingsEnv& e) {
         t.writer = nullptr;
         // Reports success but drops the function it was given. Whatever the worker's function
         // owned is destroyed with it, so the page finds its channel closed with no result in it.
         e.start_thread = [](std::move_only_function<void()>) -> support::Result<void> { return {}; };
       },
       "log export thread disconnected"},
      {"no thread to be had",
       [](SettingsExportTest&, SettingsEnv& e) {
         // The writer is null here too, yet the thread's error is the one shown: the missing
         // writer is noticed only once the worker runs.
         e.start_thread = [](std::move_only_function<void()>) -> support::Result<void> {
           return support::fail("failed to spawn thread: Resource temporarily unavailable");
         };
       },
       "failed to spawn thread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::clear_shown_dialog();
    writer = nullptr;
    // The callbacks read the fixture's members when they are called, so a case may change `writer`
    // after the environment is built. The environment's own fields have to be changed before it is
    // moved into make().
    auto e = env();
    c.arrange(*this, e);
    make(std::move(e));
    select(Tab::Debug);
    tap(page->debug.buttons[2]);
    // The token goes on counting from case to case, because the fake dialog outlives each page;
    // answer() follows it by itself.
    answer();
    finish();
    EXPECT_THAT(dialog_text(), HasSubstr("Failed to export logs"));
    EXPECT_THAT(dialog_text(), HasSubstr(c.message));
    // answer() had created the folder and the target, so an empty listing means the target was
    // taken away again.
    EXPECT_TRUE(folder_entries().empty());
    EXPECT_FALSE(page->on_back_pressed(h.state()));
  }
}

TEST_F(SettingsExportTest, ACancelOrAnErrorEndsTheWaitAtOnce) {
  start();
  answer(tarvo::page::library::ExportCancelled{});
  // One update is enough, with no finish(), since no worker is started for a cancel.
  update();
  EXPECT_FALSE(page->export_dialog_pending);
  EXPECT_FALSE(h.dialog());
  tap(page->debug.buttons[2]);
  // The second tap opened a new dialog with token 2, and the error goes to that one; the cancel
  // under token 1 is already used up.
  answer(support::Error("cannot create the file", support::ErrorKind::PermissionDenied));
  update();
  EXPECT_FALSE(page->export_dialog_pending);
  EXPECT_THAT(dialog_text(), HasSubstr("cannot create the file"));
}

TEST_F(SettingsExportTest, PastTheDeadlineThePageStopsWaitingAndAbandonsItsToken) {
  start();
  // The deadline lies between the two steps: at 299 seconds the page still waits, and at 299 + 1.5
  // = 300.5 it has given up.
  h.advance(299);
  update();
  EXPECT_TRUE(page->export_dialog_pending);
  h.advance(1.5f);
  update();
  EXPECT_FALSE(page->export_dialog_pending);
  // The first and only request had token 1. Abandoning it tells the export slot that nobody will
  // take an answer for it.
  EXPECT_THAT(exports.abandoned, testing::ElementsAre(1u));
  draw();
  EXPECT_TRUE(tap(page->debug.buttons[0])) << "the page takes touches again";
  EXPECT_TRUE(config().chart_debug);
}

TEST_F(SettingsExportTest, AResumeWithNoAnswerTakenAsACancel) {
  start();
  // No answer was put into the fake, so the page comes back to a dialog that has nothing to say.
  // The next update ends the wait without any time passing and abandons the token as the deadline
  // does.
  ASSERT_TRUE(page->resume());
  update();
  EXPECT_FALSE(page->export_dialog_pending);
  EXPECT_THAT(exports.abandoned, testing::ElementsAre(1u));
}

// ---- Registration --------------------------------------------------------------------

TEST_F(SettingsActionsTest, RegisteringFlipsTheLabelOnlyWhenItWorked) {
  struct Case {
    const char* name;
    bool registered_before;
    // Applied to the fake after the page is made, so the fault hits the tap and not the first
    // query.
    std::function<void(platform::testing::FakeShellIntegration&)> arrange;
    bool registered_after;
    const char* error;  // null: no dialog
  };
  const Case cases[] = {
      {"register", false, [](auto&) {}, true, nullptr},
      {"unregister", true, [](auto&) {}, false, nullptr},
      {"xdg-mime missing", false, [](auto& s) { s.mime_present = false; }, false, "failed to run xdg-mime"},
      {"xdg-mime exits 1", false, [](auto& s) { s.mime_status = 1; }, false,
       "xdg-mime failed for x-scheme-handler/tarvo"},
      {"unregister cannot remove", true, [](auto& s) { s.fail_remove = true; }, true, "cannot remove"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::clear_shown_dialog();
    // A new fake for each case, so switches such as mime_present do not carry over. It has to be
    // set before make(), because env() copies the pointer.
    shell = std::make_shared<platform::testing::FakeShellIntegration>();
    if (c.registered_before) {
      // Done while the fake still works; with the fault already arranged this step itself would
      // fail.
      ASSERT_TRUE(tarvo::shell::register_shell_integration(true, *shell, exe));
    }
    make();
    ASSERT_EQ(page->shell_registered, c.registered_before);
    c.arrange(*shell);
    select(Tab::Debug);
    tap(page->debug.buttons[4]);
    // The tap just starts the job. The label may change only when its answer has been taken.
    settle();
    EXPECT_EQ(page->shell_registered, c.registered_after);
    if (c.error) {
      EXPECT_THAT(dialog_text(), HasSubstr("Failed to update Explorer integration"));
      EXPECT_THAT(dialog_text(), HasSubstr(c.error));
      // A failed registration has to take back the entries it wrote. A failed removal is left out
      // of this check, as its entries are still there by design of the case.
      if (!c.registered_before) {
        EXPECT_TRUE(shell->entries.empty()) << "no half registration stays";
      }
    } else {
      EXPECT_FALSE(h.dialog());
    }
  }
}

TEST_F(SettingsActionsTest, TheRegistrationRowTakesNoTapBeforeTheFirstAnswer) {
  // Made directly and not through make(), which would settle and so take the first answer that has
  // to stay out here.
  page = std::make_unique<SettingsPage>(engine::SharedTexture(), engine::SharedTexture(), env());
  page->tabs.selected = static_cast<std::uint64_t>(Tab::Debug);
  // Drawn once so that the button has a quad to aim at.
  draw();
  EXPECT_FALSE(page->shell_registered);
  page->shell_task.reset();  // the answer is never taken
  // The task was dropped above, so a task that exists after this tap could only be one that the
  // tap had started.
  EXPECT_FALSE(tap(page->debug.buttons[4]));
  EXPECT_FALSE(page->shell_task) << "no registration started";
}

TEST(SettingsRegistration, NoExecutableIsAnError) {
  platform::testing::FakeShellIntegration shell;
  // The path of the program goes into the entry, so without it there is nothing to register, and
  // the question below is answered with no and not with an error.
  auto done = tarvo::shell::register_shell_integration(true, shell, std::nullopt);
  ASSERT_FALSE(done);
  EXPECT_THAT(done.error().one_line(), HasSubstr("failed to get current exe"));
  EXPECT_FALSE(tarvo::shell::is_shell_integration_registered(shell, std::nullopt));
}

// Stand-in xdg-mime programs given by path, over the real desktop-entry folder.
TEST(SettingsRegistration, TheQueryAsksTheGivenXdgMime) {
  TempDir dir;
  // The scripts ignore their arguments and give the same answer to any question. The owner's
  // execute permission is set because a plain new file could not be run.
  const auto script = [&](const char* name, const char* body) {
    const auto path = dir.path() / name;
    write_file(path, std::string("#!/bin/sh\n") + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  };
  const std::filesystem::path exe = "/opt/tarvo/tarvo";
  struct Case {
    const char* name;
    std::string program;
    bool registered;
  };
  // The first case is the only one that counts as registered: the program has to run, succeed and
  // name tarvo.desktop. A failing or missing program means no.
  const Case cases[] = {
      {"answers tarvo.desktop", script("answers", "echo tarvo.desktop"), true},
      {"answers another entry", script("other", "echo firefox.desktop"), false},
      {"exits 1", script("fails", "exit 1"), false},
      {"missing", (dir.path() / "none").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The path that does not exist keeps the desktop's real database tool out, and data_home keeps
    // the entries inside the temporary folder.
    auto shell = platform::make_xdg_shell_integration(
        {.xdg_mime = c.program, .update_desktop_database = "/nonexistent", .data_home = dir.path() / "data"});
    // Every case writes the same correct entry, so the results differ by the answer of the program
    // alone.
    ASSERT_TRUE(shell->write_entry(tarvo::shell::kLinkEntry, tarvo::shell::link_entry_text(exe)));
    EXPECT_EQ(tarvo::shell::is_shell_integration_registered(*shell, exe), c.registered);
    // Another executable's entry is not ours, whatever xdg-mime says.
    EXPECT_FALSE(tarvo::shell::is_shell_integration_registered(*shell, "/usr/games/other"));
  }
}

// The arguments of an entry's Exec= line as a desktop reads them: the string value's
// escapes first, then the quoting of the arguments ("%%" stands for "%").
std::vector<std::string> exec_arguments(std::string_view entry) {
  // The 6 is the length of "\nExec=". The entry needs such a line, and not as its first one,
  // because the search includes the line break before it.
  const auto start = entry.find("\nExec=") + 6;
  const std::string_view raw = entry.substr(start, entry.find('\n', start) - start);
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      value += raw[i];
      continue;
    }
    const char c = raw[++i];
    // Four letters stand for white space; any other character stands for itself, which turns a
    // doubled backslash into one. Four backslashes in the file thus become two here, and the
    // quoting pass below makes one of them.
    value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  std::vector<std::string> args;
  std::string arg;
  // `any` records that an argument has begun, even an empty one: a pair of quotes gives an empty
  // argument, while several spaces in a row give none.
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Tested before the quote itself, so an escaped quote is added to the text and does not end
    // the quoted part.
    if (quoted && c == '\\' && i + 1 < value.size()) {
      arg += value[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) args.push_back(std::exchange(arg, {}));
      any = false;
    } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
      // Adds the second of the two signs and skips the first, so "100%%" reads as "100%". A single
      // sign, as in "%u", falls through to the last branch and stays.
      arg += value[++i];
      any = true;
    } else {
      arg += c;
      any = true;
    }
  }
  // The last argument has no space after it to push it.
  if (any) args.push_back(arg);
  return args;
}

// The real xdg-mime and desktop-file-validate over a temporary data and config home.
TEST(SettingsRegistration, EndToEndWithTheDesktopTools) {
  // Both tools are needed, so a machine that lacks either one skips the test and does not fail it.
  if (::access("/usr/bin/xdg-mime", X_OK) != 0 || ::access("/usr/bin/desktop-file-validate", X_OK) != 0)
    GTEST_SKIP() << "xdg-utils or desktop-file-utils not installed";
  TempDir dir;
  const auto data_home = dir.path() / "data", config_home = dir.path() / "config";
  std::filesystem::create_directories(config_home);
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
  // A space, a dollar sign, a percent sign, a quote and a final backslash each need their own
  // treatment in an Exec line. The path is only written into the entries, so no such file has to
  // exist.
  const std::filesystem::path exe = dir.path() / "odd $dir 100%" / "tar\"vo\\";
  // Made after the XDG variables are set, so the real tools work in the temporary homes and not in
  // the user's own.
  auto shell = platform::make_xdg_shell_integration();
  ASSERT_TRUE(tarvo::shell::register_shell_integration(true, *shell, exe));
  EXPECT_TRUE(tarvo::shell::is_shell_integration_registered(*shell, exe));
  for (auto entry : {tarvo::shell::kLinkEntry, tarvo::shell::kImportEntry}) {
    const auto path = data_home / "applications" / std::string(entry);
    auto ran = platform::run(std::vector<std::string>{"/usr/bin/desktop-file-validate", path.string()});
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->status, 0) << entry << ": " << ran->output;
  }
  auto import = shell->read_entry(tarvo::shell::kImportEntry);
  // Two levels: the read can fail, and a read that worked can still find no entry.
  ASSERT_TRUE(import && *import);
  EXPECT_THAT(**import, HasSubstr(" %f\n"));
  EXPECT_THAT(**import, HasSubstr("MimeType=application/zip;\n"));
  // The Exec line reads back as the one path, through the desktop-entry unquoting.
  auto link = shell->read_entry(tarvo::shell::kLinkEntry);
  ASSERT_TRUE(link && *link);
  // The whole path must come back as one argument. The link entry ends with "%u" for an address
  // and the import entry with "%f" for a file.
  EXPECT_THAT(exec_arguments(**link), testing::ElementsAre(exe.string(), "%u"));
  EXPECT_THAT(exec_arguments(**import), testing::ElementsAre(exe.string(), "%f"));
  ASSERT_TRUE(tarvo::shell::register_shell_integration(false, *shell, exe));
  EXPECT_FALSE(tarvo::shell::is_shell_integration_registered(*shell, exe));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
}

// ---- Staff list ----------------------------------------------------------------------

std::string staff_doc(std::string_view roles_extra = "", std::string_view skip_role = "",
                      std::string_view skip_language = "") {
  // Seven roles with the one name A, then thirteen languages that each list their own tag. The
  // extra text lands between the two at the top level, so a repeated role in it becomes a
  // duplicate key. The skip arguments leave out one role or one language.
  std::string out;
  for (const char* role :
       {"development", "operations", "documentation", "art", "music", "audio", "community"})
    if (role != skip_role) out += fmt::format("{}:\n  - A\n", role);
  out += roles_extra;
  out += "localization:\n";
  for (const char* lang : {"en-US", "fr-FR", "de-DE", "id-ID", "ja-JP", "ko-KR", "pl-PL", "pt-BR", "ru-RU",
                           "th-TH", "zh-TW", "tr-TR", "vi-VN"})
    if (lang != skip_language) out += fmt::format("  {}: [{}]\n", lang, lang);
  return out;
}

TEST(SettingsStaffList, RolesJoinedInDocumentOrderAndLanguagesUnderTheirHeadings) {
  // A role that the reader does not know is passed over and does not fail the read.
  auto staff = read_staff_list(staff_doc("ninth-role:\n  - ignored\n"));
  ASSERT_TRUE(staff) << staff.error().one_line();
  EXPECT_EQ(staff->art, "A");
  std::string doc = staff_doc();
  // The 19 is the length of the text being replaced, and the 11 below likewise. The inline form of
  // a list has to read the same as the one with dashes.
  doc.replace(doc.find("development:\n  - A\n"), 19, "development: [b, A, b]\n");
  doc.replace(doc.find("art:\n  - A\n"), 11, "art: []\n");
  auto ordered = read_staff_list(doc);
  ASSERT_TRUE(ordered) << ordered.error().one_line();
  // The names keep the document's order and their repeats: nothing is sorted or merged.
  EXPECT_EQ(ordered->development, "b, A, b");
  // An empty list is allowed and gives empty text; a role that is absent altogether is an error.
  EXPECT_EQ(ordered->art, "");
  // Each language has its heading, then its names, with a blank line between languages. The last
  // one is followed by no line break, as the check for the ending shows.
  EXPECT_THAT(ordered->localization,
              testing::StartsWith("English (en-US)\nen-US\n\nFrench (fr-FR)\nfr-FR\n\n"));
  EXPECT_THAT(ordered->localization, testing::EndsWith("\n\nVietnamese (vi-VN)\nvi-VN"));
}

TEST(SettingsStaffList, MissingKeysFailTheRead) {
  // The error names the key that was not found; for an empty document that is the first role.
  EXPECT_THAT(read_staff_list("").error().one_line(), HasSubstr("development"));
  EXPECT_THAT(read_staff_list(staff_doc("", "audio")).error().one_line(), HasSubstr("audio"));
  EXPECT_THAT(read_staff_list(staff_doc("", "", "th-TH")).error().one_line(), HasSubstr("th-TH"));
  // The extra "art" comes after the regular one, and the reader refuses the document without
  // choosing between them.
  EXPECT_THAT(read_staff_list(staff_doc("art: [X]\n")).error().one_line(), HasSubstr("duplicate"));
}

TEST(SettingsStaffList, TheShippedDocumentReadsAndFillsTheAboutText) {
  auto shipped = read_staff_list(embedded_staff_document());
  ASSERT_TRUE(shipped) << shipped.error().one_line();
  const std::string about = about_content(*shipped);
  EXPECT_THAT(about, testing::StartsWith("Tarvo v0.8.4 (unknown)\n"));
  // The names are taken from the list that was read, so an edit of the shipped document does not
  // break this check.
  EXPECT_THAT(about, HasSubstr("Development\n" + shipped->development + "\n"));
  EXPECT_THAT(about, HasSubstr("Localization\nEnglish (en-US)\n"));
}

TEST_F(SettingsActionsTest, TheAboutTabReadsTheStaffListOnceAndGrowsWhenNarrow) {
  make();
  auto ui = h.ui();
  const auto wide = page->render_about(ui, 1.67f);
  // Drawing the tab is what loads the list.
  EXPECT_TRUE(staff_list_loaded());
  const auto narrow = page->render_about(ui, 0.6f);
  // The narrow text wraps into more lines, so the returned height has to follow the width.
  EXPECT_GT(narrow.y, wide.y);
  // Both calls return the same object, so the list is held and not read again.
  EXPECT_EQ(&staff_list(), &staff_list());
}

}  // namespace
}  // namespace settings_test

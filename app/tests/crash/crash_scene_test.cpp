// The crash screen without a display: its buttons, the export into the data folder and
// every way an export can end, with the real log writer over a temporary folder.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/client/client.h"
#include "service/client/session.h"
#include "app/common_l10n.h"
#include "app/crash.h"
#include "app/testing/ui_fixture.h"
#include "engine/fs.h"
#include "engine/log_export.h"
#include "log/log.h"
#include "support/runtime.h"
#include "crash/files.h"
#include "support/testing/temp_dir.h"
#include "ui/message.h"
#include "ui/testing/ui_audio.h"

namespace {

namespace fs = std::filesystem;
using crashtest::mode_of;
using support::testing::read_file;
using tarvo::crash::CrashScene;
using ::testing::HasSubstr;

const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

// Expected texts are looked up by key at run time, so the checks follow the wording of the
// language in use and hold none of it themselves.
std::string tr(const char* key) { return tarvo::common::module_l10n().format(key).str(); }

// Every entry of the archive by name.
std::map<std::string, std::string> read_archive(const fs::path& path) {
  // Entries are loaded by a coroutine, which needs a running executor. The get() below blocks this
  // thread, so the runtime's own threads have to do the work.
  support::Runtime runtime;
  auto guard = runtime.enter();
  const std::string bytes = read_file(path);
  auto zip =
      support::must(engine::fs::ZipFileSystem::open(engine::fs::Bytes(bytes.begin(), bytes.end())), "zip");
  std::map<std::string, std::string> out;
  for (const std::string& name : support::must(zip.list_root(), "list")) {
    auto data = asio::co_spawn(runtime.executor(), zip.load_file(name), asio::use_future).get();
    const auto& b = support::must(data, "entry");
    out[name] = std::string(b.begin(), b.end());
  }
  return out;
}

// An empty folder is passed because the file name alone is wanted. Using the logger's own naming
// keeps the expected entry names in step with the files it writes.
std::string day_file(std::chrono::system_clock::time_point when) {
  return tarvo_log::log_file_path("", when).filename().string();
}

// 2026-12-15 12:00:00 UTC: the archive's name and the report's time.
constexpr std::chrono::sys_seconds kNoon{std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} +
                                         std::chrono::hours(12)};

// Drives a crash scene through enter, render, touch and update, as a frame loop would. Scene time
// is the hand-moved `now`, the export's time stamp is fixed at kNoon, and the log days come from
// the real clock. Toasts are shared by the whole process, so they are cleared before and after
// each test.
class CrashSceneTest : public ::testing::Test {
 protected:
  CrashSceneTest() {
    ui::reset_messages_for_tests();
    // The writer dates its lines by the real clock, as the export picks its days by it.
    writer = support::must(tarvo_log::LogWriter::open(logs()), "log writer");
  }
  ~CrashSceneTest() override { ui::reset_messages_for_tests(); }

  fs::path logs() const { return dir.path() / "data" / "logs"; }
  fs::path exports() const { return logs() / "exports"; }

  // The defaults of a working export; tests replace single fields before handing them to make().
  // The writer is fetched through a callback, so one case can answer null there. The callback
  // holds `this`, so the options must not outlive the fixture.
  CrashScene::Options options() {
    CrashScene::Options o;
    o.writer = [this] { return writer; };
    o.now = [] { return kNoon; };
    o.data_root = dir.path().string();
    return o;
  }

  // Tests read the button rects after the render done here. EXPECT is used because an ASSERT
  // cannot return from a function that gives back a value.
  std::unique_ptr<CrashScene> make(CrashScene::Options o) {
    auto scene = std::make_unique<CrashScene>(tarvo_log::CrashInfo{"boom", "the report"}, std::move(o));
    EXPECT_TRUE(scene->enter(clock, std::nullopt));
    render(*scene);
    return scene;
  }

  void render(CrashScene& scene) {
    ui::Ui ui = host.make_ui();
    ASSERT_TRUE(scene.render(clock, ui));
  }

  // A tap on the middle of `rect`; every touch is the scene's.
  void tap(CrashScene& scene, ui::Rect rect) {
    // Half the size is added to the corner: a rect at x 0.2 with w 0.4 is tapped at x 0.4.
    const framework::Vec2 p{rect.x + rect.w / 2, rect.y + rect.h / 2};
    // Both phases carry the same touch id, 1, so they make up one finger going down and up.
    for (auto phase : {framework::TouchPhase::Started, framework::TouchPhase::Ended}) {
      auto handled = scene.touch(clock, framework::Touch{1, phase, p, static_cast<float>(now)});
      // Two checks: first that the call did not fail, then that the scene claimed the touch.
      ASSERT_TRUE(handled);
      EXPECT_TRUE(*handled);
    }
    // Moves scene time on, so two taps never carry the same time: the first is stamped 0, the
    // second 0.5.
    now += 0.5;
    render(scene);
  }

  // Updates until the export has ended (the thread reports within moments).
  void finish(CrashScene& scene) {
    // Real time, not `now`: the export runs on a real thread, which the hand-moved clock does not
    // drive. The limit turns a hang into a failed test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scene.exporting() && std::chrono::steady_clock::now() < deadline) {
      ASSERT_TRUE(scene.update(clock));
      if (scene.exporting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(scene.exporting()) << "the export never ended";
  }

  std::vector<fs::path> exported() const {
    std::vector<fs::path> out;
    std::error_code ec;
    // With an error code a missing folder yields no entries instead of throwing, so "nothing
    // exported yet" is an empty list.
    for (const auto& e : fs::directory_iterator(exports(), ec)) out.push_back(e.path());
    return out;
  }

  // Declared first, so destroyed last: the writer's folder is still there when the fixture lets go
  // of the writer.
  support::testing::TempDir dir;
  tarvo::testing::HeadlessUi host;
  double now = 0;
  // Reads `now` through `this` at each query, so tap() moves the scene's clock just by adding to
  // the field.
  engine::TimeManager clock = engine::TimeManager::manual([this] { return now; });
  std::shared_ptr<tarvo_log::LogWriter> writer;
};

TEST_F(CrashSceneTest, ExportWritesThePrivateArchiveAndShowsWhereItLies) {
  ASSERT_TRUE(writer->write("a line of today"));
  auto scene = make(options());
  tap(*scene, scene->export_rect());
  EXPECT_TRUE(scene->exporting());
  EXPECT_EQ(scene->status(), tr("crash-exporting"));
  finish(*scene);

  const auto files = exported();
  ASSERT_EQ(files.size(), 1u);
  std::tm local{};
  const std::time_t t = std::chrono::system_clock::to_time_t(kNoon);
  // The archive is named in local time although kNoon is given in UTC. On a machine set to UTC the
  // name is tarvo-crash-20261215-120000.zip; elsewhere the hour, and perhaps the day, differs.
  localtime_r(&t, &local);
  char name[64];
  std::strftime(name, sizeof name, "tarvo-crash-%Y%m%d-%H%M%S.zip", &local);
  EXPECT_EQ(files[0].filename(), name);
  // Readable and writable by the owner alone, as logs are private; the folder likewise admits the
  // owner alone.
  EXPECT_EQ(mode_of(files[0]), 0600u);
  EXPECT_EQ(mode_of(exports()), 0700u);
  EXPECT_EQ(scene->status(), tr("crash-exported") + "\n" + files[0].string());
  const auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, ui::MessageKind::Ok);

  const auto entries = read_archive(files[0]);
  const std::string today = day_file(std::chrono::system_clock::now());
  ASSERT_TRUE(entries.contains(today)) << today;
  EXPECT_EQ(entries.at(today), "a line of today\n");
  EXPECT_THAT(entries.at("log-tail.txt"), HasSubstr("a line of today\n"));
  EXPECT_EQ(entries.at("crash.txt"), tarvo::crash::crash_report_text("boom", "the report", kNoon));

  // A second export in the same second takes the next free name.
  tap(*scene, scene->export_rect());
  finish(*scene);
  // Four characters are ".zip", so the counter lands before the extension:
  // tarvo-crash-20261215-120000-2.zip.
  std::string second = std::string(name).insert(std::string(name).size() - 4, "-2");
  EXPECT_EQ(scene->status(), tr("crash-exported") + "\n" + (exports() / second).string());
}

TEST_F(CrashSceneTest, FailuresShowTheirReasonAndLeaveNoFile) {
  struct Case {
    const char* what;
    std::function<void(CrashScene::Options&, const fs::path& exports)> arrange;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"the exports folder is a plain file",
       [](CrashScene::Options&, const fs::path& exports) {
         // The parent is made but a plain file takes the folder's place, so creating the folder
         // fails with "Not a directory".
         fs::create_directories(exports.parent_path());
         std::ofstream(exports) << "x";
       },
       tr("crash-export-failed") + ": cannot create "},
      {"logging never started",
       [](CrashScene::Options& o, const fs::path&) { o.writer = [] { return nullptr; }; },
       tr("crash-export-failed") + ": log manager is unavailable"},
      {"the export body fails",
       [](CrashScene::Options& o, const fs::path&) {
         o.body = [](tarvo_log::LogWriter&, int fd, std::string_view, std::span<const std::string>) {
           ::close(fd);
           return support::Result<void>(support::fail("disk full"));
         };
       },
       tr("crash-export-failed") + ": disk full"},
      {"the export body panics",
       [](CrashScene::Options& o, const fs::path&) {
         o.body = [](tarvo_log::LogWriter&, int fd, std::string_view,
                     std::span<const std::string>) -> support::Result<void> {
           ::close(fd);
           // A panic must end the export like a failure, without taking the test process down. The
           // status then carries no reason, which the exact comparison below checks.
           support::panic("export body panicked");
         };
       },
       tr("crash-export-failed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new root for each case, so the plain file of the first case cannot spoil the next ones.
    support::testing::TempDir root;
    CrashScene::Options o = options();
    o.data_root = root.path().string();
    const fs::path exports = root.path() / "data" / "logs" / "exports";
    c.arrange(o, exports);
    auto scene = make(std::move(o));
    tap(*scene, scene->export_rect());
    finish(*scene);
    ASSERT_TRUE(scene->status());
    // This message goes on with a path that differs per run, so its start and the system's reason
    // are checked apart. The other statuses must match in full.
    if (c.status.ends_with("cannot create ")) {
      EXPECT_THAT(*scene->status(), ::testing::StartsWith(c.status));
      EXPECT_THAT(*scene->status(), HasSubstr("Not a directory"));
    } else {
      EXPECT_EQ(*scene->status(), c.status);
    }
    std::error_code ec;
    // The folder may be a plain file or may never have been made, depending on the case; emptiness
    // matters just where it exists.
    if (fs::is_directory(exports)) {
      EXPECT_TRUE(fs::is_empty(exports, ec)) << "an incomplete archive is left";
    }
    EXPECT_TRUE(ui::toasts_for_tests().empty());
  }
}

TEST_F(CrashSceneTest, ExportWhileExportingDoesNothingAndExitEndsAtOnce) {
  // A body that holds the export open until the test lets it go.
  auto release = std::make_shared<std::promise<void>>();
  // A shared future can be copied into the body, which a plain one cannot.
  auto released = release->get_future().share();
  // Counted on the export's thread and read on the test's, hence atomic.
  auto calls = std::make_shared<std::atomic<int>>(0);
  CrashScene::Options o = options();
  o.body = [released, calls](tarvo_log::LogWriter&, int fd, std::string_view, std::span<const std::string>) {
    ++*calls;
    released.wait();
    ::close(fd);
    return support::Result<void>{};
  };
  std::vector<int> exits;
  tarvo::crash::set_exit_hook([&exits] { exits.push_back(1); });
  auto scene = make(std::move(o));
  tap(*scene, scene->export_rect());
  tap(*scene, scene->export_rect());
  ASSERT_TRUE(scene->update(clock));
  EXPECT_TRUE(scene->exporting());
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));

  tap(*scene, scene->exit_rect());  // the export still runs
  // The exit is handed out once: the next call gives None again, and the hook has run a single
  // time.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::Exit>(scene->next_scene(clock)));
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
  EXPECT_EQ(exits.size(), 1u);
  // The hook refers to the local `exits`, so it is removed before that goes out of scope.
  tarvo::crash::set_exit_hook({});
  release->set_value();
  finish(*scene);
  EXPECT_EQ(calls->load(), 1);
}

TEST_F(CrashSceneTest, AFailedCleanUpIsLogged) {
  tarvo_log::LogCapture capture;
  CrashScene::Options o = options();
  // The body leaves a folder where the archive was, which unlink cannot remove.
  o.body = [this](tarvo_log::LogWriter&, int fd, std::string_view, std::span<const std::string>) {
    ::close(fd);
    for (const auto& e : fs::directory_iterator(exports())) {
      fs::remove(e.path());
      fs::create_directory(e.path());
      // Something inside keeps the folder from being removed even by a call that accepts empty
      // folders.
      fs::create_directory(e.path() / "inside");
    }
    return support::Result<void>(support::fail("broken"));
  };
  auto scene = make(std::move(o));
  tap(*scene, scene->export_rect());
  finish(*scene);
  // The player sees the body's error; the failed removal goes to the log alone.
  EXPECT_EQ(scene->status(), tr("crash-export-failed") + ": broken");
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "failed to delete incomplete crash export: "));
}

// The session's tokens never leave in an export: a day file holding both (one of them
// across the boundary between two reads), the tail and the report.
TEST_F(CrashSceneTest, TheSessionsTokensAreRedacted) {
  const std::string access = "acc3ss-t0ken-1234567890abcdefghijklmnopqrstuv";
  const std::string refresh = "r3fresh-t0ken-0987654321zyxwvutsrqponmlkjihg";
  // Ten bytes short of a full read, so the first ten characters of the token end one read and the
  // other 34 begin the next. Redacting each read by itself would miss it.
  std::string day(engine::kExportReadChunk - 10, 'a');
  day += refresh;  // split by the end of the first read
  day += "\nmiddle " + access + " end\n";
  // Yesterday's file, because the writer appends to today's; this one keeps exactly the bytes put
  // here.
  const std::string day_name = day_file(std::chrono::system_clock::now() - std::chrono::hours(24));
  std::ofstream(logs() / day_name, std::ios::binary) << day;
  ASSERT_TRUE(writer->write("tail with " + access));

  // Each run exports to its own root, so the loop below finds one archive. The logs still come
  // from the fixture's folder, through the writer. The scene is built by hand to put a token in
  // the summary.
  const auto export_once = [&] {
    support::testing::TempDir root;
    CrashScene::Options o = options();
    o.data_root = root.path().string();
    auto scene =
        std::make_unique<CrashScene>(tarvo_log::CrashInfo{"boom " + refresh, "report"}, std::move(o));
    EXPECT_TRUE(scene->enter(clock, std::nullopt));
    render(*scene);
    tap(*scene, scene->export_rect());
    finish(*scene);
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(root.path() / "data" / "logs" / "exports"))
      entries = read_archive(e.path());
    return entries;
  };

  // Logged out: everything as it was.
  const auto plain = export_once();
  // Shows that the tokens do reach the archive when nobody is logged in. Without this, the later
  // checks for their absence could pass on an export that dropped the lines.
  EXPECT_EQ(plain.at(day_name), day);
  EXPECT_THAT(plain.at("log-tail.txt"), HasSubstr(access));

  tarvo::client::AUTH_SESSION.store(
      tarvo::client::AuthSession::make(tarvo::client::TokenPair{access, refresh}));
  tarvo::client::ACCESS_TOKEN.store(std::make_shared<const std::string>(access));
  const auto redacted = export_once();
  // The session is global to the process, so it is cleared before the checks and does not leak
  // into other tests.
  tarvo::client::AUTH_SESSION.store(nullptr);
  tarvo::client::ACCESS_TOKEN.store(nullptr);

  // Each token occurs once in the day file, so replacing the first match is enough. Comparing the
  // whole text also proves that nothing around the tokens was lost.
  std::string want = day;
  for (const std::string* secret : {&refresh, &access})
    want.replace(want.find(*secret), secret->size(), "<redacted>");
  EXPECT_EQ(redacted.at(day_name), want);
  for (const auto& [name, bytes] : redacted) {
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr(access))) << name;
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr(refresh))) << name;
  }
  EXPECT_THAT(redacted.at("log-tail.txt"), HasSubstr("tail with <redacted>\n"));
  EXPECT_THAT(redacted.at("crash.txt"), HasSubstr("summary=boom <redacted>\n"));
}

}  // namespace

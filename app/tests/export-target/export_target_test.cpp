// Export targets: the save dialog runs off the window thread, each request takes only its
// own answer, and the chosen file keeps its bytes until the exporter commits.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/page/library/export_target.h"
#include "l10n/global.h"
#include "ui/input.h"
#include "ui/message.h"
#include "platform/fd.h"
#include "support/runtime.h"
#include "support/testing/eventually.h"
#include "support/testing/scoped_env.h"
#include "support/testing/temp_dir.h"

namespace {

namespace lib = tarvo::page::library;

// A file that cannot be opened reads as an empty text, so compare with the expected bytes and not
// only with other reads.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes through the target's own descriptor, as an exporter does, and expects one call to take
// all the bytes. The ASSERT leaves only this helper, not the test that called it.
void write_all(const lib::ExportTarget& target, std::string_view bytes) {
  ASSERT_EQ(::write(target.fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Files in the folder besides the ones named.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted to allow comparing whole lists.
  std::sort(out.begin(), out.end());
  return out;
}

// A home folder below `root` whose user-dirs.dirs names its "Downloads", which exists: the
// folder returned.
std::filesystem::path make_home(const std::filesystem::path& root) {
  const auto home = root / "home";
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directories(home / "Downloads");
  // `$HOME` is written as it stands, for the reader of the file to resolve. The stream is a
  // temporary, so the file is closed before the function returns.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  return home / "Downloads";
}

// A dialog stand-in that answers each run from a queue, waiting while the queue is empty.
struct ScriptedDialog {
  // What a dialog program leaves behind: its printed path and its exit status. In these tests 0
  // means chosen, 1 cancelled and 5 a failure.
  struct Answer {
    std::string output;
    int status;
  };
  // Guards both lists, since runs come from the runtime's blocking threads while the test adds
  // answers.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Answer> answers;
  std::vector<std::vector<std::string>> runs;

  ui::ProgramRunner runner() {
    return [this](const std::vector<std::string>& argv) -> support::Result<ui::DialogRun> {
      std::unique_lock lock(mutex);
      // Recorded before the wait, so a count above zero means a dialog is open even though it has
      // not been answered. The wait lets go of the lock, which `answer` needs.
      runs.push_back(argv);
      cv.wait(lock, [&] { return !answers.empty(); });
      Answer a = answers.front();
      // Taken out under the same lock, so one answer serves one run. Answers leave in the order
      // they were queued, but which waiting run gets the next is not fixed.
      answers.erase(answers.begin());
      return ui::DialogRun{a.output, a.status};
    };
  }
  void answer(std::string output, int status) {
    {
      std::lock_guard lock(mutex);
      answers.push_back({std::move(output), status});
    }
    // Wakes all the waiting runs; those that find the queue empty go back to waiting.
    cv.notify_all();
  }
  // Until every queued answer has been taken by a run.
  void wait_taken() {
    (void)support::testing::eventually([&] {
      std::lock_guard lock(mutex);
      return answers.empty();
    });
  }
  std::size_t run_count() {
    std::lock_guard lock(mutex);
    return runs.size();
  }
};

class ExportTargetTest : public ::testing::Test {
 protected:
  // The runtime is entered before a test body can pick a file. The runner and the messages outlive
  // a single test, so both are set afresh here.
  ExportTargetTest() : entered(runtime.enter()) {
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    ui::set_program_runner_for_tests(dialog.runner());
    ui::reset_messages_for_tests();
  }
  ~ExportTargetTest() override {
    // Two answers free up to two runs still waiting. The runtime is destroyed before `dialog`,
    // whose lock and queue those runs use.
    dialog.answer("", 1);  // lets a dialog still waiting end
    dialog.answer("", 1);
    ui::set_program_runner_for_tests({});
  }
  std::optional<lib::ExportOutcome> wait_for(lib::ExportToken token) {
    // `take_export_file` gives an outcome only once, so the poll must keep what it took. An empty
    // result means that none came in time.
    std::optional<lib::ExportOutcome> o;
    (void)support::testing::eventually([&] { return (o = lib::take_export_file(token)).has_value(); });
    return o;
  }
  std::string chosen(const char* name) const { return (dir.path() / name).string(); }

  support::testing::TempDir dir;
  // The player's own folders, apart from the folder the tests list, set before the
  // runtime's threads start.
  support::testing::TempDir user;
  std::filesystem::path downloads = make_home(user.path());
  support::testing::ScopedEnv home{"HOME", (user.path() / "home").string()};
  // Unset, so that a value from the surroundings cannot lead the lookup away from the `.config`
  // folder made under the test's home.
  support::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
  ScriptedDialog dialog;
  support::Runtime runtime;
  support::Runtime::EnterGuard entered;
};

TEST_F(ExportTargetTest, EachOutcomeReachesItsRequestWhileFramesGoOn) {
  const auto token = lib::pick_export_file("charts.zip");
  // The dialog is open on the blocking pool; the window thread polls and gets nothing.
  (void)support::testing::eventually([&] { return dialog.run_count() != 0; });
  ASSERT_EQ(dialog.run_count(), 1u);
  // Neither call waits: while the dialog is open there is nothing pending and nothing to take, and
  // the calling thread goes on.
  EXPECT_FALSE(lib::export_file_pending(token));
  EXPECT_FALSE(lib::take_export_file(token));
  const auto& argv = dialog.runs[0];
  EXPECT_EQ(argv, (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                            "--title=Select export location",
                                            "--filename=" + (downloads / "charts.zip").string()}));
  // The program ends its output with a newline, which must not become part of the chosen path.
  dialog.answer(chosen("out.zip") + "\n", 0);
  auto outcome = wait_for(token);
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(std::holds_alternative<lib::ExportTarget>(*outcome));
  EXPECT_EQ(std::get<lib::ExportTarget>(*outcome).chosen_path(), chosen("out.zip"));
  EXPECT_FALSE(lib::take_export_file(token)) << "taken once";

  struct Case {
    const char* what;
    int status;
    bool cancelled;
  } cases[] = {{"cancel", 1, true}, {"failure", 5, false}};
  // With the same empty output, only the status tells a cancelled dialog from a failed one, and
  // the failure names the status.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto t = lib::pick_export_file("x.zip");
    dialog.answer("", c.status);
    auto o = wait_for(t);
    ASSERT_TRUE(o);
    if (c.cancelled) {
      EXPECT_TRUE(std::holds_alternative<lib::ExportCancelled>(*o));
    } else {
      ASSERT_TRUE(std::holds_alternative<support::Error>(*o));
      EXPECT_NE(std::get<support::Error>(*o).one_line().find("status 5"), std::string::npos);
    }
  }
}

TEST_F(ExportTargetTest, NoDialogProgramNamesBoth) {
  // Whichever program is asked for is reported as not found, so the request runs out of choices
  // and the error has to name both.
  ui::set_program_runner_for_tests([](const std::vector<std::string>&) -> support::Result<ui::DialogRun> {
    return support::fail("not found", support::ErrorKind::NotFound);
  });
  auto o = wait_for(lib::pick_export_file("x.zip"));
  ASSERT_TRUE(o);
  ASSERT_TRUE(std::holds_alternative<support::Error>(*o));
  const std::string message = std::get<support::Error>(*o).message();
  EXPECT_NE(message.find("zenity or kdialog"), std::string::npos) << message;
}

TEST_F(ExportTargetTest, AnExistingFileKeepsItsBytesUntilTheCommit) {
  const auto path = dir.path() / "old.zip";
  std::ofstream(path) << "the player's file";
  const auto token = lib::pick_export_file("old.zip");
  dialog.answer(path.string(), 0);
  auto o = wait_for(token);
  ASSERT_TRUE(o);
  // Moved out of the outcome: from here `target` owns the temporary file.
  auto target = std::move(std::get<lib::ExportTarget>(*o));
  EXPECT_EQ(read_file(path), "the player's file");
  // Being in the same folder, the temporary file does not have to cross file systems to take the
  // chosen file's place.
  EXPECT_EQ(target.temporary_path().parent_path(), path.parent_path());
  write_all(target, "new archive");
  EXPECT_EQ(read_file(path), "the player's file");
  ASSERT_TRUE(target.commit());
  EXPECT_EQ(read_file(path), "new archive");
  // The commit leaves the chosen name alone in the folder, with no temporary file beside it.
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"old.zip"}));
}

TEST_F(ExportTargetTest, TheDeleterAndADropRemoveOnlyTheTemporaryFile) {
  const auto path = dir.path() / "keep.zip";
  std::ofstream(path) << "keep";
  for (bool call_deleter : {true, false}) {
    SCOPED_TRACE(call_deleter ? "deleter" : "dropped");
    {
      // The inner block ends the target's life, so in the second round it is the destructor that
      // has to remove the file. In the first, the destructor runs after `discard` already did.
      auto target = lib::ExportTarget::create(path);
      ASSERT_TRUE(target);
      write_all(*target, "half an export");
      // The existing file and the temporary one.
      EXPECT_EQ(listing(dir.path()).size(), 2u);
      if (call_deleter) {
        ASSERT_TRUE(target->discard());
      }
    }
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"keep.zip"}));
    EXPECT_EQ(read_file(path), "keep");
  }
  // A folder that is not there: the error, no file.
  EXPECT_FALSE(lib::ExportTarget::create(dir.path() / "missing/x.zip"));
}

TEST_F(ExportTargetTest, TwoRequestsEachTakeOnlyTheirOwnAnswer) {
  const auto first = lib::pick_export_file("a.zip");
  dialog.answer(chosen("a.zip"), 0);
  // Finished before the other two begin, so the first answer can only belong to the first token.
  auto a = wait_for(first);
  const auto second = lib::pick_export_file("b.zip");
  const auto third = lib::pick_export_file("c.zip");
  dialog.answer(chosen("b.zip"), 0);
  dialog.answer(chosen("c.zip"), 0);
  // Asks whether outcomes are there without taking them, for up to 2000 rounds of 2 ms, about 4 s.
  for (int i = 0; i < 2000 && !(lib::export_file_pending(second) && lib::export_file_pending(third)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Which dialog answered which is the pool's business; each token sees one outcome.
  auto b = lib::take_export_file(second);
  auto c = lib::take_export_file(third);
  ASSERT_TRUE(a && b && c);
  // Two exports open at once must not write into the same temporary file.
  EXPECT_NE(std::get<lib::ExportTarget>(*b).temporary_path(),
            std::get<lib::ExportTarget>(*c).temporary_path());
  EXPECT_FALSE(lib::take_export_file(first));
  EXPECT_FALSE(lib::take_export_file(second));
}

TEST_F(ExportTargetTest, AnAbandonedRequestsAnswerRemovesItsTemporaryFile) {
  const auto waiting = lib::pick_export_file("late.zip");
  (void)support::testing::eventually([&] { return dialog.run_count() != 0; });
  // Given up while the dialog is still open, so its answer arrives with nobody to take it.
  lib::abandon_export_file(waiting);
  dialog.answer(chosen("late.zip"), 0);
  // The late answer must be used up before the next request starts; otherwise the new run could
  // take it from the queue.
  dialog.wait_taken();
  // The next exporter's request gets its own answer, never the late one.
  const auto next = lib::pick_export_file("next.zip");
  dialog.answer(chosen("next.zip"), 0);
  auto o = wait_for(next);
  ASSERT_TRUE(o);
  EXPECT_EQ(std::get<lib::ExportTarget>(*o).chosen_path(), chosen("next.zip"));
  // The late file is removed on another thread, so up to about 1 s is allowed for it. The one left
  // belongs to the target still held in `o`.
  for (int i = 0; i < 500 && listing(dir.path()).size() > 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(listing(dir.path()).size(), 1u) << "only the live request's temporary file";
  EXPECT_FALSE(lib::take_export_file(waiting));
}

TEST_F(ExportTargetTest, TheExportedToast) {
  lib::notify_exported();
  const auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Exported");
  EXPECT_EQ(toasts[0].kind, ui::MessageKind::Ok);
  // The toast stays for 2 s, measured between its own start and end.
  EXPECT_FLOAT_EQ(toasts[0].end - toasts[0].start, 2.0f);
}

// The real runner, with a stand-in zenity first on PATH.
TEST_F(ExportTargetTest, AStandInZenityOnThePath) {
  // An empty runner puts the real one back, which starts a program found on PATH.
  ui::set_program_runner_for_tests({});
  const auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  const auto answer = dir.path() / "picked.zip";
  {
    // The block closes the script before it is run; Linux refuses to execute a file that is still
    // open for writing.
    std::ofstream script(bin / "zenity");
    // Writes each argument on a line of its own for the check below, then prints the picked path
    // as the dialog's answer.
    script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << (dir.path() / "args").string()
           << "'; done\n"
           << "echo '" << answer.string() << "'\n";
  }
  std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
  const char* old = std::getenv("PATH");
  // Copied, because changing the variable may invalidate the pointer from `getenv`, which is also
  // null when PATH is unset.
  const std::string saved = old ? old : "";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  // Waits for the outcome while the changed PATH is in place, since the program is started from
  // another thread after the pick returns.
  auto o = wait_for(lib::pick_export_file("export.zip"));
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(o);
  ASSERT_TRUE(std::holds_alternative<lib::ExportTarget>(*o)) << std::get<support::Error>(*o).message();
  EXPECT_EQ(std::get<lib::ExportTarget>(*o).chosen_path(), answer);
  // The newline at the end makes the match cover the argument up to its end, so a longer file name
  // would not pass.
  EXPECT_NE(read_file(dir.path() / "args").find("--filename=" + (downloads / "export.zip").string() + "\n"),
            std::string::npos);
}

// The dialog starts in the player's own folder, not in ours (the program's folder, where the
// start puts the working folder): the download folder, else home, with the offered name.
TEST_F(ExportTargetTest, TheSaveDialogStartsInTheDownloadFolderElseHome) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string offered;
  };
  const std::string home_dir = (user.path() / "home").string();
  // The cases build on each other and must keep this order: the download folder stays gone for the
  // later ones, and the last also loses HOME.
  const std::vector<Case> cases{
      {"the download folder", [] {}, (downloads / "song.zip").string()},
      {"home once the download folder is gone", [&] { std::filesystem::remove(downloads); },
       home_dir + "/song.zip"},
      {"the name alone without a home", [] { ::unsetenv("HOME"); }, "song.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // The runner refers to these two by reference. The request is waited for in the same round,
    // and the next round installs a runner with its own.
    std::mutex lock;
    std::vector<std::vector<std::string>> runs;
    // zenity is not installed, kdialog is and is cancelled: both programs' arguments are seen.
    ui::set_program_runner_for_tests(
        [&](const std::vector<std::string>& argv) -> support::Result<ui::DialogRun> {
          std::lock_guard guard(lock);
          runs.push_back(argv);
          // A missing zenity leads on to kdialog, so one request shows how both are called.
          if (argv[0] == "zenity") return support::fail("not found", support::ErrorKind::NotFound);
          return ui::DialogRun{"", 1};
        });
    auto o = wait_for(lib::pick_export_file("song.zip"));
    ASSERT_TRUE(o);
    EXPECT_TRUE(std::holds_alternative<lib::ExportCancelled>(*o));
    std::lock_guard guard(lock);
    ASSERT_EQ(runs.size(), 2u);
    // For zenity the suggested path is the last argument, joined to its option; kdialog gets it as
    // an argument of its own.
    EXPECT_EQ(runs[0].back(), "--filename=" + c.offered);
    EXPECT_EQ(runs[1], (std::vector<std::string>{"kdialog", "--title", "Select export location",
                                                 "--getsavefilename", c.offered}));
  }
}

}  // namespace

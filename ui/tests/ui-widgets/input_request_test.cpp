/*
 * Exercises the text dialog and the file picker, whose answers wait in a slot until take_input or
 * take_file reads them. For text, request_input opens a dialog, input_dialog_keys or
 * input_dialog_touch edits or closes it, and the answer or the cancelled id is then taken once.
 * For files, request_file runs a dialog program through a replaceable runner on a pool thread, and
 * a failure surfaces at the next input_dialog_keys call. Dialog, slots and runner outlive a single
 * test, so they are reset around each one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "log/log.h"
#include "ui/file_slot.h"
#include "l10n/global.h"
#include "l10n/langid.h"
#include "ui/input.h"
#include "ui/message.h"
#include "framework/context.h"
#include "support/runtime.h"
#include "support/testing/scoped_env.h"
#include "support/testing/temp_dir.h"

namespace {

using framework::KeyCode;
using namespace ui;

class TextRequests : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    reset_requests_for_tests();
  }
  void TearDown() override {
    reset_requests_for_tests();
    UiTest::TearDown();
  }

  // One frame of keyboard: the characters in typing order and the keys that went down.
  void keys(std::u32string typed, std::vector<KeyCode> pressed = {}) {
    // The dialog reads its input from this shared context, so the helper fills it, runs one dialog
    // step and empties it again. Left in place, the same characters and keys would count once more
    // in the next frame.
    auto& g = framework::get_context();
    g.chars_pressed.assign(typed.begin(), typed.end());  // the newest at the back
    g.keys_pressed = {pressed.begin(), pressed.end()};
    // Characters of a frame are applied before its Enter: typing "z" and pressing Enter in one
    // call answers "z", not the text from before.
    input_dialog_keys();
    g.chars_pressed.clear();
    g.keys_pressed.clear();
  }
  void draw(float t) {
    ui::Ui ui = make_ui();
    // The time is passed in rather than read from a clock, which lets the caret test pick exact
    // moments.
    render_input_dialog_at(t, ui);
  }
  // Returns whether the dialog consumed the touch; false leaves it to whatever lies below.
  bool touch(float x, float y, framework::TouchPhase phase, float t = 0, std::uint64_t id = 1) {
    return input_dialog_touch(framework::Touch{id, phase, {x, y}, 0}, t);
  }
  bool click(float x, float y) {
    draw(0);
    const bool started = touch(x, y, framework::TouchPhase::Started);
    // The release comes first in this expression so that it is sent even when the press was
    // refused; with `started` in front, && would skip it.
    return touch(x, y, framework::TouchPhase::Ended) && started;
  }
};

TEST_F(TextRequests, KeysEditTheTextAndEnterOrEscapeAnswers) {
  struct Case {
    std::string name;
    std::string initial;
    std::vector<std::pair<std::u32string, std::vector<KeyCode>>> frames;
    // An empty string and none differ: the first is a confirmed empty text, the second means the
    // cancel slot holds the id instead.
    std::optional<std::string> answer;  // none: cancelled
  };
  // Backspace works on characters, not bytes: "aé😀" is 1 + 2 + 4 bytes, and two presses leave "a".
  // In the control character case the tab, 0x7f, 0x85 and 0x1b are dropped and the letters around
  // them stay.
  const std::vector<Case> cases{
      {"a, b, Backspace, c, Enter",
       "",
       {{U"a", {}}, {U"b", {}}, {U"", {KeyCode::Backspace}}, {U"c", {}}, {U"", {KeyCode::Enter}}},
       "ac"},
      {"Delete, then Enter: the empty answer",
       "old",
       {{U"", {KeyCode::Delete}}, {U"", {KeyCode::Enter}}},
       ""},
      {"Enter and Escape in one frame: confirm wins", "x", {{U"", {KeyCode::Enter, KeyCode::Escape}}}, "x"},
      {"Escape cancels", "x", {{U"y", {KeyCode::Escape}}}, std::nullopt},
      {"several characters of one frame land in typing order", "", {{U"日本語", {KeyCode::Enter}}}, "日本語"},
      {"control characters are skipped",
       "",
       {{U"a\tb\x7f\x85\x1b"
         U"c",
         {KeyCode::Enter}}},
       "abc"},
      {"Backspace takes a whole character of several bytes",
       "aé😀",
       {{U"", {KeyCode::Backspace}}, {U"", {KeyCode::Backspace}}, {U"", {KeyCode::Enter}}},
       "a"},
      {"Backspace on an empty text does nothing",
       "",
       {{U"", {KeyCode::Backspace}}, {U"z", {KeyCode::Enter}}},
       "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    request_input("req", InputRequest{.text = c.initial});
    // Each pair is one frame, so input listed in separate pairs reaches the dialog in separate
    // steps.
    for (const auto& [typed, pressed] : c.frames) keys(typed, pressed);
    EXPECT_EQ(current_input_dialog(), nullptr) << "the dialog stayed up";
    const auto answer = take_input();
    if (c.answer) {
      // Confirming and cancelling exclude each other, so the other slot is checked as well. Taking
      // the result also clears it before the next case, which reuses the id "req".
      EXPECT_EQ(answer, (InputAnswer{"req", *c.answer}));
      EXPECT_FALSE(take_input_cancel());
    } else {
      EXPECT_FALSE(answer);
      EXPECT_EQ(take_input_cancel(), "req");
    }
  }
}

TEST_F(TextRequests, DefaultsComeFromTheSceneCatalogAndGivenLabelsStay) {
  // Fields left out of the request are filled from the catalog. The texts expected below need
  // English as the current language.
  request_input("a", InputRequest{});
  InputDialog* d = current_input_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->title, "Input");
  EXPECT_EQ(d->message, "Please input text.");
  EXPECT_EQ(d->cancel_label, "Cancel");
  EXPECT_EQ(d->confirm_label, "Confirm");
  EXPECT_EQ(d->id, "a");
  EXPECT_FALSE(d->masked);

  // The message is given as an empty string on purpose: it must stay empty, while a message left
  // out gets the default text.
  request_input("b", InputRequest{.text = "t",
                                  .title = "Name",
                                  .message = "",
                                  .cancel = "No",
                                  .confirm = "Yes",
                                  .kind = InputKind::Long});
  // Fetched again because the second request put a new dialog in place of the first.
  d = current_input_dialog();
  EXPECT_EQ(d->id, "b");
  EXPECT_EQ(d->text, "t");
  EXPECT_EQ(d->title, "Name");
  EXPECT_EQ(d->message, "");
  EXPECT_EQ(d->cancel_label, "No");
  EXPECT_EQ(d->confirm_label, "Yes");
  EXPECT_EQ(d->shown_text(), "t") << "a long request is shown as plain text";
}

TEST_F(TextRequests, AMaskedRequestShowsOneStarPerCharacterAndAnswersTheText) {
  request_input("pw", InputRequest{.kind = InputKind::Masked});
  // "é" is two bytes and "1" is one, so two stars show that characters are counted. The mask
  // affects the shown text alone; the answer carries what was typed.
  keys(U"é");
  keys(U"1");
  InputDialog* d = current_input_dialog();
  ASSERT_TRUE(d && d->masked);
  EXPECT_EQ(d->shown_text(), "**");
  keys(U"", {KeyCode::Enter});
  EXPECT_EQ(take_input(), (InputAnswer{"pw", "é1"}));
}

TEST_F(TextRequests, ANewRequestReplacesTheDialogAndLosesTheUnreadAnswer) {
  request_input("search", InputRequest{.text = "old"});
  keys(U"", {KeyCode::Enter});  // answered, never read
  // Both requests use the id "search", so if the old answer survived, the caller would take "old"
  // for the reply to its new question.
  request_input("search", InputRequest{});
  EXPECT_FALSE(take_input());

  request_input("search", InputRequest{});
  // Replaces a dialog that is still open: the typed text must go to "new_fav" and none of it to
  // "search".
  request_input("new_fav", InputRequest{});
  keys(U"fav", {KeyCode::Enter});
  EXPECT_EQ(take_input(), (InputAnswer{"new_fav", "fav"}));
  EXPECT_FALSE(take_input()) << "an answer is taken once";
}

TEST_F(TextRequests, AScreenGivesBackAnAnswerThatIsNotItsOwn) {
  request_input("b", InputRequest{});
  keys(U"hi", {KeyCode::Enter});
  // Screen A polls first and hands it back untouched.
  auto seen = take_input();
  ASSERT_EQ(seen, (InputAnswer{"b", "hi"}));
  // An answer has to be handed back with its id and text as they were, since the id is how the
  // right screen recognises it. Once returned, it can again be taken a single time.
  return_input(seen->first, seen->second);
  EXPECT_EQ(take_input(), (InputAnswer{"b", "hi"}));
  EXPECT_FALSE(take_input());
}

TEST_F(TextRequests, TheButtonsAnswerAndThePanelSwallowsTouchesOnItOnly) {
  request_input("q", InputRequest{.text = "t"});
  // Outside the panel: for the dialog or the scene below.
  draw(0);
  EXPECT_FALSE(touch(0, 0.4f, framework::TouchPhase::Started));
  // Inside the panel, on neither button.
  EXPECT_TRUE(touch(0, -0.1f, framework::TouchPhase::Started));
  EXPECT_TRUE(touch(-0.62f, -0.26f, framework::TouchPhase::Started)) << "the top-left edge is inside";
  // The panel's range is half-open across its width: x = -0.62 belongs to it and x = 0.62 does
  // not.
  EXPECT_FALSE(touch(0.62f, 0, framework::TouchPhase::Started)) << "the right edge is outside";
  // None of the presses so far, inside or outside the panel, may close the dialog or answer it.
  EXPECT_NE(current_input_dialog(), nullptr);

  // The two buttons sit at the same height, cancel left of the middle and confirm right of it. A
  // full click is needed, press and release.
  EXPECT_TRUE(click(-0.3f, 0.17f));  // cancel
  EXPECT_EQ(current_input_dialog(), nullptr);
  EXPECT_EQ(take_input_cancel(), "q");
  EXPECT_FALSE(take_input());

  request_input("q", InputRequest{.text = "t"});
  EXPECT_TRUE(click(0.3f, 0.17f));  // confirm
  EXPECT_EQ(take_input(), (InputAnswer{"q", "t"}));
  // With a dialog open this point would be inside the panel, so a leftover hit area would show up
  // here.
  EXPECT_FALSE(touch(0, 0, framework::TouchPhase::Started)) << "no dialog, nothing consumed";
}

TEST_F(TextRequests, TheCaretShowsInTheFirstHalfOfEverySecond) {
  request_input("c", InputRequest{.text = "ab"});
  // Returns the number of textured vertices in the whole dialog. Title, message and button texts
  // are counted too, but they are the same in each frame, so a difference between two times comes
  // from the caret.
  auto drawn_caret = [&](float t) {
    // Drops the draw calls of the previous frame, which would otherwise be added to this count.
    quad().reset();
    draw(t);
    // The text box's text is the one drawn with the glyphs of "ab_" or "ab"; count the
    // glyph quads that the text painter emitted after the box.
    std::size_t glyph_vertices = 0;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      const auto dc = quad().draw_call(i);
      if (dc.texture.texture == 0) continue;
      glyph_vertices += dc.vertices.size();
    }
    return glyph_vertices;
  };
  const std::size_t shown = drawn_caret(0.1f);
  // What counts is the fraction of the second: 1.2 gives 0.2 and shows the caret, while 0.6 and
  // 1.99 fall in the second half and hide it.
  EXPECT_EQ(drawn_caret(1.2f), shown);
  // One glyph quad has four vertices, hence the difference of 4.
  EXPECT_EQ(drawn_caret(0.6f), shown - 4) << "the caret is one glyph quad";
  EXPECT_EQ(drawn_caret(1.99f), shown - 4);
}

// ---- File requests ------------------------------------------------------------------

class FileRequests : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    reset_requests_for_tests();
  }
  void TearDown() override {
    // The installed runners capture locals of the test body by reference. Those are gone by now,
    // so the runner must not stay in place.
    set_program_runner_for_tests({});
    reset_requests_for_tests();
    UiTest::TearDown();
  }

  // Runs `requests` inside a runtime of its own, waits (boundedly) until `started` says
  // the runner has been called as often as expected, then ends the runtime, which lets
  // the running pool jobs finish.
  void with_runtime(const std::function<void()>& requests, const std::function<bool()>& started) {
    // Two blocking threads let two dialog programs be open at once. With one, the second request
    // of the superseding test could not start while the first is held back.
    support::Runtime runtime(support::Runtime::Options{.workers = 1, .max_blocking_threads = 2});
    // Makes this runtime the current one for the requests. Declared after the runtime, the guard
    // is released before the runtime ends.
    auto entered = runtime.enter();
    requests();
    // The limit turns a runner that is not called into a failed test instead of one that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!started() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(started()) << "the dialog runner was not called";
  }
};

// This error kind is what sends the picker on to the next program; a program that ran and was
// cancelled does not.
support::Error not_found() { return support::Error("no such program", support::ErrorKind::NotFound); }

TEST_F(FileRequests, TheFirstDialogProgramFoundAnswersIntoTheSlot) {
  struct Case {
    std::string name;
    std::optional<DialogRun> zenity;   // none: not installed
    std::optional<DialogRun> kdialog;  // none: not installed
    std::optional<std::string> path;
    std::vector<std::string> ran;
  };
  const std::vector<Case> cases{
      {"zenity's path",
       DialogRun{"/home/p/chart.zip\n", 0},
       DialogRun{"/wrong\n", 0},
       "/home/p/chart.zip",
       {"zenity --file-selection"}},
      {"cancelled", DialogRun{"", 1}, DialogRun{"/wrong\n", 0}, std::nullopt, {"zenity --file-selection"}},
      {"kdialog when zenity is missing",
       std::nullopt,
       DialogRun{"/k.zip\n", 0},
       "/k.zip",
       {"zenity --file-selection", "kdialog --getopenfilename"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runner works on a pool thread while the test thread polls, so `ran` and `finished` are
    // touched under this lock.
    std::mutex lock;
    std::vector<std::string> ran;
    bool finished = false;
    set_program_runner_for_tests([&](const std::vector<std::string>& argv) -> support::Result<DialogRun> {
      std::lock_guard guard(lock);
      // Records the program and its first argument, leaving out the start folder, which depends on
      // the machine's environment.
      ran.push_back(argv.at(0) + " " + argv.at(1));
      const auto& run = argv[0] == "zenity" ? c.zenity : c.kdialog;
      // No further program is expected once one is installed or kdialog, the last choice, has been
      // tried. With zenity missing, the first call leaves this false and the second sets it.
      finished = run.has_value() || argv[0] == "kdialog";
      if (!run) return std::unexpected(not_found());
      return *run;
    });
    with_runtime([] { request_file("pick"); },
                 [&] {
                   std::lock_guard guard(lock);
                   return finished;
                 });
    // `finished` is set before the runner returns, so the answer could still be on its way at that
    // moment. It is there now because with_runtime has ended the runtime and its jobs.
    const auto answer = take_file();
    if (c.path)
      EXPECT_EQ(answer, (FileAnswer{"pick", *c.path}));
    else
      EXPECT_FALSE(answer);
    std::lock_guard guard(lock);
    EXPECT_EQ(ran, c.ran);
  }
}

TEST_F(FileRequests, FailuresAreShownOnTheWindowThreadAndNoPathArrives) {
  struct Case {
    std::string name;
    bool zenity_found;
    DialogRun run;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"neither program", false, {}, "install zenity or kdialog"},
      {"an unexpected status", true, DialogRun{"", 5}, "the dialog ended with status 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Atomic because the pool thread counts up while the test thread compares.
    std::atomic<int> calls = 0;
    set_program_runner_for_tests([&](const std::vector<std::string>& argv) -> support::Result<DialogRun> {
      ++calls;
      if (!c.zenity_found || argv[0] != "zenity") return std::unexpected(not_found());
      return c.run;
    });
    tarvo_log::LogCapture log;
    // A zenity that runs but fails ends the search after one call; a missing one leads to kdialog
    // and a second call.
    const int expected_calls = c.zenity_found ? 1 : 2;
    with_runtime([] { request_file("pick"); }, [&] { return calls.load() == expected_calls; });
    EXPECT_FALSE(take_file());
    // Shown by the next frame.
    input_dialog_keys();
    // The failure was kept by the pool job until the frame step above picked it up. The test looks
    // for its text among the logged warnings.
    EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, c.shown));
    EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "failed to pick a file"));
    if (!c.zenity_found) {
      EXPECT_TRUE(log.contains(tarvo_log::Level::Warn, "zenity or kdialog"));
    }
    EXPECT_FALSE(take_file());
  }
}

TEST_F(FileRequests, ALaterRequestSupersedesADialogStillOpen) {
  std::mutex lock;
  std::condition_variable wake;
  int started = 0;
  bool release_first = false;
  set_program_runner_for_tests([&](const std::vector<std::string>&) -> support::Result<DialogRun> {
    std::unique_lock guard(lock);
    // Numbers the calls in starting order, so the first request's program can be told from the
    // second's.
    const int me = ++started;
    wake.notify_all();
    if (me == 1) {
      // The wait gives up the lock while it sleeps, which lets the second call enter this runner.
      // The first program thus stays open until the second has started.
      wake.wait_for(guard, std::chrono::seconds(10), [&] { return release_first; });
      return DialogRun{"/first\n", 0};
    }
    return DialogRun{"/second\n", 0};
  });
  with_runtime(
      [&] {
        request_file("one");
        {
          // The second request must wait for the first program to be running. Sent at once, the
          // two jobs could start in either order and the numbers would no longer match the
          // requests.
          std::unique_lock guard(lock);
          ASSERT_TRUE(wake.wait_for(guard, std::chrono::seconds(10), [&] { return started == 1; }));
        }
        request_file("two");
      },
      [&] {
        std::lock_guard guard(lock);
        // Besides reporting, this check releases the first program once the second is running. The
        // older dialog may then finish before or after the newer one, and in both cases "/first"
        // must be dropped.
        if (started == 2) release_first = true;
        wake.notify_all();
        return started == 2;
      });
  // Both jobs have ended: only the newer request's answer is there.
  EXPECT_EQ(take_file(), (FileAnswer{"two", "/second"}));
  EXPECT_FALSE(take_file());
}

// The open dialog starts in the player's own folder, not in ours (the program's folder,
// where the start puts the working folder): the download folder, else home.
TEST_F(FileRequests, TheDialogStartsInTheDownloadFolderElseHome) {
  support::testing::TempDir dir;
  const auto home = dir.path() / "home";
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directories(home / "Downloads");
  // The temporary stream closes at the end of this statement, so the file is completely written
  // before a request reads it.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  support::testing::ScopedEnv home_env("HOME", home.string());
  // With this variable unset, the settings folder is found by its default, .config under HOME,
  // where the file above was put.
  support::testing::ScopedEnv config_env("XDG_CONFIG_HOME", std::nullopt);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::optional<std::string> start;
  };
  // The cases build on each other and must keep their order: the second removes the folder the
  // first one uses, and the third takes away the home the second falls back to.
  const std::vector<Case> cases{
      {"the download folder", [] {}, (home / "Downloads").string()},
      {"home once the download folder is gone", [&] { std::filesystem::remove(home / "Downloads"); },
       home.string()},
      {"no folder without a home", [] { ::unsetenv("HOME"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::mutex lock;
    std::vector<std::vector<std::string>> runs;
    // zenity is not installed, kdialog is and is cancelled: both programs' arguments are seen.
    set_program_runner_for_tests([&](const std::vector<std::string>& argv) -> support::Result<DialogRun> {
      std::lock_guard guard(lock);
      runs.push_back(argv);
      if (argv[0] == "zenity") return std::unexpected(not_found());
      return DialogRun{"", 1};
    });
    with_runtime([] { request_file("pick"); },
                 [&] {
                   std::lock_guard guard(lock);
                   // Both programs must have been called before `runs` is indexed below.
                   return runs.size() == 2;
                 });
    std::lock_guard guard(lock);
    using Args = std::vector<std::string>;
    if (c.start) {
      // zenity gets the folder inside an option, with a slash at the end so that it is not read as
      // a file name; kdialog takes the bare folder as its next argument.
      EXPECT_EQ(runs[0], (Args{"zenity", "--file-selection", "--filename=" + *c.start + "/"}));
      EXPECT_EQ(runs[1], (Args{"kdialog", "--getopenfilename", *c.start}));
    } else {
      // Without a start folder the argument is left out altogether, not passed empty.
      EXPECT_EQ(runs[0], (Args{"zenity", "--file-selection"}));
      EXPECT_EQ(runs[1], (Args{"kdialog", "--getopenfilename"}));
    }
  }
}

TEST(FileSlot, TakeLeavesTheIdAndDropsAPathWithoutOne) {
  // This test has no fixture, so it clears the slot itself here and again at its end.
  reset_requests_for_tests();
  return_file("_import", "/tmp/a.zip");
  EXPECT_EQ(take_file(), (FileAnswer{"_import", "/tmp/a.zip"}));
  EXPECT_FALSE(take_file());
  return_file("_import", "/tmp/b.zip");
  EXPECT_EQ(take_file(), (FileAnswer{"_import", "/tmp/b.zip"})) << "the id stayed for the next answer";
  reset_requests_for_tests();
}

TEST(FileDialogOutput, OneTrailingNewlineIsTrimmedAndOnlyStatusZeroAnswers) {
  struct Case {
    std::string name;
    std::string output;
    int status;
    // The outer value is there when the output could be read; the inner one is none when the
    // player cancelled or chose nothing.
    std::optional<std::optional<std::string>> want;  // outer none: an error
  };
  // Status 1 means cancelled whatever was printed, and a lone newline with status 0 means no path.
  // The byte 0xe9 is not valid UTF-8 and becomes the replacement character, EF BF BD. The NUL case
  // passes a length of 5, because the literal would otherwise be cut at the NUL.
  const std::vector<Case> cases{
      {"a path", "/a/b c.zip\n", 0, std::optional<std::string>("/a/b c.zip")},
      {"only one newline goes", "/a/b\n\n", 0, std::optional<std::string>("/a/b\n")},
      {"no newline", "/a", 0, std::optional<std::string>("/a")},
      {"cancelled", "", 1, std::optional<std::string>()},
      {"cancelled with output", "/x\n", 1, std::optional<std::string>()},
      {"empty answer", "\n", 0, std::optional<std::string>()},
      {"not UTF-8", "/caf\xe9\n", 0, std::optional<std::string>("/caf\xef\xbf\xbd")},
      {"a NUL byte", std::string("/a\0b\n", 5), 0, std::nullopt},
      {"another status", "/a\n", 2, std::nullopt},
      {"a signal", "", -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = read_file_dialog_output(c.output, c.status);
    if (!c.want) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value()) << got.error().display();
    EXPECT_EQ(*got, *c.want);
  }
}

TEST(RunProgram, GivesOutputAndStatusAndTellsAMissingProgramApart) {
  // The word sent to standard error must not turn up in the output, and a status other than zero
  // is still a result, not an error.
  auto run = run_program({"sh", "-c", "printf 'x\\ny'; echo oops >&2; exit 3"});
  ASSERT_TRUE(run.has_value()) << run.error().display();
  EXPECT_EQ(run->output, "x\ny");
  EXPECT_EQ(run->status, 3);

  auto killed = run_program({"sh", "-c", "kill -9 $$"});
  ASSERT_TRUE(killed.has_value());
  // A program ended by a signal has no exit status, so -1 stands for it; read_file_dialog_output
  // treats that value as an error.
  EXPECT_EQ(killed->status, -1);

  auto missing = run_program({"tarvo-no-such-dialog-program"});
  ASSERT_FALSE(missing.has_value());
  // The kind matters as much as the failure, since it is how the picker knows to try the next
  // program.
  EXPECT_EQ(missing.error().kind(), support::ErrorKind::NotFound);

  // A program that writes without end is read to its end but not kept.
  auto flood = run_program({"sh", "-c", "head -c 200000 /dev/zero"});
  ASSERT_FALSE(flood.has_value());
  // Too much output gives an error rather than a shortened text, which could pass for a valid
  // path.
  EXPECT_EQ(flood.error().kind(), support::ErrorKind::TooLarge);
}

}  // namespace

namespace {

// The text-input dialog's own texts follow the language; the module has no Indonesian
// catalog, so an Indonesian player's dialog falls back to English.
TEST_F(TextRequests, TheDialogsOwnTextsFollowTheLanguage) {
  struct Case {
    const char* locale;
    const char* title;
    const char* message;
    const char* cancel;
    const char* confirm;
  };
  const Case cases[] = {
      {"en-US", "Input", "Please input text.", "Cancel", "Confirm"},
      {"de-DE", "Eingabe", "Bitte Text eingeben.", "Abbrechen", "Bestätigen"},
      {"id-ID", "Input", "Please input text.", "Cancel", "Confirm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Set before the request, because the dialog already holds its texts when request_input
    // returns.
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse(c.locale));
    request_input("name", InputRequest{});
    const InputDialog* d = current_input_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, c.title);
    EXPECT_EQ(d->message, c.message);
    EXPECT_EQ(d->cancel_label, c.cancel);
    EXPECT_EQ(d->confirm_label, c.confirm);
    reset_requests_for_tests();
  }
  // The preferred locale outlives this test, and other tests expect the English texts.
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
}

}  // namespace

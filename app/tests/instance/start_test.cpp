/*
 * Checks how the program starts: which arguments it takes, which folders and window settings it
 * picks, and how a second start hands its argument to the running one. Most of this happens in
 * child processes, a probe copied into a temporary tree and given its own environment and working
 * folder, which writes what it saw to a report the test reads back. Instances find each other
 * through the folder below XDG_RUNTIME_DIR, so starts that should meet are given the same one.
 * Tests that call the start code directly change this process's working folder or environment and
 * put it back afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/data/data.h"
#include "app/start.h"
#include "service/testing/run.h"
#include "chart/core/resource.h"
#include "platform/single_instance.h"
#include "support/frame_task.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using support::testing::TempDir;
using tarvo::start::StartArgs;

// Makes the missing parent folders and empties an existing file before writing, so it also serves
// to replace a file between cases.
void touch(const fs::path& p, const std::string& text = "") {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Each line is a key, a space and the rest, split at the first space only: "file _import /a b.zip"
// gives "file" the value "_import /a b.zip". A missing report gives an empty map, which lets
// callers poll for a file not yet written. If a key comes twice, the later line wins.
std::map<std::string, std::string> read_report(const fs::path& p) {
  std::map<std::string, std::string> out;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    out[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return out;
}

// The environment of this process with some variables set (a value) or removed (none).
std::vector<std::string> environment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Changed variables are left out here and added again below if they have a value. Each name
    // thus occurs once, and a name without a value is gone from the child's environment.
    if (!changes.contains(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

pid_t spawn(const fs::path& program, const fs::path& cwd, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
  // posix_spawn wants arrays of non-const pointers ending in null. They point into the caller's
  // strings, which stay alive for the whole call.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child only, so the test's own working folder stays put and relative
  // arguments resolve against cwd.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  // The error comes back as the result, with 0 for success. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child and collects it. A child ended by a signal has no exit code and gives -1,
// which the kill test below relies on.
int wait_exit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The probe copied into <tree>/bin, with an asset folder in <tree>.
struct Tree {
  TempDir dir;
  fs::path exe;
  Tree() {
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "assets");
    exe = dir.path() / "bin" / "tarvo";
    // A copy, because the start looks at the folders around its own executable. Here the tests can
    // put data beside it or clear it away without touching the build folder.
    fs::copy_file(INSTANCE_PROBE, exe);
    fs::permissions(exe, fs::perms::owner_all);
  }
};

}  // namespace

TEST(StartArgs, TheFirstCandidateOfEachKindWins) {
  TempDir dir;
  touch(dir.path() / "Song.ZIP");
  touch(dir.path() / "other.zip");
  fs::create_directories(dir.path() / "folder.zip");
  const std::string song = (dir.path() / "Song.ZIP").string();
  const std::string other = (dir.path() / "other.zip").string();
  const auto previous = fs::current_path();
  // Needed for the case with the bare name "Song.ZIP", which is resolved against the working
  // folder.
  fs::current_path(dir.path());

  struct Case {
    std::vector<std::string> args;
    StartArgs want;
  };
  // The link and the file are chosen independently, each being the first that fits. Blanks around
  // a link are cut, including U+3000. A folder called folder.zip, a missing file and a web address
  // ending in .zip are not files to import. Case does not matter in the extension, and {other,
  // song} yields other.
  const Case cases[] = {
      {{"  tarvo://chart/12 \n", song}, {"tarvo://chart/12", song}},
      {{(dir.path() / "folder.zip").string()}, {}},
      {{(dir.path() / "missing.zip").string()}, {}},
      {{"tarvo://a", "https://b/x.zip", other}, {"tarvo://a", other}},
      {{" \t\u3000 "}, {}},
      {{"\xff" + song}, {}},
      // A relative path is stored absolute, its letters as given.
      {{"Song.ZIP"}, {std::nullopt, song}},
      {{other, song}, {std::nullopt, other}},
  };
  for (const Case& c : cases) {
    const StartArgs got = tarvo::start::read_start_args(c.args);
    EXPECT_EQ(got, c.want) << c.args.front();
  }
  fs::current_path(previous);
  // Only one text can be handed over, and a link goes before a file.
  EXPECT_EQ(tarvo::start::handover_text({"tarvo://x", song}), "tarvo://x");
  EXPECT_EQ(tarvo::start::handover_text({std::nullopt, song}), song);
  EXPECT_EQ(tarvo::start::handover_text({}), std::nullopt);
}

TEST(StartFolders, DataRootAndWorkingFolder) {
  Tree tree;
  TempDir elsewhere;
  const fs::path local = tree.dir.path() / "local";
  const fs::path home = tree.dir.path() / "home";
  const fs::path xdg = tree.dir.path() / "xdg";
  using Env = std::map<std::string, std::optional<std::string>>;
  // legacy_beside_exe puts a data.json in the folder beside the program, data_in_new_root one in
  // the folder under LOCALAPPDATA. root is the text the probe is expected to report.
  struct Case {
    const char* name;
    Env env;
    bool legacy_beside_exe;
    bool data_in_new_root;
    std::string root;
  };
  // LOCALAPPDATA comes first, then XDG_DATA_HOME if it is absolute, then .local/share below HOME.
  // A relative "rel" is passed over in favour of HOME. Old data beside the program wins over
  // LOCALAPPDATA until the new root holds data of its own.
  const Case cases[] = {
      {"LOCALAPPDATA", {{"LOCALAPPDATA", local.string()}}, false, false, (local / "Tarvo").string()},
      {"old data beside the program",
       {{"LOCALAPPDATA", local.string()}},
       true,
       false,
       (tree.dir.path() / "bin").string()},
      {"old data, new root in use",
       {{"LOCALAPPDATA", local.string()}},
       true,
       true,
       (local / "Tarvo").string()},
      {"XDG_DATA_HOME",
       {{"LOCALAPPDATA", std::nullopt}, {"XDG_DATA_HOME", xdg.string()}},
       false,
       false,
       (xdg / "Tarvo").string()},
      {"relative XDG_DATA_HOME",
       {{"LOCALAPPDATA", std::nullopt}, {"XDG_DATA_HOME", "rel"}, {"HOME", home.string()}},
       false,
       false,
       (home / ".local/share/Tarvo").string()},
      {"nothing set",
       {{"LOCALAPPDATA", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}},
       false,
       false,
       "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both places are emptied first, since data left by an earlier case would decide the root of
    // the next one.
    fs::remove_all(tree.dir.path() / "bin" / "data");
    fs::remove_all(local);
    if (c.legacy_beside_exe) touch(tree.dir.path() / "bin" / "data" / "data.json", "{}");
    if (c.data_in_new_root) touch(local / "Tarvo" / "data" / "data.json", "{}");
    const fs::path report = elsewhere.path() / "report";
    // Without this, a probe that wrote nothing could pass on the report of the case before.
    fs::remove(report);
    // The exit is awaited before reading, so the report is complete. The child starts in
    // elsewhere, so the folder checked below is one it moved to by itself.
    ASSERT_EQ(wait_exit(spawn(tree.exe, elsewhere.path(), {report.string(), "root"}, environment(c.env))), 0);
    auto r = read_report(report);
    EXPECT_EQ(r["root"], c.root);
    // The executable's own folder holds no "assets": its parent does.
    EXPECT_EQ(r["cwd"], tree.dir.path().string());
    EXPECT_EQ(r["start_data"], "no");
  }
}

TEST(StartFolders, TheWindowTakesTheSavedDisplaySettings) {
  Tree tree;
  TempDir elsewhere;
  const fs::path local = tree.dir.path() / "local";
  tarvo::data::Data saved;
  saved.config.display_width = 1280;
  saved.config.display_height = 720;
  saved.config.fullscreen_mode = true;
  saved.config.vsync = false;
  saved.config.high_dpi = true;
  std::string json;
  ASSERT_TRUE(tarvo::data::Data::serialize(saved, json));
  tarvo::data::Data half;
  half.config.display_width = 1280;  // without a height the size stays
  std::string half_json;
  ASSERT_TRUE(tarvo::data::Data::serialize(half, half_json));
  // A full set of settings is taken over, with vsync off showing as swap=0. A width without a
  // height is dropped as a whole: the window is 973x608, not 1280x608. Text that is not JSON gives
  // the same defaults and the start still succeeds.
  const std::pair<std::string, std::string> cases[] = {
      {json, "DAVERA 1280x720 fullscreen=1 high_dpi=1 swap=0"},
      {half_json, "DAVERA 973x608 fullscreen=0 high_dpi=0 swap=none"},
      {"{not json", "DAVERA 973x608 fullscreen=0 high_dpi=0 swap=none"},
  };
  for (const auto& [text, want] : cases) {
    touch(local / "Tarvo" / "data" / "data.json", text);
    const fs::path report = elsewhere.path() / "report";
    fs::remove(report);
    ASSERT_EQ(wait_exit(spawn(tree.exe, elsewhere.path(), {report.string(), "conf"},
                              environment({{"LOCALAPPDATA", local.string()}}))),
              0);
    EXPECT_EQ(read_report(report)["conf"], want);
  }
}

TEST(SingleInstance, ALaterStartHandsItsArgumentOver) {
  Tree tree;
  TempDir runtime;
  TempDir elsewhere;
  touch(elsewhere.path() / "Pack.ZIP");
  // All starts in this test share this environment, and with it the runtime folder in which they
  // look for a running instance.
  const auto env = environment(
      {{"XDG_RUNTIME_DIR", runtime.path().string()}, {"LOCALAPPDATA", (tree.dir.path() / "local").string()}});
  const fs::path first_report = elsewhere.path() / "first";
  const pid_t first = spawn(tree.exe, elsewhere.path(), {first_report.string(), "start"}, env);
  // The first instance has to be ready before another starts; otherwise the later one could find
  // nobody and take the role itself.
  const auto deadline = std::chrono::steady_clock::now() + support::testing::kHangLimit;
  while (!read_report(first_report).contains("first") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Read again, because the loop also ends when the time is up.
  ASSERT_TRUE(read_report(first_report).contains("first"));

  const fs::path second_report = elsewhere.path() / "second";
  // The name is relative to the later start's working folder, which the first instance need not
  // share, so it has to arrive as an absolute path.
  EXPECT_EQ(wait_exit(spawn(tree.exe, elsewhere.path(), {second_report.string(), "start", "Pack.ZIP"}, env)),
            0);
  EXPECT_EQ(wait_exit(spawn(tree.exe, elsewhere.path(),
                            {second_report.string(), "start", " tarvo://chart/7 "}, env)),
            0);
  // The later starts never became the first instance.
  EXPECT_FALSE(read_report(second_report).contains("first"));
  // The first instance is waited for before its report is read, so both messages are in it.
  EXPECT_EQ(wait_exit(first), 0);
  auto r = read_report(first_report);
  // A file is sent as "_import " and its absolute path; a link goes as it is, with the blanks
  // around it cut off.
  EXPECT_EQ(r["file"], "_import " + (elsewhere.path() / "Pack.ZIP").string());
  EXPECT_EQ(r["deeplink"], "tarvo://chart/7");
}

TEST(SingleInstance, AnArgumentNobodyTakesEndsWithAnError) {
  TempDir runtime;
  // Unset and empty are both kept as "", and both are restored as unset at the end.
  const std::string old = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // The lock is held (by this process) but nobody listens yet.
  auto folder = platform::instance_folder();
  ASSERT_TRUE(folder);
  // The checks below run in this same process and still find the lock taken, so no second process
  // is needed.
  ASSERT_EQ(*platform::acquire_instance_lock(*folder), platform::InstanceLock::Acquired);
  using tarvo::start::InstanceRole;
  // Shortens the time spent trying to reach a listener, since none will ever appear here.
  const tarvo::start::InstanceOptions quick{.handover_retry = std::chrono::milliseconds(200)};
  // The lock is taken but nobody accepts the argument, so it counts as lost. Without an argument,
  // as on the next line, there is nothing to deliver and the start simply ends.
  EXPECT_EQ(tarvo::start::single_instance_check("tarvo://x", quick), InstanceRole::Lost);
  EXPECT_EQ(tarvo::start::single_instance_check(std::nullopt, quick), InstanceRole::Ended);
  // No private folder can be had: the start runs alone.
  ::setenv("XDG_RUNTIME_DIR", (runtime.path() / "missing" / "deeper").c_str(), 1);
  // The parent of this runtime folder does not exist. That is not a reason to refuse: the program
  // runs without the single-instance check.
  EXPECT_EQ(tarvo::start::single_instance_check("tarvo://x", quick), InstanceRole::Alone);
  if (old.empty()) {
    ::unsetenv("XDG_RUNTIME_DIR");
  } else {
    ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
  }
}

TEST(StartDpi, OnlyValuesOf96OrMoreAreKept) {
  std::uint32_t kept = tarvo::start::kStartDpi;
  EXPECT_EQ(kept, 250u);
  // Each step goes on from the value the last one kept. 72 and 95.4 leave 250 in place, 96 is
  // taken, 143.6 becomes 144, and NaN leaves 144. The final 120 shows that a lower value is taken
  // as well, as long as it is not below 96.
  const std::pair<float, std::uint32_t> steps[] = {{72, 250},     {95.4f, 250},         {96, 96},
                                                   {143.6f, 144}, {std::nanf(""), 144}, {120, 120}};
  for (const auto& [dpi, want] : steps) {
    kept = tarvo::start::kept_dpi(kept, dpi);
    EXPECT_EQ(kept, want) << dpi;
  }
}

// Without a display to open, the launch is one line the user can act on, and the main
// routine never starts.
TEST(LaunchWindow, WithoutADisplayTheLaunchIsAnErrorThatSaysWhatIsMissing) {
  struct Case {
    const char* display;  // nullptr: unset
    const char* message;
  };
  // The message tells a variable that is not set from a display that does not answer, and names
  // the display in the second case.
  const Case cases[] = {
      {nullptr, "cannot open the X display (DISPLAY is not set): is a desktop session running?"},
      {":4711", "cannot open the X display \":4711\": is a desktop session running?"},
  };
  const char* before = std::getenv("DISPLAY");
  // Copied into a string at once, because getenv's pointer may no longer be valid after the setenv
  // and unsetenv calls in the loop.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "unset");
    if (c.display)
      ::setenv("DISPLAY", c.display, 1);
    else
      ::unsetenv("DISPLAY");
    // Set only inside the routine's body, so it stays false unless the routine is really run.
    bool started = false;
    auto shown = tarvo::start::launch_window([&](int&) -> support::FrameTask<void> {
      started = true;
      co_return;
    });
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error().message(), c.message);
    EXPECT_FALSE(started);
  }
  if (saved)
    ::setenv("DISPLAY", saved->c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

namespace {

// Sorted, so that it can be compared with a fixed list. A folder that does not exist counts as
// empty, which allows polling before it is made and lets "nothing left" hold whether the folder is
// empty or gone.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// A running instance that is killed leaves its lock file and socket; the next start takes
// both over and serves later starts. One that ends cleanly leaves nothing behind.
TEST(SingleInstance, AKilledInstanceIsTakenOverAndACleanEndLeavesNothing) {
  Tree tree;
  TempDir runtime;
  TempDir elsewhere;
  const auto env = environment(
      {{"XDG_RUNTIME_DIR", runtime.path().string()}, {"LOCALAPPDATA", (tree.dir.path() / "local").string()}});
  const fs::path folder = runtime.path() / "tarvo";
  // In sorted order, to match what entries() returns.
  const std::vector<std::string> both{"deeplink.sock", "instance.lock"};

  const fs::path killed_report = elsewhere.path() / "killed";
  const pid_t killed = spawn(tree.exe, elsewhere.path(), {killed_report.string(), "start"}, env);
  ASSERT_TRUE(tarvo::testing::eventually([&] { return entries(folder) == both; }))
      << "the first instance made no socket";
  // The probe writes its report once the socket is up, so the report may come a moment later.
  ASSERT_TRUE(tarvo::testing::eventually([&] { return read_report(killed_report).contains("first"); }));
  ::kill(killed, SIGKILL);
  // -1 stands for death by signal. Waiting here also makes sure that the killed process is gone,
  // and its hold on the lock with it, before the next start.
  EXPECT_EQ(wait_exit(killed), -1);
  // SIGKILL gives a process no chance to clean up, so both files are still there and the next
  // start has to cope with them.
  EXPECT_EQ(entries(folder), both);

  const fs::path first_report = elsewhere.path() / "first";
  const pid_t first = spawn(tree.exe, elsewhere.path(), {first_report.string(), "start"}, env);
  // The new instance must report itself as first in spite of the old files; only then are the
  // later starts sent to it.
  ASSERT_TRUE(tarvo::testing::eventually([&] { return read_report(first_report).contains("first"); }));
  const fs::path later_report = elsewhere.path() / "later";
  for (const char* link : {"tarvo://chart/1", "tarvo://chart/2"})
    EXPECT_EQ(wait_exit(spawn(tree.exe, elsewhere.path(), {later_report.string(), "start", link}, env)), 0);
  EXPECT_EQ(wait_exit(first), 0);
  EXPECT_EQ(read_report(first_report)["exit"], "0");
  // Both later starts write to this one report, so the check covers the two of them.
  EXPECT_FALSE(read_report(later_report).contains("first"));
  EXPECT_EQ(entries(folder), std::vector<std::string>{}) << "left behind in " << folder;
}

// A later start of the game itself hands its argument over and ends having started no
// thread and made no folder: only the running instance builds the runtime and the rest.
TEST(SingleInstance, ALaterStartOfTheGameStartsNoThreadAndMakesNoFolder) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime must come first in the process; the preloaded counter cannot";
#endif
  Tree tree;
  TempDir runtime;
  TempDir elsewhere;
  TempDir later_home;
  touch(elsewhere.path() / "Pack.zip");
  const fs::path first_report = elsewhere.path() / "first";
  const pid_t first = spawn(tree.exe, elsewhere.path(), {first_report.string(), "start"},
                            environment({{"XDG_RUNTIME_DIR", runtime.path().string()},
                                         {"LOCALAPPDATA", (tree.dir.path() / "local").string()}}));
  // Two entries are the lock file and the socket. With the lock alone, a later start would have
  // nobody to hand its argument to.
  ASSERT_TRUE(tarvo::testing::eventually([&] { return entries(runtime.path() / "tarvo").size() == 2; }));

  const fs::path threads = elsewhere.path() / "threads";
  // Made by the test itself, since the child cannot change into a folder that is missing. It is
  // therefore the one entry allowed below later_home afterwards.
  const fs::path start_folder = later_home.path() / "cwd";
  fs::create_directories(start_folder);
  // With LOCALAPPDATA removed, the home and data folders both lie below later_home, where anything
  // the start creates will be seen. The preloaded library writes the number of threads to the file
  // named in TARVO_THREAD_REPORT. DISPLAY is removed, so a start that went on to open a window
  // would fail.
  const auto later_env = environment({{"XDG_RUNTIME_DIR", runtime.path().string()},
                                      {"HOME", (later_home.path() / "home").string()},
                                      {"XDG_DATA_HOME", (later_home.path() / "data").string()},
                                      {"LOCALAPPDATA", std::nullopt},
                                      {"DISPLAY", std::nullopt},
                                      {"LD_PRELOAD", THREAD_COUNT_PRELOAD},
                                      {"TARVO_THREAD_REPORT", threads.string()}});
  for (const std::string& arg :
       std::vector<std::string>{"tarvo://chart/9", (elsewhere.path() / "Pack.zip").string()}) {
    SCOPED_TRACE(arg);
    // A count left from the first argument must not stand in for the second. If no new file is
    // written, the lookup gives an empty string and the check for "0" fails.
    fs::remove(threads);
    // This runs the game's own executable, while the instance that receives the argument is the
    // probe.
    EXPECT_EQ(wait_exit(spawn(TARVO_EXE, start_folder, {arg}, later_env)), 0);
    EXPECT_EQ(read_report(threads)["threads"], "0");
    // Nothing below its home, data home or working folder.
    EXPECT_EQ(entries(later_home.path()), std::vector<std::string>{"cwd"});
    EXPECT_EQ(entries(start_folder), std::vector<std::string>{});
  }
  EXPECT_EQ(wait_exit(first), 0);
  auto r = read_report(first_report);
  EXPECT_EQ(r["deeplink"], "tarvo://chart/9");
  EXPECT_EQ(r["file"], "_import " + (elsewhere.path() / "Pack.zip").string());
}

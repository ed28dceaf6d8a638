// The device output's start in a child process, under the ALSA set-ups of machines without
// a usable sound device (this one has no sound card and no JACK server). Whatever the
// set-up, the start ends, without device or with one, and what ALSA and JACK have to say
// is in the log at DEBUG rather than printed on standard error beside it.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ProbeRun {
  int status = -1;  // waitpid's
  std::string out;
  std::string errors;
  std::string log;  // every day file
};

// Runs the probe with exactly `env` (and the log folder below `dir`).
ProbeRun run_probe(const fs::path& dir, const std::vector<std::string>& env) {
  const fs::path logs = dir / "logs";
  const fs::path out = dir / "stdout.txt";
  const fs::path errors = dir / "stderr.txt";
  std::vector<std::string> args{START_PROBE, logs.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  std::vector<char*> envp;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  ProbeRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << START_PROBE;
  if (spawned != 0) return run;
  ::waitpid(pid, &run.status, 0);
  run.out = read_text(out);
  run.errors = read_text(errors);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(logs, ec)) run.log += read_text(entry.path());
  return run;
}

// The lines of `text` that are not lines of our log ("2026-12-28T17:05:09.123+00:00 DEBUG …").
std::vector<std::string> foreign_lines(const std::string& text) {
  static const std::regex ours(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\S* +(TRACE|DEBUG|INFO|WARN|ERROR) .*)");
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && !std::regex_match(line, ours)) out.push_back(line);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace

TEST(HostileAlsaSetups, TheStartEndsAndTheSoundLibrariesSpeakOnlyInTheLog) {
  struct Case {
    const char* name;
    // ALSA_CONFIG_PATH's file and its text; none: the system's configuration.
    std::optional<std::string> config;
    // ~/.asoundrc; none: no such file.
    std::optional<std::string> asoundrc;
    // The first line of the probe's standard output.
    std::string outcome;
    // Texts the day log holds.
    std::vector<std::string> logged;
  };
  const std::string no_device = "no output: no default output device is found";
  const std::vector<Case> cases = {
      {"the system's configuration, no card",
       std::nullopt,
       std::nullopt,
       no_device,
       {"DEBUG audio::alsa: ", "cannot find card '0'", "Unknown PCM",
        "DEBUG audio::jack: ", "Cannot connect to server"}},
      // Without a card and without a default PCM the device list comes out empty, which
      // the device layer's own enumeration does not survive.
      {"a missing configuration file",
       "<missing>",
       std::nullopt,
       no_device,
       {"no sound card and no default PCM"}},
      {"an empty configuration file", "", std::nullopt, no_device, {"no sound card and no default PCM"}},
      {"a configuration of comments only", "# nothing here\n", std::nullopt, no_device, {}},
      {"PCMs but no default one",
       "pcm.front { type null }\npcm.mine { type null }\n",
       std::nullopt,
       no_device,
       {}},
      {"a default PCM on a missing card", "pcm.!default { type hw card 7 }\n", std::nullopt, no_device, {}},
      {"a configuration that does not parse",
       "pcm.!default {{{ broken\n",
       std::nullopt,
       "no output: cannot read the ALSA configuration",
       {"DEBUG audio::alsa: "}},
      {"a broken ~/.asoundrc",
       std::nullopt,
       "pcm.!default {{{ broken\n",
       "no output: cannot read the ALSA configuration",
       {}},
      {"an empty ~/.asoundrc", std::nullopt, "", no_device, {}},
      // A set-up that works still works: ALSA's null device as the default.
      {"the null device as default", "pcm.!default { type null }\n", std::nullopt, "output", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::testing::TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    std::vector<std::string> env{"HOME=" + home.string(), "NO_COLOR=1",
                                 // No server started on our account either.
                                 "JACK_NO_START_SERVER=1"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    if (c.config) {
      const fs::path file = dir.path() / "alsa.conf";
      if (*c.config != "<missing>") std::ofstream(file) << *c.config;
      env.push_back("ALSA_CONFIG_PATH=" + file.string());
    }
    if (c.asoundrc) std::ofstream(home / ".asoundrc") << *c.asoundrc;

    const ProbeRun run = run_probe(dir.path(), env);
    if (!WIFEXITED(run.status)) {
      ADD_FAILURE() << "the probe died of signal " << WTERMSIG(run.status) << "; standard error:\n"
                    << run.errors;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')).substr(0, c.outcome.size()), c.outcome) << run.out;
    EXPECT_EQ(joined(foreign_lines(run.errors)), "") << "lines on standard error that are not the log's";
    for (const std::string& text : c.logged) EXPECT_NE(run.log.find(text), std::string::npos) << text;
  }
}

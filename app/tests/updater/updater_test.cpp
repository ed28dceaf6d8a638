/*
 * Follows an update from its downloaded bytes to the replaced program: the body check, the choice
 * and staging of the program file, and the installer that swaps it in. Archives are built in
 * memory, and each test that touches files works in its own temporary folder. The installer tests
 * first stage a file, then hand its path to the launcher. One of them lets the real script run
 * against a child process, the other only records the command that would be started.
 */
#include "app/updater.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/testing/zip_writer.h"
#include "platform/testing/fakes.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ZipEntry;
using engine::testing::ZipWriter;
using support::testing::TempDir;
using tarvo::updater::stage_update;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> zip_of(const std::vector<ZipEntry>& entries) {
  ZipWriter w;
  for (const auto& e : entries) w.add(e);
  const std::string out = w.finish();
  return {out.begin(), out.end()};
}

// The mode holds the file type as well as the permissions: 0100644 is a plain file, 0100755 an
// executable one and 0120777 a symbolic link.
ZipEntry member(std::string name, std::string data, std::uint32_t mode = 0100644) {
  return {.name = std::move(name),
          .data = std::move(data),
          .external_attributes = engine::testing::unix_mode(mode)};
}

}  // namespace

TEST(Updater, StatusTexts) {
  EXPECT_EQ(tarvo::updater::status_text(404), "404 Not Found");
  EXPECT_EQ(tarvo::updater::status_text(503), "503 Service Unavailable");
  EXPECT_EQ(tarvo::updater::status_text(599), "599 <unknown status code>");
}

TEST(Updater, TheBodyMustBeTheFileItClaims) {
  const std::string empty_digest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  // Upper case on purpose: the digest must match whatever the case of its hex digits.
  const std::string abc_digest = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  struct Case {
    std::string body;
    std::optional<std::string> sha256;
    const char* error;  // none: accepted
  };
  // Blanks around a digest are ignored, but a missing, blank or 63-digit one is refused like a
  // wrong one. The HTML row has no digest either and still reports the page, so that check comes
  // first.
  const Case cases[] = {
      {"", empty_digest, nullptr},
      {"abc", "  " + abc_digest + "\n", nullptr},
      {"abc", std::nullopt, "update SHA-256 mismatch"},
      {"abc", "   ", "update SHA-256 mismatch"},
      {"abd", abc_digest, "update SHA-256 mismatch"},
      {"abc", abc_digest.substr(1), "update SHA-256 mismatch"},
      {"<html>", std::nullopt, "update URL did not return a binary file"},
  };
  for (const Case& c : cases) {
    auto r = tarvo::updater::check_update_body(bytes(c.body), c.sha256);
    if (c.error) {
      ASSERT_FALSE(r) << c.body;
      EXPECT_EQ(r.error().message(), c.error) << c.body;
    } else {
      // The text after << is evaluated only when the check fails, so error() is not called on an
      // accepted body.
      EXPECT_TRUE(r) << c.body << ": " << r.error().message();
    }
  }
}

TEST(Updater, StagingPicksTheProgramFile) {
  TempDir dir;
  const fs::path exe = dir.path() / "tarvo";
  std::ofstream(exe) << "old";
  const fs::path staged = dir.path() / "update-staged" / "tarvo";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> input;
    std::optional<std::string> staged;  // none: the error below
    std::vector<std::string_view> error = {};
  };
  // The ELF literal is split because in "\x7fELF" the E would be read as one more hex digit. Among
  // archive members, a name like the game's wins over an earlier .exe: Game.exe comes first, yet
  // sub/TarvoLauncher.exe is taken. Without an extension, the row that succeeds has the executable
  // bits set.
  const Case cases[] = {
      {"a bare program file",
       bytes("\x7f"
             "ELF program"),
       "\x7f"
       "ELF program"},
      {"the first .exe in any case",
       zip_of({member("readme.txt", "hi"), member("bin/Game.EXE", "game"), member("other.exe", "other")}),
       "game"},
      {"a later one named after the game",
       zip_of({member("Game.exe", "game"), member("sub/TarvoLauncher.exe", "tarvo")}), "tarvo"},
      {"an executable without extension",
       zip_of({member("docs", "text"), member("bin/tarvo", "linux build", 0100755)}), "linux build"},
      {"a member climbing out is never taken",
       zip_of({member("../tarvo.exe", "evil"), member("a.txt", "")}),
       std::nullopt,
       {"no executable found in update zip"}},
      {"a link is no program",
       zip_of({member("tarvo", "/bin/sh", 0120777)}),
       std::nullopt,
       {"no executable found in update zip"}},
      {"a damaged archive",
       bytes("PK\x03\x04 and then nothing"),
       std::nullopt,
       {"invalid update zip", "Not a zip archive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = stage_update(c.input, exe);
    if (c.staged) {
      ASSERT_TRUE(r) << r.error().message();
      // The staged path is the same whatever the chosen member was called, so bin/Game.EXE also
      // ends up as update-staged/tarvo.
      EXPECT_EQ(*r, staged);
      EXPECT_EQ(read(staged), *c.staged);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().chain(), c.error);
    }
  }
  // Staging must leave the installed program alone; replacing it is the installer's work. All rows
  // share one folder: four stage over the same path and three fail, so one file remains.
  EXPECT_EQ(read(exe), "old");
  // Only the staged file is left: no temporary files beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "update-staged")) ++files;
  EXPECT_EQ(files, 1u);

  // A staging folder that is a link is not written through.
  TempDir other;
  TempDir target;
  const fs::path exe2 = other.path() / "tarvo";
  // Writing through this link would put the file into the target folder, which therefore has to
  // stay empty.
  fs::create_directory_symlink(target.path(), other.path() / "update-staged");
  EXPECT_FALSE(stage_update(bytes("x"), exe2));
  EXPECT_TRUE(fs::is_empty(target.path()));
}

TEST(Updater, AMemberIsCutOffWhileInflating) {
  // 300 MiB and one byte of zeros, deflated piece by piece.
  const std::uint64_t size = tarvo::updater::kMaxUpdateBytes + 1;
  z_stream z{};
  // Negative window bits make a raw deflate stream without the zlib header and trailer, which is
  // the form a zip member holds.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string packed;
  std::uint32_t crc = std::uint32_t(crc32(0, nullptr, 0));
  char out[1 << 16];
  // Each round feeds up to 1 MiB from the same buffer of zeros, so the full body is never held in
  // memory; the last round feeds the one byte left over.
  for (std::uint64_t left = size; left > 0 || z.avail_in > 0;) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = uInt(take);
    crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), uInt(take)));
    left -= take;
    // The last piece must be passed with Z_FINISH, or the stream would lack its final block.
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer means deflate may have more to give, so it is called again
    // until some room is left. By then the input is used up and next_in can be set anew.
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, flush);
      packed.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  ZipEntry big = member("tarvo.exe", "");
  // The data is already compressed, so the checksum and size, both taken over the unpacked zeros,
  // have to be set by hand.
  big.raw_data = packed;
  big.crc = crc;
  big.uncompressed_size = std::uint32_t(size);
  TempDir dir;
  auto r = stage_update(zip_of({big}), dir.path() / "tarvo");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "file too large: tarvo.exe");
}

TEST(Updater, TheInstallerReplacesTheProgramAfterItEnds) {
  TempDir dir;
  const fs::path exe = dir.path() / "tarvo";
  std::ofstream(exe) << "#!/bin/sh\necho old\n";
  ::chmod(exe.c_str(), 0750);
  // The new program records where it runs and what it was given.
  const fs::path record = dir.path() / "record";
  // The script prints its working folder, then each argument in brackets on its own line, so that
  // a split, joined or altered argument shows: "a b" must give [a b], not [a] and [b].
  const std::string replacement =
      "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" + record.string() + "'\n";
  auto staged = stage_update(bytes(replacement), exe);
  ASSERT_TRUE(staged);

  // A child stands for the running program.
  const pid_t running = ::fork();
  // The child must not run on into the test. It sleeps until the signal below ends it, and _exit
  // would skip the exit handlers copied from the parent.
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  bool exited = false;
  // Each of these would change if a shell parsed it again: a blank, a lone newline, both quotes
  // and a command substitution.
  const std::vector<std::string> args{"a b", "-x", "\n", "'\"", "$(touch pwned)"};
  // The exit callback only sets a flag, since really ending the process would end the test run.
  auto launched = tarvo::updater::launch_update_installer(
      *staged, {.pid = running, .exe = exe, .args = args, .exit = [&] { exited = true; }});
  ASSERT_TRUE(launched) << launched.error().message();
  EXPECT_TRUE(exited);
  // Gives the installer time to act too early. A slow machine can make this check miss that, but
  // cannot make it fail wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(read(exe), "#!/bin/sh\necho old\n") << "replaced while the program still ran";
  EXPECT_FALSE(fs::exists(record));

  ::kill(running, SIGTERM);
  ::waitpid(running, nullptr, 0);
  // The new program writes its record line by line; it is whole once the last argument is in.
  const std::string whole_record = dir.path().string() + "\n[a b]\n[-x]\n[\n]\n['\"]\n[$(touch pwned)]\n";
  // The installer runs on its own after the child has gone, so the result is polled for rather
  // than expected at once.
  ASSERT_TRUE(support::testing::eventually([&] { return read(record).ends_with("[$(touch pwned)]\n"); }))
      << "the new program never ran: " << read(record);
  EXPECT_EQ(read(exe), replacement);
  struct stat st{};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  // The new file takes over the mode of the old program, 0750 as set above.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // There is no further wait here, so the script has to be gone by the time the new program has
  // written its last argument.
  EXPECT_FALSE(fs::exists(dir.path() / "update-staged" / "install-update.sh"));
  EXPECT_EQ(read(record), whole_record);
  // A substitution that was carried out would create this file in the folder of whichever shell
  // ran it, so both likely folders are checked.
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(Updater, TheInstallerIsTheFixedScriptGivenItsArgumentsOnly) {
  TempDir dir;
  const fs::path exe = dir.path() / "tarvo";
  std::ofstream(exe) << "#!/bin/sh\necho old\n";
  auto staged = stage_update(bytes("#!/bin/sh\necho new\n"), exe);
  ASSERT_TRUE(staged);
  // Nothing is really started through this, so the process number below can be made up.
  platform::testing::RecordingStarter starter;
  bool exited = false;
  const std::vector<std::string> args{"a b", "$(touch pwned)"};
  auto launched = tarvo::updater::launch_update_installer(
      *staged, {.pid = 4242, .exe = exe, .args = args, .exit = [&] { exited = true; }, .starter = &starter});
  ASSERT_TRUE(launched) << launched.error().one_line();
  EXPECT_TRUE(exited);
  const fs::path script = dir.path() / "update-staged" / "install-update.sh";
  ASSERT_EQ(starter.started.size(), 1u);
  // The shell sees the process number as $1, the staged file as $2, the program as $3 and the
  // script's own path as $4; the program's arguments follow from $5, each still a separate word.
  EXPECT_EQ(starter.started[0],
            (std::vector<std::string>{"/bin/sh", script.string(), "4242", staged->string(), exe.string(),
                                      script.string(), "a b", "$(touch pwned)"}));
  struct stat st{};
  ASSERT_EQ(::stat(script.c_str(), &st), 0);
  // No execute bit is needed because /bin/sh is given the script as a file to read.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A script that cannot be started keeps the program running.
  starter.failure = "no processes left";
  // The successful launch above left the flag set; it must be cleared to show that the refused one
  // does not call exit.
  exited = false;
  auto refused = tarvo::updater::launch_update_installer(
      *staged, {.pid = 4242, .exe = exe, .args = args, .exit = [&] { exited = true; }, .starter = &starter});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().chain(),
            (std::vector<std::string_view>{"failed to launch update helper", "no processes left"}));
  EXPECT_FALSE(exited);
}

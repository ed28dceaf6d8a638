/*
 * Checks that the settings record survives bad input, concurrent saves and a killed process. The
 * file tests load and write data.json in a temporary folder: an unreadable file is renamed and
 * replaced by a default record, and a write must leave one complete file. The slot tests cover the
 * shared holder, which must be installed once before use and whose guard must be released before
 * the same thread takes it again. The last test repeatedly starts a helper program that saves in a
 * loop, kills it and compares the file with the two records it may hold.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "support/testing/temp_dir.h"
#include "engine/config.h"
#include "log/log.h"
#include "save_loop_records.h"
#include "support/testing.h"

namespace stdfs = std::filesystem;
using support::testing::read_file;
using support::testing::TempDir;
using support::testing::write_file;
using tarvo::data::Data;
using tarvo::data::DataSlot;
using testing::HasSubstr;

namespace {

// Sorted because directory iteration has no defined order, so callers can compare the result with
// a fixed list.
std::vector<std::string> names_in(const stdfs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : stdfs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::size_t count_level(const tarvo_log::LogCapture& cap, tarvo_log::Level level) {
  std::size_t n = 0;
  for (const auto& r : cap.records()) n += r.level == level;
  return n;
}

TEST(DataFile, MissingFileGivesNewRecordSilently) {
  TempDir dir;
  tarvo_log::LogCapture cap;
  auto d = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(d) << d.error().one_line();
  EXPECT_EQ(d->data, Data{});
  EXPECT_EQ(d->data.rilo_gateway, "");
  EXPECT_FALSE(d->moved_aside);
  EXPECT_TRUE(cap.records().empty());
  // Loading alone writes nothing; data.json appears only with the first save.
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(DataFile, UnreadableFileIsMovedAsideNotOverwritten) {
  TempDir dir;
  // The repeated "me" key is what makes this record unreadable, as the logged error confirms
  // below.
  const std::string old = R"({"me":null,"language":"fr-FR","me":null})";
  write_file(dir / "data.json", old);
  tarvo_log::LogCapture cap;
  auto d = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(d) << d.error().one_line();
  EXPECT_EQ(d->data, Data{});

  auto names = names_in(dir.path());
  ASSERT_EQ(names.size(), 1u);
  // The suffix is a UTC stamp to the second, eight digits, T, six digits and Z, so two broken
  // files within one second would want the same name.
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(data\.json\.broken-\d{8}T\d{6}Z)"))) << names[0];
  EXPECT_EQ(d->moved_aside, names[0]);
  EXPECT_EQ(read_file(dir / names[0]), old);
  EXPECT_EQ(count_level(cap, tarvo_log::Level::Error), 1u);
  EXPECT_TRUE(cap.contains(tarvo_log::Level::Error, names[0]));
  EXPECT_TRUE(cap.contains(tarvo_log::Level::Error, "duplicate field `me`"));

  // The new save must create data.json afresh and leave the renamed file untouched.
  ASSERT_TRUE(tarvo::data::write_data_file(dir.path(), d->data));
  EXPECT_EQ(read_file(dir / names[0]), old);
  auto again = Data::deserialize(read_file(dir / "data.json"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, Data{});

  // A second broken file in the same second gets a free name beside the first.
  write_file(dir / "data.json", "{");
  // With this name taken too, a load in the same second must look past both. If the clock has
  // moved on, the new stamp is free anyway, so three files remain either way.
  write_file(dir / (names[0] + "-2"), "taken");
  auto d2 = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(d2);
  EXPECT_EQ(read_file(dir / names[0]), old);
  EXPECT_EQ(read_file(dir / (names[0] + "-2")), "taken");
  EXPECT_FALSE(stdfs::exists(dir / "data.json"));
  EXPECT_EQ(names_in(dir.path()).size(), 3u);
}

TEST(DataFile, FileAboveTheSettingsLimitIsRefusedUnparsedAndMovedAside) {
  TempDir dir;
  // A valid record padded with white space: only its size can make it fail.
  std::string big = R"({"language":"fr-FR"})";
  // Pads to exactly one byte over the limit, so dropping a single space later lands on the limit
  // itself.
  big.append(engine::config::kMaxSettingsBytes + 1 - big.size(), ' ');
  write_file(dir / "data.json", big);
  tarvo_log::LogCapture cap;
  auto d = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(d) << d.error().one_line();
  EXPECT_EQ(d->data, Data{});
  EXPECT_TRUE(cap.contains(tarvo_log::Level::Error, "file too large: "));
  EXPECT_FALSE(stdfs::exists(dir / "data.json"));
  auto names = names_in(dir.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(stdfs::file_size(dir / names[0]), big.size());

  // Exactly at the limit the record is read.
  big.pop_back();
  write_file(dir / "data.json", big);
  auto at_limit = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->data.language, "fr-FR");
}

TEST(DataFile, InvalidUtf8IsUnreadableToo) {
  TempDir dir;
  // The byte 0xff cannot occur in UTF-8, though the JSON around it is well formed.
  write_file(dir / "data.json", "{\"language\":\"\xff\"}");
  auto d = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(d);
  EXPECT_FALSE(stdfs::exists(dir / "data.json"));
}

TEST(DataFile, SavedFileIsPrivateAndLeavesNoTemporaries) {
  TempDir dir;
  // With no umask, the 0600 checked below must come from the mode the save itself asks for. The
  // old mask is put back before the first assertion, so a failure cannot leave it changed for
  // later tests.
  const mode_t old_mask = ::umask(0);
  Data d;
  d.tokens = tarvo::client::TokenPair{"a", "r"};
  auto r = tarvo::data::write_data_file(dir.path(), d);
  ::umask(old_mask);
  ASSERT_TRUE(r) << r.error().one_line();
  struct stat st{};
  ASSERT_EQ(::stat((dir / "data.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"data.json"});

  // A save killed between create and rename leaves its temporary file; the next start
  // clears it and keeps everything else.
  write_file(dir / ".data.json.0123456789abcdef.tmp", "partial");
  // Shares the temporary file's prefix but not its full pattern, so a cleanup that matched on the
  // prefix alone would delete it.
  write_file(dir / ".data.json.keep", "x");
  auto loaded = tarvo::data::load_data_file(dir.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->data.tokens, d.tokens);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".data.json.keep", "data.json"}));

  // Writing does not create a missing folder; it reports NotFound.
  auto missing = tarvo::data::write_data_file(dir / "gone", d);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(support::ErrorKind::NotFound));
}

TEST(DataSlot, MisuseFailsLoudly) {
  support::testing::QuietPanics quiet;
  DataSlot slot;
  EXPECT_THAT(support::testing::panic_message([&] { (void)slot.get(); }), HasSubstr("before install_data"));
  EXPECT_THAT(support::testing::panic_message([&] { (void)slot.get_mut(); }),
              HasSubstr("before install_data"));
  slot.install(Data{});
  EXPECT_THAT(support::testing::panic_message([&] { slot.install(Data{}); }), HasSubstr("installed twice"));
  {
    // While this guard lives, a second request from the same thread must panic instead of waiting
    // for itself forever. save() takes the record too, so it is refused before its path matters.
    auto held = slot.get();
    EXPECT_THAT(support::testing::panic_message([&] { (void)slot.get_mut(); }), HasSubstr("not re-entrant"));
    EXPECT_THAT(support::testing::panic_message([&] { (void)slot.save("/nonexistent"); }),
                HasSubstr("not re-entrant"));
  }
  // Released: another thread and this one take it again.
  std::thread([&] { slot.get_mut()->theme = 3; }).join();
  EXPECT_EQ(slot.get()->theme, 3u);
}

TEST(DataSlot, ConcurrentSavesLeaveOneWholeState) {
  TempDir dir;
  DataSlot slot;
  slot.install(Data{});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        {
          // The inner block releases the guard before save(), which would otherwise panic as
          // re-entrant.
          auto w = slot.get_mut();
          // Each state is recognisable: thread 2 in round 7 writes theme 207.
          w->theme = std::uint64_t(t * 100 + i);
          // The size varies by thread, from one string of 1000 "a" to four of 4000 "d", so a mix
          // of two saves or a leftover tail would not match the record.
          w->respacks.assign(std::size_t(t + 1), std::string(std::size_t(1000 * (t + 1)), char('a' + t)));
        }
        auto r = slot.save(dir.path());
        ASSERT_TRUE(r) << r.error().one_line();
      }
    });
  }
  for (auto& th : threads) th.join();
  auto d = Data::deserialize(read_file(dir / "data.json"));
  ASSERT_TRUE(d) << d.error().one_line();
  // The last save wrote the record as it stood; whichever thread changed it last.
  EXPECT_EQ(*d, *slot.get());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"data.json"});
}

#ifndef DATA_SAVE_LOOP
#error "the save loop helper's path is set by the build"
#endif

TEST(DataFile, KilledSaveLeavesOneWholeRecord) {
  TempDir dir;
  std::string expected[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Data::serialize(save_loop::record(i), expected[i]));
    // A large record makes each write last longer, giving the kill a better chance of landing in
    // the middle of one.
    ASSERT_GT(expected[i].size(), 900'000u);
  }
  // The fixed seed gives the same sequence of delays on every run, though where each kill lands
  // still depends on the machine.
  std::mt19937 rng(20261227);
  std::uniform_int_distribution<int> delay_us(0, 30'000);
  int seen[2] = {0, 0};
  for (int round = 0; round < 200; ++round) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child sends its standard output into the pipe and becomes the helper. If that fails it
    // leaves through _exit, so it never runs on into the parent's test code.
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(DATA_SAVE_LOOP, DATA_SAVE_LOOP, dir.path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char ready[6] = {};
    // The parent has closed its own write end, so a helper that dies before reporting gives end of
    // file here instead of blocking the test.
    ASSERT_EQ(::read(out[0], ready, sizeof ready), 6) << "helper did not start";
    ::close(out[0]);
    if (round == 0) {
      // The first round waits for one full save, however slow the machine, so the file
      // always exists to be checked.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // The error code overload keeps exists() from throwing while the helper is changing the
      // folder.
      std::error_code ec;
      while (!std::filesystem::exists(dir / "data.json", ec) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child ensures it can no longer touch the file when it is read below. A
    // helper that exited by itself, for example with 127, fails the next check.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "helper ended on its own, status " << status;

    // The folder is kept between rounds, so later kills interrupt saves over an existing file.
    // Either whole record is accepted, as a kill before the rename leaves the previous one.
    const std::string now = read_file(dir / "data.json");
    if (now == expected[0]) {
      ++seen[0];
    } else if (now == expected[1]) {
      ++seen[1];
    } else {
      FAIL() << "round " << round << ": data.json holds " << now.size() << " bytes of neither record";
    }
  }
  // Which record survives depends on timing, so only the sum is checked.
  EXPECT_GT(seen[0] + seen[1], 0);
}

}  // namespace

/*
 * Runs the start-up pass on real folders in a temporary directory and checks what it leaves in the
 * record, on disk and in the log. `Root` holds the directory, the loader and the notes; its `init`
 * runs the pass alone, while `start` also loads the record before and saves it after. A table of
 * cases covers single passes. Later tests follow a chart folder's retry count over several starts
 * through data.json, some of them in a child process killed while loading. They rest on one order:
 * the count reaches the disk before the chart is opened.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/startup.h"
#include "support/testing/temp_dir.h"
#include "log/log.h"
#include "support/json/write.h"
#include "support/runtime.h"

namespace stdfs = std::filesystem;
using support::testing::read_file;
using support::testing::TempDir;
using support::testing::write_file;
using tarvo::data::Data;
using tarvo::data::LocalChart;
using tarvo::data::LocalCollection;
using tarvo_log::Level;
using testing::HasSubstr;

namespace {

// The real loader, counting what it opens.
class CountingLoader final : public tarvo::data::ChartLoader {
 public:
  // Last path parts, in order and with repeats. They are noted before the real loader runs, so
  // failed opens count, and they add up over the starts of one Root.
  std::vector<std::string> opened;

  support::Result<std::unique_ptr<engine::fs::FileSystem>> open(const std::string& path) override {
    opened.push_back(stdfs::path(path).filename().string());
    return real_.open(path);
  }
  asio::awaitable<support::Result<chart::ChartInfo>> load_info(engine::fs::FileSystem& fs) override {
    auto r = co_await real_.load_info(fs);
    co_return r;
  }

 private:
  tarvo::data::DefaultChartLoader real_;
};

struct Root {
  TempDir dir;
  tarvo::DataRoot root;
  CountingLoader loader;
  Root() { root.set(dir.path().string()); }
  stdfs::path operator/(const std::string& rel) const { return dir / rel; }

  // The notes of the last pass that succeeded.
  tarvo::data::StartupNotes notes;

  // get() holds the caller until the coroutine has ended, so `d` and the members lent to the pass
  // outlive it and the checks see a finished pass. On failure `notes` keeps what an earlier pass
  // left.
  support::Result<void> init(Data& d) {
    support::Runtime rt;
    auto job = tarvo::data::init_data(d, {root, loader, "Favorites"});
    auto r = asio::co_spawn(rt.executor(), std::move(job), asio::use_future).get();
    if (!r) return std::unexpected(std::move(r).error());
    notes = std::move(r).value();
    return {};
  }
  // One start: the record as data.json holds it, the pass, and the save that follows.
  Data start() {
    // A fresh Root has no data.json yet, and loading must succeed all the same.
    auto d = tarvo::data::load_data_file(dir / "data");
    EXPECT_TRUE(d);
    auto r = init(d->data);
    EXPECT_TRUE(r) << r.error().one_line();
    EXPECT_TRUE(tarvo::data::write_data_file(dir / "data", d->data));
    return std::move(d->data);
  }
};

LocalChart chart_at(std::string path) {
  LocalChart c;
  // Has to come before the next line, which moves the path away and would leave nothing sure to
  // copy.
  c.info.name = path;
  c.local_path = std::move(path);
  return c;
}

LocalCollection named(std::string name, bool is_default = false) {
  LocalCollection c;
  c.name = std::move(name);
  c.is_default = is_default;
  return c;
}

std::string collection_file(const LocalCollection& c) {
  auto t = support::json::write(c);
  EXPECT_TRUE(t);
  return *t;
}

// Searching by path keeps checks free of the scan's order. The pointer leads into `d.charts` and
// is null when nothing matches.
const LocalChart* find_chart(const Data& d, std::string_view path) {
  for (const auto& c : d.charts)
    if (c.local_path == path) return &c;
  return nullptr;
}

struct Case {
  std::string name;
  std::function<void(Root&, Data&)> arrange;
  std::function<void(Root&, const Data&, const tarvo_log::LogCapture&)> check;
};

TEST(StartupPass, BringsTheRecordInLineWithTheFolders) {
  const std::vector<Case> cases = {
      {"legacy collections move into files; a default one goes first",
       [](Root&, Data& d) { d.collections = {named("one"), named("two")}; },
       [](Root& r, const Data& d, const auto&) {
         EXPECT_TRUE(d.collections.empty());
         // The two old collections and a new default make three. The default goes in front and the
         // others keep their order, so `two` ends at index 2.
         ASSERT_EQ(d.collection_uuids.size(), 3u);
         EXPECT_EQ((*d.collection(d.collection_uuids[0], r.root))->name, "Favorites");
         EXPECT_TRUE((*d.collection(d.collection_uuids[0], r.root))->is_default);
         for (int i = 1; i < 3; ++i)
           EXPECT_TRUE(stdfs::exists(
               r / ("data/collections/" + d.collection_uuids[std::size_t(i)].to_text() + ".json")));
         EXPECT_EQ((*d.collection(d.collection_uuids[2], r.root))->name, "two");
       }},
      {"a missing collection file drops its UUID; a broken one keeps it",
       [](Root& r, Data& d) {
         // Three states of a listed UUID: no file, JSON cut short, and a readable default. The
         // unreadable file still exists, so its UUID stays and is reported in the notes, but
         // nothing is cached for it.
         const auto gone = support::Uuid::new_v4(), broken = support::Uuid::new_v4(),
                    fine = support::Uuid::new_v4();
         write_file(r / ("data/collections/" + broken.to_text() + ".json"), "{\"name\":");
         write_file(r / ("data/collections/" + fine.to_text() + ".json"),
                    collection_file(named("mine", true)));
         d.collection_uuids = {gone, broken, fine};
       },
       [](Root& r, const Data& d, const auto& log) {
         ASSERT_EQ(d.collection_uuids.size(), 2u);  // the default exists: none is made
         EXPECT_EQ(r.notes.unreadable_collections, std::vector<support::Uuid>{d.collection_uuids[0]});
         EXPECT_FALSE(d.collection_cache.get(d.collection_uuids[0]));
         EXPECT_TRUE(d.collection_cache.get(d.collection_uuids[1]));
         // Counts the warnings of the whole pass, so an unexpected third one fails the case.
         std::size_t warns = 0;
         for (const auto& rec : log.records()) warns += rec.level == Level::Warn;
         EXPECT_EQ(warns, 2u);
         EXPECT_TRUE(
             log.contains(Level::Warn, "failed to load collection info during migration, skipping: "));
       }},
      {"entries of a deleted folder go; a symlink loop is no proof of that",
       [](Root& r, Data& d) {
         stdfs::create_directories(r / "data/charts/custom/here");
         // The link points to itself, so following it ends in an error and not in a plain absence.
         // The chart and its record must both stay, with a warning.
         stdfs::create_symlink("loop", r / "data/charts/custom/loop");
         d.charts = {chart_at("custom/gone"), chart_at("custom/here"), chart_at("custom/loop")};
         d.local_records = {
             {"download/5", std::nullopt}, {"custom/loop", std::nullopt}, {"custom/here", std::nullopt}};
       },
       [](Root&, const Data& d, const auto& log) {
         ASSERT_EQ(d.charts.size(), 2u);
         EXPECT_EQ(d.charts[0].local_path, "custom/here");
         EXPECT_EQ(d.charts[1].local_path, "custom/loop");
         EXPECT_EQ(d.local_records.size(), 2u);
         EXPECT_FALSE(d.local_records.contains("download/5"));
         EXPECT_TRUE(log.contains(Level::Warn, "custom/loop"));
       }},
      {"a built-in chart's result stays, a gone folder's beside it goes",
       [](Root& r, Data& d) {
         // The built-in chart's own folder below the charts holds only its offset.
         stdfs::create_directories(r / "data/charts/_welcome_hd");
         // The key `:welcome:hd` differs from the folder name `_welcome_hd`, so looking the key up
         // as a path would find nothing and lose the result.
         d.local_records = {{":welcome:hd", tarvo::data::SimpleRecord{961111, {0.9876f}, false}},
                            {"custom/gone", tarvo::data::SimpleRecord{700000, {0.8f}, false}}};
       },
       [](Root&, const Data& d, const auto&) {
         ASSERT_EQ(d.local_records.size(), 1u);
         const auto kept = d.local_records.find(":welcome:hd");
         ASSERT_NE(kept, d.local_records.end());
         EXPECT_EQ(kept->second, (tarvo::data::SimpleRecord{961111, {0.9876f}, false}));
       }},
      {"unlisted chart folders are registered; unnumbered downloads are passed over",
       [](Root& r, Data&) {
         write_file(r / "data/charts/custom/described/info.yml", "name: Described\n");
         // Without an info.yml the folder must be recognised from its files; the sound and the
         // picture may be empty.
         write_file(r / "data/charts/custom/inferred/a.pec", "144\nbp 0.000 144.0\n");
         write_file(r / "data/charts/custom/inferred/b.ogg", "");
         write_file(r / "data/charts/custom/inferred/c.jpg", "");
         // A download takes its id from the folder name: `+12` parses as 12, while `abc` is no
         // number and is passed over unopened.
         write_file(r / "data/charts/download/+12/info.yml", "name: Twelve\n");
         write_file(r / "data/charts/download/abc/info.yml", "name: Letters\n");
       },
       [](Root& r, const Data& d, const auto&) {
         ASSERT_EQ(d.charts.size(), 3u);
         const LocalChart* described = find_chart(d, "custom/described");
         ASSERT_TRUE(described);
         EXPECT_EQ(described->info.name, "Described");
         EXPECT_EQ(described->info.id, std::nullopt);
         ASSERT_TRUE(find_chart(d, "custom/inferred"));
         const LocalChart* twelve = find_chart(d, "download/+12");
         ASSERT_TRUE(twelve);
         EXPECT_EQ(twelve->info.id, 12);
         EXPECT_TRUE(d.import_scan_retry.empty());
         EXPECT_THAT(r.loader.opened, testing::Not(testing::Contains("abc")));
       }},
      {"a listed chart loses its retry count without being opened",
       [](Root& r, Data& d) {
         write_file(r / "data/charts/custom/known/info.yml", "name: Known\n");
         d.charts = {chart_at("custom/known")};
         // One count belongs to a listed chart, the other to a folder that does not exist; both go
         // without the loader being used.
         d.import_scan_retry = {{"custom/known", 1}, {"custom/vanished", 2}};
       },
       [](Root& r, const Data& d, const auto&) {
         EXPECT_TRUE(r.loader.opened.empty());
         EXPECT_TRUE(d.import_scan_retry.empty());
         EXPECT_EQ(d.charts.size(), 1u);
       }},
      {"packs are picked up and the chosen one kept in range",
       [](Root& r, Data& d) {
         stdfs::create_directories(r / "data/respack/b");
         write_file(r / "data/respack/c.zip", "");
         // `a` has nothing on disk yet stays listed; `b` is present and must not be added twice.
         d.respacks = {"a", "b"};
         d.respack_id = 5;
       },
       [](Root&, const Data& d, const auto&) {
         ASSERT_EQ(d.respacks.size(), 3u);
         EXPECT_EQ(d.respacks[0], "a");
         EXPECT_EQ(d.respacks[2], "c.zip");
         // 5 comes down to 3, the number of packs once c.zip is added, which is one past the last
         // index.
         EXPECT_EQ(d.respack_id, 3u);
       }},
      {"legacy settings: absolute pack path, terms marker, autoplay on",
       [](Root&, Data& d) {
         d.config.res_pack_path = "/old/pack.zip";
         d.read_tos_and_policy = true;
         d.config.autoplay = true;
         // Autoplay on sets the lowest bit: 6 | 1 = 7.
         d.config.mods.bits = 6;
       },
       [](Root&, const Data& d, const auto&) {
         EXPECT_EQ(d.config.res_pack_path, "chart.zip");
         EXPECT_FALSE(d.read_tos_and_policy);
         EXPECT_EQ(d.terms_modified, "Mon, 05 Aug 2024 17:32:41 GMT");
         EXPECT_EQ(d.config.mods.bits, 7);
       }},
      {"legacy settings left alone: relative pack path, no marker, autoplay off",
       [](Root&, Data& d) {
         d.config.res_pack_path = "pack.zip";
         d.terms_modified = "kept";
         d.respack_id = 0;
         d.config.autoplay = false;
         // Autoplay off clears that bit: 7 & ~1 = 6.
         d.config.mods.bits = 7;
       },
       [](Root&, const Data& d, const auto&) {
         EXPECT_EQ(d.config.res_pack_path, "pack.zip");
         EXPECT_EQ(d.terms_modified, "kept");
         EXPECT_EQ(d.respack_id, 0u);
         EXPECT_EQ(d.config.mods.bits, 6);
       }},
      {"an interrupted import's staging folder goes; the chart beside it stays",
       [](Root& r, Data&) {
         // This info.yml is readable, so a scan that reached the folder could list it as a chart.
         write_file(r / "data/charts/download/.import-12-ab/info.yml", "name: Half\n");
         write_file(r / "data/charts/download/12/info.yml", "name: Twelve\n");
       },
       [](Root& r, const Data& d, const auto& log) {
         EXPECT_FALSE(stdfs::exists(r / "data/charts/download/.import-12-ab"));
         EXPECT_TRUE(stdfs::exists(r / "data/charts/download/12/info.yml"));
         EXPECT_TRUE(log.contains(Level::Info,
                                  "removing the staging folder of an interrupted import: .import-12-ab"));
         ASSERT_EQ(d.charts.size(), 1u);
         EXPECT_EQ(d.charts[0].local_path, "download/12");
       }},
      {"autoplay unset leaves the mods and an empty pack path alone",
       [](Root&, Data& d) {
         // An empty path is not absolute, so it is not replaced. `autoplay` has no value here, and
         // 7 would mean it was taken as on.
         d.config.res_pack_path = "";
         d.config.mods.bits = 6;
       },
       [](Root&, const Data& d, const auto&) {
         EXPECT_EQ(d.config.res_pack_path, "");
         EXPECT_EQ(d.config.mods.bits, 6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory and record for each case, so nothing carries over. The log capture starts
    // after `arrange` and thus covers the pass and what follows.
    Root r;
    Data d;
    c.arrange(r, d);
    tarvo_log::LogCapture log;
    auto result = r.init(d);
    ASSERT_TRUE(result) << result.error().one_line();
    c.check(r, d, log);
  }
}

TEST(StartupPass, ACandidateThatNeverLoadsIsTriedTwiceThenKept) {
  Root r;
  write_file(r / "data/charts/custom/bad/info.yml", "name: [unclosed\n");
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    tarvo_log::LogCapture log;
    Data d = r.start();
    ASSERT_TRUE(d.import_scan_retry.contains("custom/bad"));
    // Starts 1, 2 and 3 give counts 1, 2 and 2, and as many opens in total: at a count of 2 the
    // folder is passed over unopened. The notes still name it in the third start.
    EXPECT_EQ(d.import_scan_retry.at("custom/bad"), std::min(run, 2));
    if (run < 3) {
      EXPECT_TRUE(log.contains(Level::Warn, "failed to parse startup custom import candidate: custom/bad"));
    } else {
      EXPECT_TRUE(
          log.contains(Level::Warn, "skip startup import scan after retry limit reached: custom/bad"));
    }
    EXPECT_EQ(r.loader.opened.size(), std::size_t(std::min(run, 2)));
    EXPECT_EQ(r.notes.skipped_charts, std::vector<std::string>{"custom/bad"});
  }
  EXPECT_EQ(read_file(r / "data/charts/custom/bad/info.yml"), "name: [unclosed\n");
}

TEST(StartupPass, ACountThatCannotBeWrittenKeepsTheCandidateClosed) {
  Root r;
  write_file(r / "data/charts/custom/new/info.yml", "name: New\n");
  // data.json cannot be replaced by a file while a folder with contents holds its name.
  write_file(r / "data/data.json/inside", "x");
  Data d;
  tarvo_log::LogCapture log;
  // The pass itself succeeds, but a chart whose attempt cannot be written down stays closed: a
  // crash in its load would leave no trace and could repeat at the next start. The new count is
  // absent from memory too.
  ASSERT_TRUE(r.init(d));
  EXPECT_TRUE(r.loader.opened.empty());
  EXPECT_TRUE(d.charts.empty());
  EXPECT_FALSE(d.import_scan_retry.contains("custom/new"));
  EXPECT_TRUE(log.contains(Level::Warn, "failed to persist import scan retry state"));
}

TEST(StartupPass, AnUnmakeableFolderEndsThePass) {
  Root r;
  // A plain file in its place keeps the charts folder from being made.
  write_file(r / "data/charts", "a plain file");
  Data d;
  auto result = r.init(d);
  ASSERT_FALSE(result);
}

#ifndef STARTUP_ONCE
#error "the start-up helper's path is set by the build"
#endif

// A start in a process of its own; with `die_in_load` it is killed inside the chart load.
int start_in_child(Root& r, bool die_in_load) {
  // SIGKILL cannot be caught, so the load to be killed needs its own process. If exec fails, _exit
  // ends the child without running exit handlers copied from the parent, and 127 matches neither
  // outcome the caller accepts.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(STARTUP_ONCE, STARTUP_ONCE, r.dir.path().c_str(), die_in_load ? "--die-in-load" : "--plain",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(StartupPass, ACandidateThatKillsTheLoadIsSkippedAtTheThirdStart) {
  Root r;
  write_file(r / "data/charts/custom/deadly/info.yml", "name: Deadly\n");
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const int status = start_in_child(r, true);
    // The kill is requested in the third start too; that one exits with 0 because the load is no
    // longer entered.
    if (run < 3) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The process died inside the load, so a count found on disk must have been saved before it.
    auto d = Data::deserialize(read_file(r / "data/data.json"));
    ASSERT_TRUE(d) << d.error().one_line();
    EXPECT_EQ(d->import_scan_retry.at("custom/deadly"), std::min(run, 2));
    EXPECT_TRUE(d->charts.empty());
  }
  EXPECT_EQ(read_file(r / "data/charts/custom/deadly/info.yml"), "name: Deadly\n");
}

TEST(StartupPass, AttemptsCountUpToTwo) {
  std::unordered_map<std::string, std::uint8_t> retry;
  // A path not yet in the map starts at 1, and the count stops at 2 however often it is noted.
  for (int expected : {1, 2, 2}) {
    tarvo::data::note_import_attempt(retry, "custom/x");
    EXPECT_EQ(retry.at("custom/x"), expected);
  }
}

}  // namespace
